#pragma once

#include "PreferencesFixture.h"
#include "platform/ShellTools.h"

// Installed copies of the program in the layout of an update package, made by hand: scripts
// stand in for the programs, and share/merrowin/resources/copy.txt tells the copies apart.
class UpdateFixture : public PreferencesFixture
{
protected:
    // An installed copy named `copy` in `folder`; its Merrowin, when run, writes `copy` into
    // home()/started.
    void makeInstall(const QString& folder, const QByteArray& copy)
    {
        const QDir root(folder);
        root.mkpath(QStringLiteral("bin"));
        root.mkpath(QStringLiteral("lib/merrowin"));
        root.mkpath(QStringLiteral("share/merrowin/resources/Charts"));
        root.mkpath(QStringLiteral("share/merrowin/resources/merrowin_help"));
        write(root.filePath("bin/Merrowin"), "#!/bin/sh\necho " + copy + " > '" + started().toUtf8() + "'\n");
        write(root.filePath("bin/MerrowinAgent"), "#!/bin/sh\n");
        write(root.filePath("lib/merrowin/webview.so"), "viewer " + copy);
        for (const char* program : {"bin/Merrowin", "bin/MerrowinAgent"})
            QFile::setPermissions(root.filePath(program), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                              QFile::ReadGroup | QFile::ExeGroup);
        write(root.filePath("share/merrowin/resources/Charts/version"), "20100601");
        write(root.filePath("share/merrowin/resources/copy.txt"), copy);
        write(root.filePath("share/merrowin/layout"), "Merrowin install layout 1\n");
    }
    // The package of an installed copy: a .tar.gz of its layout.
    QByteArray package(const QString& folder)
    {
        const ShellTools::Result tar =
            ShellTools::run(QStringLiteral("tar"), {QStringLiteral("-czf"), QStringLiteral("-"), QStringLiteral("-C"),
                                                    folder, QStringLiteral(".")});
        EXPECT_TRUE(tar.ok()) << tar.errors.toStdString();
        return tar.output;
    }
    static QByteArray copyIn(const QString& install) { return read(install + "/share/merrowin/resources/copy.txt"); }
    QString started() const { return home() + "/started"; }
    // What lies beside the install folder.
    static QStringList beside(const QString& install)
    {
        QDir parent = QFileInfo(install).absoluteDir();
        return parent.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};
