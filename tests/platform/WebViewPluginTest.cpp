// The web views come from a plug-in of their own, loaded with the first view: found beside the
// program's folder, and a plain word to the user when it cannot be loaded.
#include "MerTest.h"

#include "platform/ConfinedWebView.h"
#include "platform/WebViewPlugin.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QTest>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Root reads any file: for as long as this lives, this thread reads only what the file's mode
// lets it (for other users it changes nothing).
class FileModesHold
{
public:
    FileModesHold()
    {
        ::syscall(SYS_capget, &m_header, m_saved);
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ::syscall(SYS_capset, &m_header, lowered);
    }
    ~FileModesHold() { ::syscall(SYS_capset, &m_header, m_saved); }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
};

class WebViewPluginTest : public MerTest
{
protected:
    void TearDown() override
    {
        WebViewPlugin::setPluginPathForTest(QString());
        MerTest::TearDown();
    }
};

TEST_F(WebViewPluginTest, IsLoadedFromBesideTheProgramsFolder)
{
    EXPECT_EQ(WebViewPlugin::pluginPath(), QDir::cleanPath(QStringLiteral(MERROWIN_BIN_DIR "/../lib/merrowin/webview.so")));
    QString error;
    EXPECT_TRUE(WebViewPlugin::factory(&error)) << error.toStdString();
    EXPECT_EQ(error, QString());
    ConfinedWebView view;
    EXPECT_TRUE(view.engineView());
    EXPECT_EQ(view.focusProxy(), view.engineView());
}

TEST_F(WebViewPluginTest, AFileThatIsNotTheViewerIsRefusedWithTheReason)
{
    const QString text = home() + "/webview.so";
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library");
    file.close();
    // The real viewer, but not readable.
    const QString unreadable = home() + "/unreadable/webview.so";
    QDir().mkpath(home() + "/unreadable");
    ASSERT_TRUE(QFile::copy(WebViewPlugin::pluginPath(), unreadable));
    ASSERT_TRUE(QFile::setPermissions(unreadable, QFileDevice::Permissions()));
    // A Qt plug-in of another kind.
    const QString other =
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforminputcontexts/libcomposeplatforminputcontextplugin.so";
    ASSERT_TRUE(QFile::exists(other));
    const struct
    {
        QString file;
        QString reason;
    } cases[] = {
        {home() + "/missing/webview.so", "missing"},
        {text, text},
        {other, "is not the web viewer of this version of Merrowin"},
        {unreadable, unreadable},
    };
    for (const auto& c : cases) {
        WebViewPlugin::setPluginPathForTest(c.file);
        QString error;
        const FileModesHold modes;
        EXPECT_EQ(WebViewPlugin::factory(&error), nullptr) << c.file.toStdString();
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    }
}

TEST_F(WebViewPluginTest, WithoutThePlugInAViewerSaysWhyOnceAndDoesNothingElse)
{
    WebViewPlugin::setPluginPathForTest(home() + "/missing/webview.so");
    QWidget window;
    window.resize(400, 300);
    auto* view = new ConfinedWebView(&window);
    view->resize(400, 300);
    window.show();
    EXPECT_EQ(view->engineView(), nullptr);
    auto* why = view->findChild<QLabel*>("WebViewerMissing");
    ASSERT_TRUE(why);
    EXPECT_TRUE(why->text().startsWith("Pages cannot be shown: the web viewer could not be loaded."));
    EXPECT_TRUE(why->text().contains("missing"));
    EXPECT_EQ(why->geometry(), view->rect());
    // Loads and edits go nowhere.
    view->loadConfined(home() + "/page.html");
    view->loadTextOnly("<p>text</p>");
    view->selectAll();
    view->stop();
    EXPECT_EQ(view->url(), QUrl());

    QTRY_COMPARE(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].message, "Pages cannot be shown: the web viewer could not be loaded.");
    EXPECT_TRUE(dialogs.shown[0].explanation.contains("missing"));
    // A second viewer says it in its own place, with no second message box.
    ConfinedWebView second;
    EXPECT_TRUE(second.findChild<QLabel*>("WebViewerMissing"));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.shown.size(), 1);
}

} // namespace
