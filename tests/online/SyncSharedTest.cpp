// The service client's shared parts: the digest, the remembered digest, the address, the form
// encoding, the proxy, the data information and the advice.
#include "OnlineFixture.h"

#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "online/HttpAPICaller.h"
#include "online/SyncShared.h"
#include "platform/NetworkAvailability.h"
#include "support/KestrinShared.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTest>

namespace {

using SyncShared::DataInfo;

class SyncSharedTest : public OnlineTest
{
protected:
    // Refers into the open diary's own settings object, so what a test assigns here is what
    // SyncShared sees at its next call. The reference holds only as long as GlobalFunctions::db
    // does.
    MerSettings& settings() { return *GlobalFunctions::db->Setting; }
};

// The expected digest is worked out here from the MD5 itself. A first byte of 0x0a is written "a",
// not "0a", which leaves 31 digits. At most one digit goes: a first byte of 0x00 still leaves one
// zero.
TEST(SyncSharedDigest, IsTheLowerCaseMd5WithoutTheFirstBytesLeadingZero)
{
    // One password whose digest begins with a byte below 16, one whose digest does not.
    QString small, large;
    // Runs until both kinds have been found. About one password in sixteen goes to small, so large
    // is usually overwritten several times before the loop ends. The "ä" makes the digest depend
    // on the password being hashed as UTF-8.
    for (int i = 0; small.isEmpty() || large.isEmpty(); ++i) {
        const QString password = QStringLiteral("pässword%1").arg(i);
        (quint8(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).at(0)) < 16 ? small : large) =
            password;
    }
    for (const QString& password : {small, large}) {
        const QByteArray md5 = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5);
        const QString full = QString::fromLatin1(md5.toHex());
        const QString expected = quint8(md5.at(0)) < 16 ? full.mid(1) : full;
        EXPECT_EQ(SyncShared::PasswordDigest(password), expected);
        EXPECT_TRUE(SyncShared::IsPasswordDigest(expected));
    }
    EXPECT_EQ(SyncShared::PasswordDigest(small).size(), 31);
    EXPECT_EQ(SyncShared::PasswordDigest(large).size(), 32);
    EXPECT_EQ(SyncShared::PasswordDigest(small), StandInService::Digest(small));
}

TEST(SyncSharedDigest, IsRememberedEncipheredAndAnythingElseIsDropped)
{
    // Both digests have 31 digits (the MD5 of "a" begins with 0c and loses its zero), so both must
    // come to the same stored length.
    for (const QString& digest : {SyncShared::PasswordDigest("a"), QStringLiteral("1234567890abcdef1234567890abcde")}) {
        const QString stored = SyncShared::EncipherDigest(digest);
        EXPECT_EQ(stored.size(), 44);
        EXPECT_FALSE(stored.contains(digest));
        EXPECT_EQ(SyncShared::DecipherDigest(stored), digest);
        // Broken into lines, it reads the same.
        EXPECT_EQ(SyncShared::DecipherDigest(stored.left(20) + "\n" + stored.mid(20)), digest);
    }
    // Damaged, of the wrong length, or enciphered under another key: no digest, never garbage.
    EXPECT_FALSE(SyncShared::DecipherDigest("abc"));
    EXPECT_FALSE(SyncShared::DecipherDigest("AAAAAAAAAAA="));
    EXPECT_FALSE(SyncShared::DecipherDigest(QString()));
    // The key is taken from the environment when a digest is enciphered, so this one is made under
    // a foreign key. The variable has to be unset again before the deciphering below; otherwise
    // both steps would share the key and the digest would come back.
    qputenv("MERROWIN_BLOWFISH_KEY", "another key of another build");
    const QString foreign = SyncShared::EncipherDigest(SyncShared::PasswordDigest("a"));
    qunsetenv("MERROWIN_BLOWFISH_KEY");
    EXPECT_FALSE(SyncShared::DecipherDigest(foreign));
}

