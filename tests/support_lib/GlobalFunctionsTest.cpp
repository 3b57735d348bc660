/*
 * Tests the global helpers for the support folder, dates, yes/no questions, grey tables and file
 * types. The dialogs object of the MerTest fixture answers for the user: a test queues an answer,
 * calls the helper and then reads what was recorded in shown. One test removes that object to
 * drive a real message box through a timer, so it has to put it back before it ends, along with
 * the shared App flag it changes.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "MerTest.h"
#include "app/App.h"
#include "app/Window_main.h"
#include "support/GlobalFunctions.h"
#include "support/MerFileType.h"

using GlobalFunctions::SupportFolder;

namespace {
class GlobalFunctionsTest : public MerTest
{
};
} // namespace

TEST_F(GlobalFunctionsTest, SupportFolderIsCreatedUnderTheDataLocation)
{
    // The fixture has to start without the folder, or the next call would prove nothing about
    // creating it.
    ASSERT_FALSE(QFileInfo::exists(supportPath()));
    EXPECT_EQ(SupportFolder(), supportPath());
    EXPECT_TRUE(QFileInfo(supportPath()).isDir());
    // The marker shows that a second call keeps the existing folder and its contents instead of
    // making it anew.
    QFile marker(supportPath() + QStringLiteral("/keep"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    EXPECT_EQ(SupportFolder(), supportPath());
    EXPECT_TRUE(marker.exists());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(GlobalFunctionsTest, SupportFolderThatCannotBeCreatedIsReportedOnceAndStillReturned)
{
    // A file where the folder should be.
    QFile blocker(supportPath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_EQ(SupportFolder(), supportPath());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().message, QStringLiteral("Merrowin could not create its support folder:"));
    EXPECT_TRUE(dialogs.last().explanation.contains(supportPath()));
    // The path comes back again, but the count stays at one: the failure is reported on the first
    // call only.
    EXPECT_EQ(SupportFolder(), supportPath());
    EXPECT_EQ(dialogs.shown.size(), 1);
}

TEST_F(GlobalFunctionsTest, SQLDateStrKeepsLeadingZeros)
{
    EXPECT_EQ(GlobalFunctions::SQLDateStr(Date(2009, 3, 5)), QStringLiteral("2009-03-05"));
    EXPECT_EQ(GlobalFunctions::SQLDateStr(Date(2009, 12, 31, 23, 59, 59)), QStringLiteral("2009-12-31"));
}

TEST_F(GlobalFunctionsTest, DateCopyCopiesTheMomentNotTheObject)
{
    Date source(2010, 6, 15, 8, 30, 0);

    // The target starts at another moment than the source and with an offset of 5.5. Only the
    // moment may change, so the seconds match afterwards while 5.5 stays.
    Date plain = Date::fromTotalSeconds(0, 5.5);
    GlobalFunctions::DateCopy(plain, source);
    EXPECT_EQ(plain.TotalSeconds(), source.TotalSeconds());
    EXPECT_EQ(plain.GMTOffset(), 5.5);

    // An empty pointer gets a new Date, since there is no object to copy into.
    std::shared_ptr<Date> empty;
    GlobalFunctions::DateCopy(empty, source);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->TotalSeconds(), source.TotalSeconds());

    // With two holders of one object, the copy has to go into that object; replacing the pointer
    // would leave otherHolder at 2001-01-01.
    auto shared = std::make_shared<Date>(2001, 1, 1);
    const std::shared_ptr<Date> otherHolder = shared;
    GlobalFunctions::DateCopy(shared, source);
    EXPECT_EQ(shared.get(), otherHolder.get());
    EXPECT_EQ(otherHolder->SQLDate(), QStringLiteral("2010-06-15"));

    source.setDay(20);
    EXPECT_EQ(otherHolder->SQLDate(), QStringLiteral("2010-06-15"));
    EXPECT_EQ(empty->SQLDate(), QStringLiteral("2010-06-15"));
}

TEST_F(GlobalFunctionsTest, YesNoQuestionIsTrueOnlyForTheActionButton)
{
    QWidget parent;
    struct Case
    {
        QVariant answer;
        QWidget* parent;
        bool expected;
    };
    const Case cases[] = {
        {QStringLiteral("Delete"), nullptr, true},
        {QStringLiteral("Don't Delete"), nullptr, false},
        {QStringLiteral("Delete"), &parent, true},
        {QStringLiteral("Don't Delete"), &parent, false},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the size check below counts one dialog and not the total
        // so far.
        dialogs.shown.clear();
        dialogs.add(c.answer);
        EXPECT_EQ(GlobalFunctions::ShowMsgYesNoDialog(QStringLiteral("Delete this day?"), QStringLiteral("Details"),
                                                      QStringLiteral("Merrowin"), c.parent, QStringLiteral("Delete"),
                                                      QStringLiteral("Don't Delete")),
                  c.expected);
        ASSERT_EQ(dialogs.shown.size(), 1);
        const Dialogs::Shown s = dialogs.last();
        EXPECT_EQ(s.icon, Dialogs::Icon::Question);
        EXPECT_EQ(s.message, QStringLiteral("Delete this day?"));
        EXPECT_EQ(s.explanation, QStringLiteral("Details"));
        EXPECT_EQ(s.title, QStringLiteral("Merrowin"));
        EXPECT_EQ(s.buttons, QStringList({QStringLiteral("Delete"), QStringLiteral("Don't Delete")}));
        EXPECT_EQ(s.sheet, c.parent != nullptr);
        EXPECT_FALSE(App::ActiveChangeException);
    }
}

// The flag is read while the real question is open, so these run the real dialog.
TEST_F(GlobalFunctionsTest, ActiveChangeExceptionIsSetOnlyForASheetOnTheLoadedMainWindow)
{
    Window_main main;
    QWidget other;
    struct Case
    {
        const char* name;
        QWidget* parent;
        bool loaded;
        bool expected;
    };
    const Case cases[] = {
        {"sheet on the main window", &main, true, true},
        {"main window not loaded", &main, false, false},
        {"sheet on another window", &other, true, false},
        {"no parent", nullptr, true, false},
    };
    // Without an answerer the real QMessageBox opens, so the timer below has to press its button
    // or the call would not return.
    Dialogs::setAnswerer(nullptr);
    for (const Case& c : cases) {
        App::MainWindowLoaded = c.loaded;
        // Starts at the opposite of the expected value, so the check fails if the timer never
        // reads the flag.
        bool during = !c.expected;
        bool sheet = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The timer can fire before the box is up; it then waits for the next tick.
            if (!box)
                return;
            poll.stop();
            during = App::ActiveChangeException;
            sheet = box->windowModality() == Qt::WindowModal;
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QStringLiteral("Yes"))
                    b->click();
        });
        poll.start();
        // Blocks until the box closes. Its nested event loop is what lets the poll timer run
        // meanwhile.
        const bool answer = GlobalFunctions::ShowMsgYesNoDialog(QStringLiteral("Q"), QString(), QString(), c.parent,
                                                                QStringLiteral("Yes"), QStringLiteral("No"));
        EXPECT_TRUE(answer) << c.name;
        EXPECT_EQ(during, c.expected) << c.name;
        EXPECT_EQ(sheet, c.parent != nullptr) << c.name;
        // The flag must not outlive the question, whichever value it had during it.
        EXPECT_FALSE(App::ActiveChangeException) << c.name;
    }
    Dialogs::setAnswerer(&dialogs);
    App::MainWindowLoaded = true;
}

TEST_F(GlobalFunctionsTest, LoadMacColorsFillsTheGreyTablesOnceEvenWhenCalledTwice)
{
    GlobalFunctions::LoadMacColors();
    GlobalFunctions::LoadMacColors();

    auto levels = [](const QList<QColor>& colours) {
        QList<int> out;
        for (const QColor& c : colours) {
            // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this
            // lambda has to return a list.
            EXPECT_TRUE(c.red() == c.green() && c.green() == c.blue());
            out << c.red();
        }
        return out;
    };
    QList<int> edges;
    // 209 down to 186 gives 24 levels. If the second load appended again, the list would hold 48.
    for (int g = 209; g >= 186; --g)
        edges << g;
    EXPECT_EQ(levels(GlobalFunctions::BorderLeftRightColors), edges);
    EXPECT_EQ(levels(GlobalFunctions::BorderMiddleColors),
              QList<int>({244, 231, 230, 229, 228, 228, 226, 225, 224, 223, 222, 221,
                          221, 220, 219, 218, 217, 216, 215, 214, 212, 210, 209, 209}));
    EXPECT_EQ(levels(GlobalFunctions::SeparatorColors), QList<int>({199, 202}));
    EXPECT_EQ(levels(GlobalFunctions::MacTitleFontColors), QList<int>({238, 129}));
}

TEST_F(GlobalFunctionsTest, FileTypesAreTheSameObjectsWithTheirNamesAndFilters)
{
    // Comparing addresses proves that repeated calls return one shared object, so file types can
    // be told apart by identity.
    EXPECT_EQ(&MerFileType::PDF(), &MerFileType::PDF());
    EXPECT_EQ(&MerFileType::CSV(), &MerFileType::CSV());
    EXPECT_EQ(MerFileType::PDF().filter(), QStringLiteral("PDF Format (*.pdf)"));
    EXPECT_EQ(MerFileType::CSV().filter(), QStringLiteral("CSV File (*.csv)"));
    EXPECT_EQ(MerFileType::PDF().MacType() + MerFileType::PDF().MacCreator(), QStringLiteral("PDFFPDFF"));
    EXPECT_EQ(MerFileType::CSV().MacType() + MerFileType::CSV().MacCreator(), QStringLiteral("TEXTXCEL"));
}
