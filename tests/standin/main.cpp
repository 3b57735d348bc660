// The update server stand-in as a program of its own, to try the update dialogs by hand:
//   merrowin_update_server --package Merrowin.tar.gz --version 3.0.1 [--port 8443]
//                          [--describe "A line of the description"]... [--fault KIND]
// KIND is one of wrong-digest, truncated, stalled, missing-package, bad-version.
#include "UpdateServerStandIn.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTextStream>

// Offers one release of a package file and then waits for requests until it is ended. It first
// publishes a sound release, and a --fault then replaces one of its two routes, the update list or
// the package, so that the rest of the release stays as it was. It ends with 2 when the package
// cannot be read and with 1 when the port cannot be had.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("A stand-in for Merrowin's update server on 127.0.0.1."));
    options.addHelpOption();
    options.addOptions({
        {QStringLiteral("package"), QStringLiteral("The update package (.tar.gz) to offer."), QStringLiteral("file")},
        {QStringLiteral("version"), QStringLiteral("The version to announce."), QStringLiteral("x.y.z"),
         QStringLiteral("99.0.0")},
        {QStringLiteral("port"), QStringLiteral("The port (0: any free one)."), QStringLiteral("port"),
         QStringLiteral("8443")},
        {QStringLiteral("describe"), QStringLiteral("A line of the description (repeatable)."), QStringLiteral("text")},
        {QStringLiteral("fault"),
         QStringLiteral("Serve a fault: wrong-digest, truncated, stalled (half, then nothing), missing-package or "
                        "bad-version."),
         QStringLiteral("kind")},
    });
    // Does not return for --help or for options it cannot parse: it prints its text and ends the
    // program, so the code below sees only options that were understood.
    options.process(app);
    QTextStream out(stdout);

    // Without --package the file name is empty and the open fails, so this one check covers a
    // forgotten option as well as an unreadable file.
    QFile file(options.value(QStringLiteral("package")));
    if (!file.open(QIODevice::ReadOnly)) {
        out << "Give the update package with --package.\n";
        return 2;
    }
    const QByteArray package = file.readAll();
    const QString version = options.value(QStringLiteral("version"));
    QStringList description = options.values(QStringLiteral("describe"));
    if (description.isEmpty())
        description << QStringLiteral("A stand-in release to try the update by hand.");

    UpdateServerStandIn server;
    // Text that is no number becomes 0 here, which asks for any free port.
    if (!server.listen(quint16(options.value(QStringLiteral("port")).toUInt()))) {
        out << "Cannot listen on that port.\n";
        return 1;
    }
    server.publish(version, package, description);
    const QString fault = options.value(QStringLiteral("fault"));
    // Read only after listen(), since with port 0 the real port is not known before.
    const QString address = server.baseAddress() + UpdateServerStandIn::packagePath(version);
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex());
    const QString list = QStringLiteral("/software/update_mac.txt");
    // 64 zeros have the length of a SHA-256 digest in hexadecimal, so the list keeps its form and
    // only the comparison with the package fails. A kind that matches none of these branches
    // leaves the sound release in place.
    if (fault == QLatin1String("wrong-digest"))
        server.setRoute(list, {200, server.updateList(version, address, QString(64, QLatin1Char('0')), description)});
    else if (fault == QLatin1String("truncated"))
        server.setRoute(UpdateServerStandIn::packagePath(version), {200, package, true});
    else if (fault == QLatin1String("stalled"))
        server.setRoute(UpdateServerStandIn::packagePath(version), {200, package, false, true});
    else if (fault == QLatin1String("missing-package"))
        server.setRoute(UpdateServerStandIn::packagePath(version), {404, "Not Found\n"});
    else if (fault == QLatin1String("bad-version"))
        server.setRoute(list, {200, server.updateList(QStringLiteral("../../x"), address, digest, description)});

    out << "Update server stand-in on " << server.baseAddress() << "\n"
        << "Point Merrowin at it: write that address into ~/.local/share/Merrowin/UpdateServer, or start\n"
        << "Merrowin with MERROWIN_UPDATE_SERVER set to it. Merrowin trusts the system's certificates only:\n"
        << "for the trial add the test certificate to them (as root)\n"
        << "  cp " << UpdateServerStandIn::certificateFile() << " /usr/local/share/ca-certificates/merrowin-test.crt\n"
        << "  update-ca-certificates\n"
        << "and take it away afterwards (rm that file; update-ca-certificates --fresh). Ctrl+C ends the server.\n";
    // exec() does not return while the server runs, so text left in the stream's buffer would not
    // be seen until the end.
    out.flush();
    return app.exec();
}