// Reading stops at the first character that no longer fits a number, and text without a number
// gives 0. An exponent counts only with its digits: "1e3" is 1000, but "2e" is 2. IntVal cuts
// towards zero (-3.75 gives -3) and stops at the largest qint32 instead of wrapping round.
TEST(SyncSharedNumbers, AreReadFromTheStartOfTheText)
{
    const struct
    {
        const char* text;
        double value;
        qint32 whole;
    } cases[] = {{"12", 12, 12},
                 {"-3.75xyz", -3.75, -3},
                 {" 7", 7, 7},
                 {"abc", 0, 0},
                 {"", 0, 0},
                 {"1e3", 1000, 1000},
                 {"2e", 2, 2},
                 {".5", 0.5, 0},
                 {"-", 0, 0},
                 {"+4", 4, 4},
                 {"99999999999", 99999999999.0, 2147483647}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(SyncShared::Val(QString::fromLatin1(c.text)), c.value) << c.text;
        EXPECT_EQ(SyncShared::IntVal(QString::fromLatin1(c.text)), c.whole) << c.text;
    }
}

// 1 advises a download, 2 an upload, 0 nothing. The start only ever gets 0 or 1 here, the quit
// only 0 or 2. Times decide as soon as one side has one, and -1 means no time; only without any
// are the first day, last day and number of days compared.
TEST(SyncSharedAdvice, FollowsTheTimesFirstAndTheDaysWhenNoTimeDecides)
{
    const qint64 offset = SyncShared::SecondsFrom1904To1970;
    // The diary counts its seconds from 1904, the service from 1970. This time therefore equals a
    // server time of 1000, so 1001 is later online and 999 is later here.
    const DataInfo local{"2024-01-01", "2024-03-31", 91, double(offset + 1000)};
    auto server = [](QString first, QString last, qint32 count, double time) {
        return DataInfo{first, last, count, time};
    };
    const struct
    {
        const char* name;
        DataInfo server;
        DataInfo local;
        int atStart;
        int atQuit;
        int suggestion; // from a previous suggestion of 7
    } cases[] = {
        {"equal times", server("2020-01-01", "2025-01-01", 5, 1000), local, 0, 0, 7},
        {"online later, fewer days", server("2024-02-01", "2024-02-02", 2, 1001), local, 1, 0, 1},
        {"local later", server("2024-01-01", "2024-03-31", 91, 999), local, 0, 2, 2},
        {"only online time", server("", "", 0, 5), {"2024-01-01", "2024-03-31", 91, -1}, 1, 0, 1},
        {"only local time", server("", "", 0, -1), local, 0, 2, 2},
        {"no times, online first day earlier",
         server("2023-12-31", "2024-03-31", 91, -1),
         {"2024-01-01", "2024-03-31", 91, -1},
         1,
         0,
         1},
        {"no times, same days",
         server("2024-01-01", "2024-03-31", 91, -1),
         {"2024-01-01", "2024-03-31", 91, -1},
         0,
         0,
         7},
        {"no times, local last day later",
         server("2024-01-01", "2024-03-30", 91, -1),
         {"2024-01-01", "2024-03-31", 91, -1},
         0,
         2,
         2},
        {"no times, more days online but a later local day",
         server("2023-01-01", "2024-03-30", 400, -1),
         {"2024-01-01", "2024-03-31", 91, -1},
         1,
         2,
         1},
        {"no times, both empty", server("", "", 0, -1), {"", "", 0, -1}, 0, 0, 7},
        {"no times, the diary empty", server("2024-01-01", "2024-01-05", 5, -1), {"", "", 0, -1}, 1, 0, 1},
        {"an empty time counts as 0", server("", "", 0, 0), {"", "", 0, double(offset)}, 0, 0, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SyncShared::Advice(true, c.server, c.local), c.atStart) << c.name;
        EXPECT_EQ(SyncShared::Advice(false, c.server, c.local), c.atQuit) << c.name;
        // The advice for the start goes before that for the quit, and the previous suggestion
        // stays when both are 0. With more days online but a later day in the diary, the two give
        // 1 and 2, and the suggestion is 1.
        EXPECT_EQ(SyncShared::Suggestion(7, c.server, c.local), c.suggestion) << c.name;
    }
}

