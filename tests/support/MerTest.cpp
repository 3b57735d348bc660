/*
 * Gives each test a home directory of its own and its own answerer for dialogs. SetUp() saves the
 * environment, points it into m_home and installs `dialogs`; TearDown() checks the boxes that were
 * shown, then puts the earlier answerer and environment back.
 */
#include "MerTest.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {
// Each variable that SetUp() changes must be listed here, or TearDown() will not restore it.
const char* const kVars[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",
                             "XDG_STATE_HOME", "TMPDIR"};
}

void MerTest::SetUp()
{
    // Returns from SetUp() on failure, before any variable is changed.
    ASSERT_TRUE(m_home.isValid());
    for (const char* v : kVars)
        m_savedEnv.insert(v, qgetenv(v));
    const QString h = m_home.path();
    QDir(h).mkpath(QStringLiteral(".local/share"));
    QDir(h).mkpath(QStringLiteral(".config"));
    QDir(h).mkpath(QStringLiteral(".cache"));
    QDir(h).mkpath(QStringLiteral(".local/state"));
    QDir(h).mkpath(QStringLiteral("runtime"));
    QDir(h).mkpath(QStringLiteral("tmp"));
    // The XDG rules want the runtime directory open to its owner alone.
    QFile::setPermissions(h + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                               QFileDevice::ExeOwner);
    qputenv("HOME", h.toUtf8());
    qputenv("XDG_DATA_HOME", (h + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (h + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (h + QStringLiteral("/.cache")).toUtf8());
    qputenv("XDG_STATE_HOME", (h + QStringLiteral("/.local/state")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (h + QStringLiteral("/runtime")).toUtf8());
    qputenv("TMPDIR", (h + QStringLiteral("/tmp")).toUtf8());
    m_previous = Dialogs::answerer();
    Dialogs::setAnswerer(&dialogs);
}

void MerTest::TearDown()
{
    // A box of more than one button has an answer for Escape (the one that does nothing): a box
    // that Escape leaves up holds the user there.
    for (const Dialogs::Shown& shown : std::as_const(dialogs.shown))
        if (shown.kind == QLatin1String("message") && shown.buttons.size() > 1) {
            // EXPECT rather than ASSERT, which would return here and leave the environment
            // unrestored.
            EXPECT_FALSE(shown.escapeButton.isEmpty())
                << "no answer for Escape: \"" << shown.message.toStdString() << "\" ("
                << shown.buttons.join(QStringLiteral(", ")).toStdString() << ")";
        }
    Dialogs::setAnswerer(m_previous);
    for (auto it = m_savedEnv.constBegin(); it != m_savedEnv.constEnd(); ++it) {
        // qgetenv() gives an empty array for an unset variable as for an empty one, so both end up
        // unset.
        if (it.value().isEmpty())
            qunsetenv(it.key().constData());
        else
            qputenv(it.key().constData(), it.value());
    }
}

// Lies under the XDG_DATA_HOME that SetUp() sets; nothing is created here.
QString MerTest::supportPath() const
{
    return m_home.path() + QStringLiteral("/.local/share/Merrowin");
}
