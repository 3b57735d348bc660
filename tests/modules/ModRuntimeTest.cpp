// The macro contexts: the functions they share (numbers, URLs, language codes, messages, dates, the
// weather summary, the web fetch), the grid's context against a stand-in grid, and the check's.
#include "FakeMacroGrid.h"
#include "LogWatch.h"
#include "MerTest.h"
#include "ScopedTimeZone.h"
#include "UpdateServerStandIn.h"
#include "WaitFor.h"

#include "modules/ModRuntimeCheck.h"
#include "modules/ModRuntimeOutput.h"
#include "platform/HttpLimits.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTimer>

namespace {

// The shared functions, reached through a report context without a report.
class SharedFunctions : public MerTest
{
protected:
    // GoogleTest builds the fixture anew for each test, so every test starts with a fresh context.
    // With no report behind it, only functions that need none can be called here.
    ModRuntimeOutput context{nullptr, std::nullopt};
};

TEST_F(SharedFunctions, NumbersLanguagesUrlsAndMessages)
{
    // Whole numbers come out without a decimal point. 3482323423 is above 2147483647, so a
    // conversion by way of a 32-bit int would spoil it, and a short general format would turn it
    // into exponent notation.
    for (const auto& [number, text] : {std::pair{0.0, "0"}, std::pair{72.0, "72"}, std::pair{-3.0, "-3"},
                                       std::pair{2.5, "2.5"}, std::pair{3482323423.0, "3482323423"}})
        EXPECT_EQ(context.CStr(number), text);
    // The lower-case "italian" shows that a name need not have its capital, and the empty name
    // gives the same code as English (UK).
    for (const auto& [name, code] : {std::pair{"English (US)", "en"}, std::pair{"French", "fr"},
                                     std::pair{"German", "de"}, std::pair{"italian", "it"}, std::pair{"Spanish", "es"},
                                     std::pair{"English (UK)", "en-gb"}, std::pair{"", "en-gb"}})
        EXPECT_EQ(context.ParseISOLangName(name), code) << name;
    // Text is encoded as UTF-8 first, so é becomes the two bytes C3 A9. A space becomes %20 and
    // not a plus sign, and "/" and "?" are escaped too, so the function suits one value within an
    // address, not a whole address.
    EXPECT_EQ(context.EncodeURL("a b&é/?"), "a%20b%26%C3%A9%2F%3F");
    context.ShowMessage("<b>Total</b> & more");
    // This has to stop the test when no dialog came, because first() on an empty list is
    // undefined. The message must arrive with its markup unchanged.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().message, "<b>Total</b> & more");
    EXPECT_EQ(dialogs.shown.first().buttons, QStringList{"OK"});
}

TEST_F(SharedFunctions, DateFunctions)
{
    // The Etc names count the sign the other way round: GMT-10 is UTC+10. The zone must be in
    // force before the first Date is made, as the offset 10 and the seconds behind the ISO texts
    // below depend on it.
    const ScopedTimeZone zone("Etc/GMT-10"); // ten hours east, all year
    const Date now;
    // A date of -1 stands for the present moment. The context reads the clock later than the line
    // above does, hence the tolerance of five seconds.
    EXPECT_NEAR(context._DateGetNumValue(-1, 40), now.TotalSeconds(), 5);
    // Selector 6 gives the zone's distance from UTC in hours, which is 10 in the zone set above.
    EXPECT_EQ(context._DateGetNumValue(-1, 6), 10);
    const double s = Date(2010, 5, 4, 9, 30).TotalSeconds();
    struct Field
    {
        int selector;
        double value;
    };
    // Selectors 0 to 5 give day, month, year, hour, minute and second. Selector 10 counts weekdays
    // from Sunday as 1, so this Tuesday is 3. Selector 11 is the day of the year: 31 + 28 + 31 +
    // 30 + 4 = 124. Numbers without a numeric meaning give 0, among them 20, which belongs to the
    // text function.
    for (const Field& f :
         {Field{0, 4}, Field{1, 5}, Field{2, 2010}, Field{3, 9}, Field{4, 30}, Field{5, 0}, Field{10, 3},
          Field{11, 124}, Field{40, s}, Field{7, 0}, Field{13, 0}, Field{41, 0}, Field{20, 0}})
        EXPECT_EQ(context._DateGetNumValue(s, f.selector), f.value) << f.selector;
    const Date d(2010, 5, 4, 9, 30);
    // Selectors 20 to 24 are compared with Date's own formatting, so the test holds whatever the
    // machine's date format is. Selectors 30 and 31 have a fixed form and are compared with
    // literal text.
    EXPECT_EQ(context._DateGetStrValue(s, 20), d.AbbreviatedDate());
    EXPECT_EQ(context._DateGetStrValue(s, 21), d.LongDate());
    EXPECT_EQ(context._DateGetStrValue(s, 22), d.LongTime());
    EXPECT_EQ(context._DateGetStrValue(s, 23), d.ShortDate());
    EXPECT_EQ(context._DateGetStrValue(s, 24), d.ShortTime());
    EXPECT_EQ(context._DateGetStrValue(s, 30), "2010-05-04");
    EXPECT_EQ(context._DateGetStrValue(s, 31), "2010-05-04 09:30:00");
    // A selector the text function doesn't know gives an empty text, even 0, which the numeric
    // function does know.
    EXPECT_EQ(context._DateGetStrValue(s, 25), "");
    EXPECT_EQ(context._DateGetStrValue(s, 0), "");

    // The arguments are year, month, day, hour, minute, second and the date to start from. A part
    // of -1 keeps that part of the starting date, so with every part at -1 the date comes back
    // unchanged.
    EXPECT_EQ(context._DateSet(-1, -1, -1, -1, -1, -1, s), s);
    // With nothing to set, a starting date of -1 is handed back as -1 and isn't turned into the
    // present moment.
    EXPECT_EQ(context._DateSet(-1, -1, -1, -1, -1, -1, -1), -1);
    EXPECT_EQ(context._DateGetStrValue(context._DateSet(-1, -1, -1, 15, -1, -1, s), 31), "2010-05-04 15:30:00");
    EXPECT_EQ(context._DateGetStrValue(context._DateSet(2011, 2, 28, 1, 2, 3, s), 31), "2011-02-28 01:02:03");

    // The second argument only labels the text with an offset and doesn't move the clock time:
    // 09:30 stays 09:30 with +10:00 and with -05:00.
    EXPECT_EQ(context._DateGetISODate(s, 10), "2010-05-04T09:30:00+10:00");
    EXPECT_EQ(context._DateGetISODate(s, -5), "2010-05-04T09:30:00-05:00");
    // A text must have a full date, seconds and a numeric offset. "Z", a missing day and missing
    // seconds are each refused with an empty text.
    EXPECT_EQ(context._DateSetISODate("2010-05-04T09:30:00Z"), "");
    EXPECT_EQ(context._DateSetISODate("2010-05T09:30:00+10:00"), "");
    EXPECT_EQ(context._DateSetISODate("2010-05-04T09:30+10:00"), "");
    // The answer is the seconds, a bar and the offset. The offset is cut to whole hours, so +05:30
    // gives 5.
    EXPECT_EQ(context._DateSetISODate("2010-05-04T09:30:00+05:30").section('|', 1), "5");
    // Writing a date with an offset and reading it back must give the same seconds and the same
    // hours, also for zero and negative offsets.
    for (const int h : {10, 0, -5, 3}) {
        const QString back = context._DateSetISODate(context._DateGetISODate(s, h));
        EXPECT_EQ(back, QString::number(qint64(s)) + "|" + QString::number(h)) << h;
    }
    // The ISO text has no fractions, so half a second is lost on the way and the whole seconds
    // come back.
    EXPECT_EQ(context._DateSetISODate(context._DateGetISODate(s + 0.5, 10)).section('|', 0, 0),
              QString::number(qint64(s)));
}

// ---- Weather summary ---------------------------------------------------------------------------

QString weatherReply(const QString& date, const QString& unit, const QString& current, const QStringList& days)
{
    // The arguments are pasted in without escaping, so callers must pass text that is already
    // valid XML, such as &#39; for an apostrophe.
    QString xml = "<?xml version=\"1.0\"?><xml_api_reply version=\"1\"><weather><forecast_information>"
                  "<city data=\"Sydney, NSW\"/>";
    // The test is for null, not for empty: a default QString() leaves the element out altogether,
    // while "" would write it with empty data.
    if (!date.isNull())
        xml += "<current_date_time data=\"" + date + "\"/>";
    if (!unit.isNull())
        xml += "<unit_system data=\"" + unit + "\"/>";
    xml += "</forecast_information><current_conditions>" + current + "</current_conditions>";
    for (const QString& day : days)
        xml += "<forecast_conditions>" + day + "</forecast_conditions>";
    return xml + "</weather></xml_api_reply>";
}

const QString kCurrent = "<condition data=\"Mostly Sunny\"/><temp_f data=\"72\"/><temp_c data=\"22\"/>"
                         "<humidity data=\"Humidity: 60%\"/><wind_condition data=\"Wind: N at 5 mph\"/>";
// Two days with different numbers show which entry was chosen: a Tuesday's summary must have 55
// and 75.5. The fraction must survive too.
const QStringList kDays = {"<day_of_week data=\"Mon\"/><low data=\"50\"/><high data=\"70\"/>",
                           "<day_of_week data=\"Tue\"/><low data=\"55\"/><high data=\"75.5\"/>"};

TEST_F(SharedFunctions, WeatherSummary)
{
    const QString may4 = "2010-05-04 09:30:00 +0000"; // a Tuesday
    const QString today = Date().toQDate().toString("yyyy-MM-dd") + " 10:00:00 +0100";
    // The case without a date in the reply falls back to the current day, so its weekday name is
    // worked out at run time and the test passes on any day.
    const QString todayName = QLocale(QLocale::English).dayName(Date().toQDate().dayOfWeek(), QLocale::ShortFormat);
    struct Case
    {
        const char* name;
        QString xml;
        QString language;
        QString summary;
    };
    // The fields are date, condition, current temperature, high, low, humidity and wind. Without a
    // unit system, Celsius is taken. 0 °C is a real reading and is kept, while a humidity of 0 is
    // left empty. High and low come from the entry whose weekday fits the reply's date, so a
    // Tuesday with only a Monday entry gets neither. Without a date the first field stays empty
    // although today's entry is used. Weekday names and labels are read in the given language:
    // "mar." and "Humidité" count in French but not in English.
    const QList<Case> cases = {
        {"Empty", "", "English (US)", "||||||"},
        {"NoXml", "not xml at all", "German", "||||||"},
        {"Fahrenheit", weatherReply(may4, "US", kCurrent, kDays), "English (US)",
         "2010-05-04T09:30:00+00:00|Mostly Sunny|72 °F|75.5 °F|55 °F|60|N at 5 mph"},
        {"CelsiusWithoutUnitSystem", weatherReply(may4, QString(), kCurrent, kDays), "English (US)",
         "2010-05-04T09:30:00+00:00|Mostly Sunny|22 °C|75.5 °C|55 °C|60|N at 5 mph"},
        {"ZeroDegreesAndNoHumidity",
         weatherReply(may4, "SI", "<temp_c data=\"0\"/><humidity data=\"Humidity: 0%\"/>", {}), "English (US)",
         "2010-05-04T09:30:00+00:00||0 °C||||"},
        {"Apostrophes",
         weatherReply(may4, "SI", "<condition data=\"Isn&#39;t sunny\"/><wind_condition data=\"Wind: it&#39;s calm\"/>",
                      {}),
         "", "2010-05-04T09:30:00+00:00|Isn't sunny|||||it's calm"},
        {"NoCurrentDateTakesToday",
         weatherReply(QString(), "US", "",
                      {"<day_of_week data=\"" + todayName + "\"/><low data=\"1\"/><high data=\"2\"/>"}),
         "English (US)", "|||2 °F|1 °F||"},
        {"NoEntryForTheDay", weatherReply(may4, "US", "", {kDays.first()}), "English (US)",
         "2010-05-04T09:30:00+00:00||||||"},
        {"French",
         weatherReply(may4, "SI", "<humidity data=\"Humidité : 80 %\"/><wind_condition data=\"Vent : N à 8 km/h\"/>",
                      {"<day_of_week data=\"mar.\"/><low data=\"12\"/><high data=\"20\"/>"}),
         "French", "2010-05-04T09:30:00+00:00|||20 °C|12 °C|80|N à 8 km/h"},
        {"FrenchReadAsEnglish",
         weatherReply(may4, "SI", "<humidity data=\"Humidité : 80 %\"/>",
                      {"<day_of_week data=\"mar.\"/><low data=\"12\"/>"}),
         "English (US)", "2010-05-04T09:30:00+00:00||||||"},
        {"GermanWindHasTheEnglishLabel", weatherReply(may4, "SI", "<wind_condition data=\"Wind: W mit 10 km/h\"/>", {}),
         "German", "2010-05-04T09:30:00+00:00||||||W mit 10 km/h"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(context.ParseGWeather(c.xml, c.language), c.summary) << c.name;
}

// Whatever bytes the summary is given, it ends and gives its seven fields.
TEST_F(SharedFunctions, WeatherSummaryOfAnyBytes)
{
    // The fixed seed makes every run produce the same inputs, so the round number in a failure is
    // enough to repeat it.
    QRandomGenerator random(20100504);
    const QByteArray sample = weatherReply("2010-05-04 09:30:00 +0000", "US", kCurrent, kDays).toUtf8();
    const QStringList languages = {"English (US)", "French", "German", "Italian", "Spanish", "Klingon"};
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        // Odd rounds use pure noise of 0 to 199 bytes, and even rounds use a damaged real reply,
        // which gets further into the parsing than noise does.
        if (round % 2) {
            bytes.resize(random.bounded(200));
            for (char& b : bytes)
                b = char(random.bounded(256));
        } else {
            // A real reply cut short, with some bytes changed.
            bytes = sample.left(random.bounded(sample.size() + 1));
            // A reply cut down to nothing has no byte to change, and bounded() needs a limit above
            // zero.
            for (int i = 0; i < 4 && !bytes.isEmpty(); ++i)
                bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
        }
        // Every third round reads the bytes as Latin-1, where each byte stays a character of its
        // own. UTF-8 decoding replaces invalid sequences instead, so the two give the parser
        // different kinds of bad text.
        const QString text = round % 3 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
        const QString summary = context.ParseGWeather(text, languages.at(round % languages.size()));
        // Six bars separate seven fields. More are accepted, because a changed byte can itself be
        // a bar.
        ASSERT_GE(summary.count('|'), 6) << round;
    }
}

// ---- The web fetch -----------------------------------------------------------------------------

class WebFetch : public SharedFunctions
{
protected:
    // A failed assertion in SetUp keeps GoogleTest from running the test body, so no test fetches
    // from a server that isn't listening.
    void SetUp() override
    {
        SharedFunctions::SetUp();
        UpdateServerStandIn::TrustCertificate();
        ASSERT_TRUE(server.listen());
        ASSERT_TRUE(server.listenPlain());
    }
    UpdateServerStandIn server;
};

TEST_F(WebFetch, PagesInTheirCharacterSetOverHttpAndHttps)
{
    const QString text = "Humidité : 80 % — ünïcode";
    // The space after \xe9 matters: a hexadecimal escape takes in every hex digit that follows it.
    const QByteArray latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><p>Humidit\xe9 : 80 %</p>";
    server.setRoute("/utf8", {200, text.toUtf8(), false, false, false, "text/plain; charset=utf-8"});
    server.setRoute("/utf8-undeclared", {200, text.toUtf8(), false, false, false, "text/plain"});
    server.setRoute("/latin1",
                    {200, QString("Humidité : 80 %").toLatin1(), false, false, false, "text/xml; charset=ISO-8859-1"});
    // Here the header names no character set, so the XML declaration inside the page has to
    // decide.
    server.setRoute("/latin1-xml", {200, latin, false, false, false, "text/xml"});
    // The lone byte E9 at the end isn't valid UTF-8, so a page that declares nothing falls back to
    // Latin-1. The undeclared page above is valid UTF-8 and must be read as that.
    server.setRoute("/latin1-undeclared", {200, QString("Humidité").toLatin1(), false, false, false, "text/plain"});
    // An error status doesn't discard the page: the macro gets the body of the 404 answer.
    server.setRoute("/missing", {404, "<h1>Nothing here</h1>", false, false, false, "text/html"});
    for (const QString& base : {server.baseAddress(), server.plainAddress()}) {
        SCOPED_TRACE(base.toStdString());
        EXPECT_EQ(context.HttpGet(base + "/utf8", 10), text);
        EXPECT_EQ(context.HttpGet(base + "/utf8-undeclared", 10), text);
        EXPECT_EQ(context.HttpGet(base + "/latin1", 10), "Humidité : 80 %");
        EXPECT_EQ(context.HttpGet(base + "/latin1-xml", 10), QString::fromLatin1(latin));
        EXPECT_EQ(context.HttpGet(base + "/latin1-undeclared", 0), "Humidité");
        EXPECT_EQ(context.HttpGet(base + "/missing", 10), "<h1>Nothing here</h1>");
    }
    // Six pages from each of two addresses make 12, so each call led to exactly one request.
    EXPECT_EQ(server.requests.size(), 12);
}

TEST_F(WebFetch, AFrenchReplyInIso88591IsSummarised)
{
    const QString reply = weatherReply("2010-05-04 09:30:00 +0000", "SI", "<humidity data=\"Humidité : 80 %\"/>", {});
    // The route contains the escaped query, so it is only found when the fetch sends the output of
    // EncodeURL on without decoding it or escaping it again.
    server.setRoute("/ig/api?weather=Paris%2C%20France",
                    {200, reply.toLatin1(), false, false, false, "text/xml; charset=ISO-8859-1"});
    const QString page =
        context.HttpGet(server.plainAddress() + "/ig/api?weather=" + context.EncodeURL("Paris, France"), 10);
    // Section 5, counted from 0, is the humidity. It is found only if é was decoded properly,
    // since the French label has to be recognised.
    EXPECT_EQ(context.ParseGWeather(page, "French").section('|', 5, 5), "80");
}

// A server that stops sending: the fetch gives what arrived once the time-out has passed since the
// request.
TEST_F(WebFetch, ATimeOutGivesWhatArrived)
{
    server.setRoute("/silent", {200, "", false, false, true});
    server.setRoute("/half", {200, "0123456789", false, true});
    EXPECT_EQ(context.HttpGet(server.plainAddress() + "/silent", 1), "");
    EXPECT_EQ(context.HttpGet(server.baseAddress() + "/half", 1), "01234");
}

// A page that comes in parts two seconds apart, for longer than the time-out, is waited for: each
// part starts the time-out again.
TEST_F(WebFetch, APageInPartsIsWaitedForUntilItIsWhole)
{
    // The page takes six seconds, longer than the time-out of five used below, but no gap is
    // longer than two. A time-out counted from the request alone would cut off the last part.
    const QByteArray page = "0123456789abcdefghijABCDEFGHIJ!@#$%^&*()"; // at 0, 2, 4 and 6 seconds
    UpdateServerStandIn::Route parts{200, page};
    parts.pieceBytes = 10;
    parts.pieceMs = 2000;
    server.setRoute("/parts", parts);
    EXPECT_EQ(context.HttpGet(server.baseAddress() + "/parts", 5), QString::fromLatin1(page));
}

// A server that sends one byte a second cannot hold the fetch: with or without a time-out, the
// speed rule (here 1 KB in three seconds) ends it with the bytes that came.
TEST_F(WebFetch, ATrickleEndsByTheSpeedRule)
{
    const int window = HttpLimits::SpeedWindowMs;
    // The window is a global setting, so it must be put back for the tests that follow, also when
    // this one ends early.
    const auto restore = qScopeGuard([window] { HttpLimits::SpeedWindowMs = window; });
    HttpLimits::SpeedWindowMs = 3000;
    // Sent one byte a second, this page would take a minute, far longer than the three-second
    // window.
    const QByteArray minute(60, 'x');
    UpdateServerStandIn::Route trickle{200, minute};
    trickle.trickle = true;
    server.setRoute("/trickle", trickle);
    // A time-out of 2 never runs out here, because a byte arrives each second and starts it again.
    // 0 means no time-out, so in both rounds only the speed rule can end the fetch.
    for (const int timeout : {2, 0}) {
        SCOPED_TRACE(timeout);
        const QString got = context.HttpGet(server.baseAddress() + "/trickle", timeout);
        // How many bytes arrive depends on timing, so the test asks only for a non-empty beginning
        // of the page that is shorter than the whole.
        EXPECT_FALSE(got.isEmpty());
        EXPECT_LT(got.size(), minute.size());
        EXPECT_TRUE(QString::fromLatin1(minute).startsWith(got));
    }
}

TEST_F(WebFetch, OnlyHttpAndHttpsAddressesAreFetched)
{
    const QString port = QString::number(server.port());
    for (const QString& address :
         QStringList{"file:///etc/passwd", "ftp://127.0.0.1:" + port + "/", "data:text/plain,hi",
                     "127.0.0.1:" + port + "/x", "javascript:alert(1)", "", "qrc:/x"})
        EXPECT_EQ(context.HttpGet(address, 2), "") << address.toStdString();
    EXPECT_TRUE(server.requests.isEmpty());
}

// ---- The grid's context ------------------------------------------------------------------------

TEST_F(WebFetch, TheGridContextPassesEverythingToItsGrid)
{
    FakeMacroGrid grid("Blood pressure", Date(2024, 2, 1, 10));
    grid.rows = {{{"sys", "120 mmHg"}}, {}};
    // This local context hides the fixture's report context of the same name for the rest of the
    // test.
    ModRuntime context(&grid);
    // The context passes the name on as written, as the list below shows with "SYS". Matching it
    // to "sys" is the grid's work.
    EXPECT_EQ(context.GetCell(0, "SYS"), "120 mmHg");
    context.SetCell(1, "Note", "ok");
    EXPECT_EQ(context.GetStartDate(1), grid.day.ShortDate());
    EXPECT_EQ(context.GetStartDate(5), "Not Available");
    // The answer is the last index, not the count: two rows give 1.
    EXPECT_EQ(context.RowsUbound(), 1);
    EXPECT_EQ(context._GetModuleTitle(), "Blood pressure");
    EXPECT_EQ(context._GetDateSec(), QString::number(qint64(grid.day.TotalSeconds())));
    // The list shows that each operation reached the grid once and in order, even the one for row
    // 5, which doesn't exist.
    EXPECT_EQ(grid.asked, QStringList({"GetCell 0 SYS", "SetCell 1 Note ok", "StartDate 1", "StartDate 5", "RowsUbound",
                                       "Caption", "DateShowed"}));

    // The progress wheel turns while the page comes, when the grid's header is in view.
    server.setRoute("/page", {200, "page", false, false, false, "text/plain"});
    EXPECT_EQ(context.HttpGet(server.plainAddress() + "/page", 5), "page");
    EXPECT_EQ(grid.wheel, QList<bool>({true, false}));
    grid.wheel.clear();
    grid.headerInView = false;
    EXPECT_EQ(context.HttpGet(server.plainAddress() + "/page", 5), "page");
    // With the header out of view the wheel isn't started, but the call that stops it still comes.
    EXPECT_EQ(grid.wheel, QList<bool>({false}));
}

// While a macro's fetch waits, the event loop runs: a second run of the same macro asked for then
// is dropped, and a grid closed then ends the run without being touched.
TEST_F(WebFetch, WhileAFetchWaitsTheEventLoopRuns)
{
    LogWatch log;
    server.setRoute("/slow", {200, "", false, false, true});
    // The grid is on the heap because the second half of the test deletes it in the middle of a
    // run.
    auto* grid = new FakeMacroGrid;
    grid->rows = {{}};
    // One SetCell stands before the fetch and one after it, so the grid's list tells how far a run
    // got.
    ModMacro* m =
        grid->macro("EventHandle RecordShow()\nSetCell(0, \"before\", \"1\")\nDim page As String = HttpGet(\"" +
                    server.plainAddress() + "/slow\", 1)\nSetCell(0, \"after\", \"1\")\nEnd EventHandle");
    // A zero timer fires only when the event loop runs, which first happens inside the fetch of
    // the run started on the next line. The second request therefore lands in the middle of the
    // first run.
    QTimer::singleShot(0, grid, [m] { m->RecordShow(0); });
    m->RecordShow(0);
    EXPECT_EQ(log.containing("skipped").size(), 1);
    // Both calls belong to the first run. Had the second one not been dropped, there would be more
    // than two.
    EXPECT_EQ(grid->asked.filter("SetCell").size(), 2);
    EXPECT_EQ(grid->wheel, QList<bool>({true, false}));

    const QPointer<FakeMacroGrid> gone(grid);
    // The grid's own list goes with the grid, so the operations are also noted in a list that
    // outlives it.
    QStringList asked;
    grid->onOperation = [&](const QString& what) { asked << what; };
    QTimer::singleShot(0, grid, [grid] { delete grid; });
    m->RecordShow(0);
    EXPECT_TRUE(gone.isNull());
    // The run got past its first SetCell and then waited, and the deletion fell into that wait.
    // The second SetCell must not follow.
    EXPECT_EQ(asked.filter("SetCell"), QStringList{"SetCell 0 before 1"});
}

TEST(GridContext, AGridThatWentGivesEmptyAnswers)
{
    auto* grid = new FakeMacroGrid;
    grid->rows = {{{"a", "1"}}};
    // The context is made on a living grid, so it has to notice for itself that the grid is
    // deleted on the next line.
    ModRuntime context(grid);
    delete grid;
    EXPECT_EQ(context.GetCell(0, "a"), "");
    // There is no answer to compare: the call only has to return without touching the deleted
    // grid.
    context.SetCell(0, "a", "2");
    EXPECT_EQ(context.GetStartDate(0), "Not Available");
    // As a last index, -1 means no rows, so a loop from 0 up to it has no pass.
    EXPECT_EQ(context.RowsUbound(), -1);
    EXPECT_EQ(context._GetModuleTitle(), "");
    EXPECT_EQ(context._GetDateSec(), "0");
}

TEST(CheckContext, EveryOperationAnswersHarmlessly)
{
    ModRuntimeCheck check;
    // Even a pure conversion gives the empty answer here, unlike the report context, which gives
    // "5" its text.
    EXPECT_EQ(check.CStr(5), "");
    EXPECT_EQ(check.GetCell(0, "a"), "");
    // Names under .invalid are reserved and never resolve, so no real host is involved.
    EXPECT_EQ(check.HttpGet("https://example.invalid/", 5), "");
    // The answer is 0 and not -1 as for a deleted grid, so a loop from 0 up to it has one pass.
    EXPECT_EQ(check.RowsUbound(), 0);
    EXPECT_EQ(check._DateGetNumValue(-1, 40), 0);
    EXPECT_EQ(check._DateSet(1, 2, 3, 4, 5, 6, 7), 0);
    // The function also exists with eight arguments, and both forms must answer 0.
    EXPECT_EQ(check._DateSet(1, 2, 3, 4, 5, 6, 7, 8), 0);
    EXPECT_EQ(check._GetDateSec(), "0");
    EXPECT_EQ(check._GetModuleTitle(), "");
}

} // namespace