// A stored address counts only if it is https and carries neither a user name nor a path. A
// closing slash and line break are taken off first, so they do no harm.
TEST_F(SyncSharedTest, TheServiceAddressIsAnHttpsAddressOrTheDefault)
{
    const QString file = SyncShared::ServiceAddressFile();
    const struct
    {
        const char* stored;
        const char* used;
    } cases[] = {{"https://127.0.0.1:8443", "https://127.0.0.1:8443"},
                 {"https://sync.example.org/\n", "https://sync.example.org"},
                 {"http://127.0.0.1:8443", "https://online.merrowin.example"},
                 {"https://user@sync.example.org", "https://online.merrowin.example"},
                 {"https://sync.example.org/staging", "https://online.merrowin.example"},
                 {"ftp://x", "https://online.merrowin.example"},
                 {"", "https://online.merrowin.example"}};
    for (const auto& c : cases) {
        // The file is written anew for each case, so the address must be read from it at every
        // call and not remembered from the first.
        ASSERT_TRUE(KestrinShared::WriteAllText(file, QString::fromLatin1(c.stored)));
        EXPECT_EQ(SyncShared::ServiceAddress().toString(), c.used) << c.stored;
    }
    // Without the file the default applies as well, here with the API's page added to it.
    QFile::remove(file);
    EXPECT_EQ(SyncShared::APIAddress().toString(), "https://online.merrowin.example/api.php");
}

TEST_F(SyncSharedTest, FormValuesArriveAsTheyWereSent)
{
    // Each character has a meaning in a form or is changed by careless encoding: a bare "+" would
    // arrive as a space, "&" would end the value, and "%20" would become a space if decoded twice.
    const QString awkward = QStringLiteral("a+b/c=d&e f%20\r\nü日本==");
    APIRequest request(QStringLiteral("get_data_info"));
    request.Set(QStringLiteral("user"), awkward);
    // Three bytes of 0xfb become "+/v7" in Base64, so these 300 bytes give 400 characters, half of
    // them "+" or "/".
    request.Set(QStringLiteral("data"), QString::fromLatin1(QByteArray(300, '\xfb').toBase64()));
    SyncShared::PostBlocking(request, 20);
    ASSERT_EQ(service->Calls().size(), 1);
    EXPECT_EQ(service->Calls().first().fields.value("user"), awkward);
    EXPECT_EQ(service->Calls().first().fields.value("data"), request.Value("data"));
}

TEST_F(SyncSharedTest, OnlyTheTrustedCertificateOverHttpsIsAccepted)
{
    // Without the stand-in's certificate among the trusted ones, nothing gets through.
    const QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    QSslConfiguration system = trusting;
    system.setCaCertificates(QSslConfiguration::systemCaCertificates());
    // The default configuration holds for the whole process. It is put back before the second
    // call, which has to succeed with the same request.
    QSslConfiguration::setDefaultConfiguration(system);
    EXPECT_TRUE(SyncShared::PostBlocking(APIRequest(QStringLiteral("get_data_info")), 20).isEmpty());
    QSslConfiguration::setDefaultConfiguration(trusting);
    EXPECT_FALSE(SyncShared::PostBlocking(APIRequest(QStringLiteral("get_data_info")), 20).isEmpty());

    // The wizard's connection sends nothing to a plain address, nor while it is not secure.
    HttpAPICaller caller;
    QSignalSpy errors(&caller, &HttpAPICaller::Error);
    caller.SetSecure(true);
    QUrl plain = SyncShared::APIAddress();
    plain.setScheme(QStringLiteral("http"));
    caller.Post(plain);
    caller.SetSecure(false);
    caller.Post(SyncShared::APIAddress());
    // Each of the two posts must end in an error: the first has a plain address on a secure
    // caller, the second an https address on a caller that is not secure. Only the first one's
    // code is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.size() == 2; }, 20000));
    EXPECT_EQ(errors.at(0).at(0).toInt(), HttpAPICaller::NotSecureError);
    // The one call is the blocking one made with the trusting configuration. The call without the
    // certificate failed before its request reached the service, and neither post of the wizard's
    // caller arrived.
    EXPECT_EQ(service->Calls().size(), 1);
}

// One caller is used throughout, so SetProxy must also take away what an earlier call had set.
TEST_F(SyncSharedTest, TheProxyAppliesOnlyWhenSwitchedOn)
{
    HttpAPICaller caller;
    settings().ProxyAddress = "proxy.example";
    settings().ProxyPort = 3128;
    settings().ProxyUsed = false;
    SyncShared::SetProxy(&caller);
    EXPECT_EQ(caller.ProxyAddress(), "");
    EXPECT_EQ(caller.ProxyPort(), 0);
    settings().ProxyUsed = true;
    SyncShared::SetProxy(&caller);
    EXPECT_EQ(caller.ProxyAddress(), "proxy.example");
    EXPECT_EQ(caller.ProxyPort(), 3128);
    // A port above 65535 cannot exist. The proxy is then left out altogether, and the address set
    // just before is cleared.
    settings().ProxyPort = 70000;
    SyncShared::SetProxy(&caller);
    EXPECT_EQ(caller.ProxyAddress(), "");
    SyncShared::EnableSecure(&caller, true);
    EXPECT_EQ(caller.Port(), 443);
    SyncShared::EnableSecure(&caller, false);
    EXPECT_EQ(caller.Port(), 80);
    // A missing caller is accepted and nothing happens.
    SyncShared::EnableSecure(nullptr, true);
}

TEST_F(SyncSharedTest, TheServersDataInformation)
{
    fillDiary(10, QDate(2024, 3, 31));
    settings().WebUserName = kUser;
    // An account without uploads.
    DataInfo info;
    // An account without uploads is a successful answer, with a count of 0 and a time of -1. That
    // differs from the failures below, where the call itself returns false.
    ASSERT_TRUE(SyncShared::GetServerDataInfo(info));
    EXPECT_EQ(info.count, 0);
    EXPECT_EQ(info.first, "");
    EXPECT_EQ(info.modificationTime, -1);
    // The whole map is compared, so a field sent beyond these two would fail the test as well.
    EXPECT_EQ(service->Calls().last().fields, (QMap<QString, QString>{{"function", "get_data_info"}, {"user", kUser}}));

    // A wrong echo, a refusal or a garbled reply: no information, nothing shown, no reply logged.
    using Fault = StandInService::Fault;
    for (const Fault fault : {Fault::WrongFunction, Fault::Refuse, Fault::Garble, Fault::Status}) {
        service->SetFault("get_data_info", {fault});
        DataInfo none;
        EXPECT_FALSE(SyncShared::GetServerDataInfo(none)) << int(fault);
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
    for (const QString& entry : log)
        EXPECT_FALSE(entry.contains("<function>"));

    // Offline, the function gives up before it calls the service, which the unchanged number of
    // calls shows.
    NetworkAvailability::setOverride([] { return false; });
    const int calls = service->Calls().size();
    DataInfo offline;
    EXPECT_FALSE(SyncShared::GetServerDataInfo(offline));
    EXPECT_EQ(service->Calls().size(), calls);
}

TEST_F(SyncSharedTest, TheAdviceAsksTheServiceOnlyWithAnAccount)
{
    fillDiary(10, QDate(2024, 3, 31));
    // No user name is set yet, so the answer is 0 without a call.
    EXPECT_EQ(SyncShared::UserDataCheck(true), 0);
    EXPECT_TRUE(service->Calls().isEmpty());

    settings().WebUserName = kUser;
    // The account holds nothing yet and the diary has changed: upload at quit.
    EXPECT_EQ(SyncShared::UserDataCheck(true), 0);
    EXPECT_EQ(SyncShared::UserDataCheck(false), 2);
    // Changed later on the service: download at start.
    service->SetModificationTime(kUser, qint64(settings().LastModification) - SyncShared::SecondsFrom1904To1970 + 60);
    // The diary's time is turned into seconds from 1970 and moved on by 60, so the service is one
    // minute ahead: a download at the start, and nothing to upload at the quit.
    EXPECT_EQ(SyncShared::UserDataCheck(true), 1);
    EXPECT_EQ(SyncShared::UserDataCheck(false), 0);
}

} // namespace
