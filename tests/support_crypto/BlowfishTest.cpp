/*
 * Checks the Blowfish class against published cipher vectors and fixes the rules around the
 * cipher: padding, text forms, chaining modes, IV handling and exact error messages. Encrypt and
 * Decrypt change the caller's QByteArray in place, so the tests keep the original value apart for
 * comparison. In modes 1 and 2 an object also carries an IV that moves on with the data, so a
 * reader has to start from the IV its writer started from. Mode 0 enciphers blocks independently
 * and keeps nothing between calls. Failures arrive as RuntimeException, whose text the tests
 * compare word for word.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "QtPrinters.h"
#include "platform/Errors.h"
#include "support/Blowfish.h"
#include "support/BlowfishHelper.h"

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so a typing slip in a vector shows
// up as shorter data, not as an error.
QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(digits);
}

// Runs `call` and returns the message of the RuntimeException it raises ("" when none is raised).
template <typename Call> QString errorOf(Call call)
{
    // An exception of another type passes through, and gtest reports it as a failure of the
    // running test.
    try {
        call();
    } catch (const RuntimeException& e) {
        return e.message();
    }
    return {};
}

// Mode is a plain field that accepts any number, which lets a test build an object with an unknown
// mode. Each call returns a new object, so its IV starts at zeros and no chain state leaks between
// tests.
Blowfish keyed(const QByteArray& key, qint32 mode = 0)
{
    Blowfish b;
    b.Key(key);
    b.Mode = mode;
    return b;
}

} // namespace

TEST(BlowfishTest, InitialTablesAreTheDigitsOfPi)
{
    // The object is created first because the flag is expected to be true once a Blowfish exists.
    // The samples are the first and last entries of the 18 subkeys and of the four 256-entry
    // S-boxes, so a shifted table is noticed.
    Blowfish b;
    EXPECT_TRUE(BlowfishHelper::isBlowfishInitialized);
    EXPECT_EQ(BlowfishHelper::ORIG_P[0], 0x243F6A88u);
    EXPECT_EQ(BlowfishHelper::ORIG_P[17], 0x8979FB1Bu);
    EXPECT_EQ(BlowfishHelper::ORIG_S[0][0], 0xD1310BA6u);
    EXPECT_EQ(BlowfishHelper::ORIG_S[3][255], 0x3AC372E6u);
}

// Eric Young's ECB test vectors: key, plain block, cipher block.
TEST(BlowfishTest, PublishedEcbVectors)
{
    const struct
    {
        const char *key, *plain, *cipher;
    } vectors[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
        {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
        {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
        {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
        {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
        {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
        {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
        {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
        {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
        {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
        {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
        {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
        {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
        {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
        {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
        {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
        {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
        {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
        {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
        {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
        {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
        {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
        {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
        {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
        {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
        {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
    };
    for (const auto& v : vectors) {
        Blowfish b = keyed(hex(v.key));
        QByteArray data = hex(v.plain);
        b.Encrypt(data);
        EXPECT_EQ(b.BlockToHex(data, 0), QString::fromLatin1(v.cipher)) << v.key;
        // Deciphering takes a last byte of 1 to 7 for a pad length.
        QByteArray expected = hex(v.plain);
        // The plain block 1000000000000001 ends in 01, so one byte is dropped and 7 remain. A last
        // byte of 00 or 11 (17) is outside the range and stays.
        if (expected.back() >= 1 && expected.back() <= 7)
            expected.chop(expected.back());
        b.Decrypt(data);
        EXPECT_EQ(data, expected) << v.key;
    }
}

// The variable-length key vectors: prefixes of one key, all enciphering FEDCBA9876543210.
TEST(BlowfishTest, PublishedVariableKeyVectors)
{
    const QByteArray key = hex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
    const char* cipher[] = {"F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05",
                            "B39E44481BDB1E6E", "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82",
                            "15750E7A4F4EC577", "122BA70B3AB64AE0", "3A833C9AFFC537F6", "9409DA87A90F6BF2",
                            "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F", "93142887EE3BE15C",
                            "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
                            "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080"};
    for (int length = 1; length <= 24; ++length) {
        // Length 1 uses the key F0 alone and length 24 the whole key, so the list also covers key
        // lengths that are not a multiple of 4.
        Blowfish b = keyed(key.left(length));
        QByteArray data = hex("FEDCBA9876543210");
        b.Encrypt(data);
        EXPECT_EQ(b.BlockToHex(data, 0), QString::fromLatin1(cipher[length - 1])) << length;
    }
}

TEST(BlowfishTest, KeyIsUsedCyclicallyOver72Bytes)
{
    const QByteArray value("A value to encipher");
    auto cipherOf = [&](const QByteArray& key) {
        QByteArray data = value;
        keyed(key).Encrypt(data);
        return data;
    };
    // The key is mixed into 18 subkeys of 4 bytes, which takes 72 bytes; later bytes have no place
    // to go. A shorter key repeats, so "abcd" equals itself written 18 times.
    const QByteArray long72 = QByteArray("0123456789").repeated(8).left(72);
    EXPECT_EQ(cipherOf(long72 + "tail that is ignored"), cipherOf(long72));
    EXPECT_EQ(cipherOf("abcd"), cipherOf(QByteArray("abcd").repeated(18)));
    EXPECT_NE(cipherOf("abcd"), cipherOf("abce"));

    // A new key replaces the old one completely.
    Blowfish b = keyed("first key");
    // The key schedule overwrites the working tables, so Key() has to start again from the
    // original ones. Mixing the new key into the tables of the first would give a different cipher
    // text.
    b.Key("abcd");
    QByteArray data = value;
    b.Encrypt(data);
    EXPECT_EQ(data, cipherOf("abcd"));
}

TEST(BlowfishTest, EmptyKeyIsRefused)
{
    Blowfish b;
    // Key bytes are taken cyclically, and a key of length zero leaves nothing to cycle through.
    EXPECT_EQ(errorOf([&] { b.Key(QByteArray()); }), QStringLiteral("Blowfish requires a key of at least one byte."));
}

TEST(BlowfishTest, PadRule)
{
    Blowfish b = keyed("pad key");

    QByteArray one("x");
    b.Encrypt(one);
    EXPECT_EQ(one.size(), 8);
    b.Decrypt(one);
    EXPECT_EQ(one, QByteArray("x"));

    // A value that already fills its blocks gets no pad, unlike PKCS#7, which would add a whole
    // block. Decrypt therefore has just the last byte to judge by: '8' is 0x38, outside 1 to 7, so
    // nothing is removed.
    QByteArray eight("12345678");
    b.Encrypt(eight);
    EXPECT_EQ(eight.size(), 8);
    b.Decrypt(eight);
    EXPECT_EQ(eight, QByteArray("12345678"));

    // A full block whose last byte looks like a pad length loses that many bytes.
    QByteArray looksPadded = QByteArray("abcdefg") + char(3);
    b.Encrypt(looksPadded);
    b.Decrypt(looksPadded);
    EXPECT_EQ(looksPadded, QByteArray("abcde"));

    for (int length = 0; length <= 17; ++length) {
        QByteArray data(length, 'v');
        b.Encrypt(data);
        // Rounds up to whole blocks: 0 stays 0, 1 and 8 give 8, 9 gives 16 and 17 gives 24. The
        // filler 'v' (0x76) can't be taken for a pad length.
        EXPECT_EQ(data.size(), (length + 7) / 8 * 8) << length;
        b.Decrypt(data);
        EXPECT_EQ(data, QByteArray(length, 'v')) << length;
    }
}

TEST(BlowfishTest, PadBytesHoldThePadLength)
{
    // Enciphering "x" + seven 7s gives the same block as enciphering "x" alone.
    Blowfish b = keyed("pad key");
    QByteArray one("x");
    // These 8 bytes fill a block, so Encrypt adds nothing to them and the comparison exposes the
    // pad it added to "x".
    QByteArray explicitPad = QByteArray("x") + QByteArray(7, char(7));
    b.Encrypt(one);
    b.Encrypt(explicitPad);
    EXPECT_EQ(one, explicitPad);
}

TEST(BlowfishTest, EmptyValuesInEveryMode)
{
    for (qint32 mode : {0, 1, 2}) {
        // RandomIV stays off here; with it on, Decrypt refuses empty input because the IV itself
        // is absent.
        Blowfish b = keyed("k", mode);
        QByteArray data;
        b.Encrypt(data);
        EXPECT_TRUE(data.isEmpty()) << mode;
        b.Decrypt(data);
        EXPECT_TRUE(data.isEmpty()) << mode;
        EXPECT_TRUE(b.DecryptFromBase64(QString()).isEmpty()) << mode;
    }
}

TEST(BlowfishTest, Base64FormRoundTripsInLinesOfAtMost76)
{
    const QByteArray secret = QStringLiteral("Ünïcode answer, long enough to need several lines of Base64 text, "
                                             "because the stored form breaks at 76 characters.")
                                  .toUtf8();
    QByteArray data = secret;
    // A line of 76 Base64 characters holds 57 bytes, which is not a multiple of 8. Cipher blocks
    // therefore straddle line breaks, and a reader has to join the lines before deciphering.
    const QString text = keyed(Blowfish::ConfiguredKey().toUtf8()).EncryptToBase64(data, 76);
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_GT(lines.size(), 1);
    for (const QString& line : lines) {
        EXPECT_LE(line.size(), 76);
        // An empty last element would mean that the text ends in a line break.
        EXPECT_FALSE(line.isEmpty());
    }
    EXPECT_EQ(lines.first().size(), 76);

    // Mode 0 is deterministic, so every writer and reader of a stored value agrees.
    QByteArray again = secret;
    EXPECT_EQ(keyed(Blowfish::ConfiguredKey().toUtf8()).EncryptToBase64(again, 76), text);

    Blowfish reader = keyed(Blowfish::ConfiguredKey().toUtf8());
    EXPECT_EQ(reader.DecryptFromBase64(text), secret);
    QString crlf = text;
    crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    EXPECT_EQ(reader.DecryptFromBase64(crlf), secret);
    EXPECT_EQ(reader.DecryptFromBase64(QString(text).remove(QLatin1Char('\n'))), secret);
}

TEST(BlowfishTest, StoredDigestIsOneLineOf44Characters)
{
    // 31 bytes are padded to 32 and 32 stay as they are. Base64 turns 32 bytes into 11 groups of 4
    // characters, which is 44 and below the line limit of 76.
    for (int length : {31, 32}) {
        QByteArray digest(length, 'a');
        const QString text = keyed("k").EncryptToBase64(digest, 76);
        EXPECT_EQ(text.size(), 44) << length;
        EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    }
}

TEST(BlowfishTest, ConfiguredKeyDefaultAndOverride)
{
    qunsetenv("MERROWIN_BLOWFISH_KEY");
    const QString builtIn = Blowfish::ConfiguredKey();
    EXPECT_EQ(builtIn.size(), 60);
    // An empty variable counts as unset. The variable is read again on each call and belongs to
    // the whole process, so the test removes it at the end to keep later tests on the built-in
    // key.
    qputenv("MERROWIN_BLOWFISH_KEY", "");
    EXPECT_EQ(Blowfish::ConfiguredKey(), builtIn);
    qputenv("MERROWIN_BLOWFISH_KEY", "another key");
    EXPECT_EQ(Blowfish::ConfiguredKey(), QStringLiteral("another key"));
    qunsetenv("MERROWIN_BLOWFISH_KEY");
}

TEST(BlowfishTest, DecodingErrors)
{
    Blowfish b = keyed("k");
    EXPECT_EQ(errorOf([&] { b.DecryptFromBase64(QStringLiteral("QUJDRE")); }),
              QStringLiteral("The input should be a multiple of 4 characters! The data has been corrupted!"));
    // Decodes to 6 bytes.
    EXPECT_EQ(errorOf([&] { b.DecryptFromBase64(QStringLiteral("QUJDREVG")); }),
              QStringLiteral("The input should be a multiple of 8 bytes. The data has been corrupted!"));
    // Twelve characters with one = stand for 8 bytes, so both length checks pass and the * alone
    // is wrong. QByteArray::fromBase64 skips such characters by default, which would hide the
    // damage.
    EXPECT_EQ(errorOf([&] { b.DecryptFromBase64(QStringLiteral("QUJD*EVGSEk=")); }),
              QStringLiteral("The input is not valid Base64 text. The data has been corrupted!"));

    QByteArray seven(7, 'x');
    EXPECT_EQ(errorOf([&] { b.Decrypt(seven); }),
              QStringLiteral("The input should be a multiple of 8 bytes. The data has been corrupted!"));
    // The length is checked before any block is deciphered, so a refused value keeps its bytes.
    EXPECT_EQ(seven, QByteArray(7, 'x'));

    EXPECT_EQ(errorOf([&] { b.DecryptFromHex(QStringLiteral("0123456789ABCDE")); }),
              QStringLiteral("The input should be a multiple of 16 characters! The data has been corrupted!"));
    // The length of 16 is right, so the lower-case digit is what fails. SetIVHex differs and
    // accepts lower case.
    EXPECT_EQ(errorOf([&] { b.DecryptFromHex(QStringLiteral("0123456789abcdef")); }),
              QStringLiteral("Blowfish HexToByte(value) received a non-hexadecimal character: a"));
}

TEST(BlowfishTest, HexForm)
{
    Blowfish b = keyed("hex key");
    // A break follows a byte when the digits written so far are a multiple of the width, even at
    // the very end. Width 4 breaks after 4 and 8 digits; width 3 breaks after 6, since 2, 4 and 8
    // are not multiples of 3. Width 0 gives no breaks.
    EXPECT_EQ(b.BlockToHex(hex("01AB0CFF"), 4), QStringLiteral("01AB\n0CFF\n"));
    EXPECT_EQ(b.BlockToHex(hex("01AB0CFF"), 0), QStringLiteral("01AB0CFF"));
    EXPECT_EQ(b.BlockToHex(hex("01AB0CFF"), 3), QStringLiteral("01AB0C\nFF"));

    QByteArray data("hexadecimal round trip");
    const QString text = b.EncryptToHex(data, 16);
    // The 22 characters are padded to 24 bytes, giving 48 digits in three lines of 16, the last
    // one also closed by a break. Deciphering has to drop the breaks before its length check, as
    // 51 is not a multiple of 16.
    EXPECT_EQ(text.count(QLatin1Char('\n')), 3);
    EXPECT_EQ(b.DecryptFromHex(text), QByteArray("hexadecimal round trip"));
}

TEST(BlowfishTest, IVHex)
{
    Blowfish b;
    EXPECT_EQ(b.GetIVHex(), QStringLiteral("0000000000000000"));
    b.RandomIV = true;
    b.SetIVHex(QStringLiteral("0123456789abcdef"));
    EXPECT_EQ(b.GetIVHex(), QStringLiteral("0123456789ABCDEF"));
    // Setting an IV switches RandomIV off, so that the next Encrypt uses the given IV and not a
    // random one.
    EXPECT_FALSE(b.RandomIV);

    EXPECT_EQ(errorOf([&] { b.SetIVHex(QStringLiteral("0123")); }),
              QStringLiteral("Blowfish SetIV(value) requires the value to be 16 hexadecimal characters."));
    // A refused value leaves the earlier IV in place.
    EXPECT_EQ(b.GetIVHex(), QStringLiteral("0123456789ABCDEF"));
    EXPECT_EQ(errorOf([&] { b.SetIVHex(QStringLiteral("0123456789ABCDEG")); }),
              QStringLiteral("Blowfish HexToByte(value) received a non-hexadecimal character: G"));

    b.ResetIV();
    EXPECT_EQ(b.GetIVHex(), QStringLiteral("0000000000000000"));
}

TEST(BlowfishTest, AnIVOfAnotherSizeIsRefusedBeforeUse)
{
    for (qint32 mode : {1, 2}) {
        for (const QByteArray& iv : {QByteArray("abc"), QByteArray(), QByteArray(9, 'x')}) {
            Blowfish b = keyed("iv key", mode);
            // IV is a plain field that takes any size, so the size can be checked no earlier than
            // in Encrypt and Decrypt. That check has to come before padding, or "short" would come
            // back as 8 bytes.
            b.IV = iv;
            QByteArray data("short");
            EXPECT_EQ(errorOf([&] { b.Encrypt(data); }), QStringLiteral("Blowfish requires an IV of 8 bytes."))
                << mode << ' ' << iv.size();
            EXPECT_EQ(data, QByteArray("short")); // not padded either
            // A whole number of blocks passes the length check, which leaves the IV as the sole
            // reason to fail.
            QByteArray cipher("sixteen bytes!!!");
            EXPECT_EQ(errorOf([&] { b.Decrypt(cipher); }), QStringLiteral("Blowfish requires an IV of 8 bytes."));
            EXPECT_EQ(cipher, QByteArray("sixteen bytes!!!"));
            // Setting the IV as text gives it its 8 bytes again.
            b.SetIVHex(QStringLiteral("0001020304050607"));
            EXPECT_EQ(b.IV, hex("0001020304050607"));
        }
    }
}

TEST(BlowfishTest, ChainedModesContinueAcrossCalls)
{
    const QByteArray value = hex("00112233445566778899AABBCCDDEEFF");
    for (qint32 mode : {1, 2}) {
        Blowfish whole = keyed("chain key", mode);
        QByteArray all = value;
        whole.Encrypt(all);

        Blowfish parts = keyed("chain key", mode);
        // The cut falls on a block boundary. A cut elsewhere would pad the first part in
        // mid-stream, and the joined result would no longer equal the single call.
        QByteArray first = value.left(8), second = value.mid(8);
        parts.Encrypt(first);
        parts.Encrypt(second);
        EXPECT_EQ(first + second, all) << mode;

        // Differs from ECB, and the first block depends on the IV.
        QByteArray ecb = value;
        keyed("chain key", 0).Encrypt(ecb);
        EXPECT_NE(all, ecb) << mode;

        parts.ResetIV();
        QByteArray fromZeros = value;
        parts.Encrypt(fromZeros);
        EXPECT_EQ(fromZeros, all) << mode;

        // A new object starts from the zero IV again, whereas whole has moved past it while
        // enciphering.
        Blowfish reader = keyed("chain key", mode);
        reader.Decrypt(all);
        EXPECT_EQ(all, value) << mode;
    }
}

TEST(BlowfishTest, CbcMatchesItsDefinition)
{
    // Block 2 of CBC is E(plain2 XOR cipher1), with ECB under the same key.
    const QByteArray value = hex("0123456789ABCDEFFEDCBA9876543210");
    Blowfish cbc = keyed("definition", 1);
    cbc.SetIVHex(QStringLiteral("1111111111111111"));
    QByteArray data = value;
    cbc.Encrypt(data);

    Blowfish ecb = keyed("definition", 0);
    QByteArray block1 = value.left(8);
    for (int i = 0; i < 8; ++i)
        block1[i] = char(block1[i] ^ 0x11);
    // This must run before block2 is combined: it turns block1 into cipher text in place, and CBC
    // chains on the cipher text, not on the plain text.
    ecb.Encrypt(block1);
    QByteArray block2 = value.mid(8);
    for (int i = 0; i < 8; ++i)
        block2[i] = char(block2[i] ^ block1[i]);
    ecb.Encrypt(block2);
    EXPECT_EQ(data, block1 + block2);
    // The IV ends as the last cipher block, which is what lets the next call continue the chain.
    EXPECT_EQ(cbc.IV, block2);
}

TEST(BlowfishTest, UnknownMode)
{
    Blowfish b = keyed("mode key", 3);
    QByteArray data("abc");
    EXPECT_EQ(errorOf([&] { b.Encrypt(data); }), QStringLiteral("Blowfish set to unknown mode!"));
    EXPECT_EQ(data, QByteArray("abc"));

    // Deciphering with mode 3 works as mode 2.
    Blowfish cfb = keyed("mode key", 2);
    // 16 bytes need no pad, and both objects start from the zero IV, so the mode number is the one
    // difference between writer and reader.
    QByteArray cipher("sixteen byte val");
    cfb.Encrypt(cipher);
    b.Decrypt(cipher);
    EXPECT_EQ(cipher, QByteArray("sixteen byte val"));
}

TEST(BlowfishTest, RandomIVTravelsWithTheCipher)
{
    for (qint32 mode : {1, 2}) {
        Blowfish writer = keyed("random key", mode);
        writer.RandomIV = true;
        QByteArray first("same value"), second("same value");
        writer.Encrypt(first);
        writer.Encrypt(second);
        // The 10 bytes are padded to 16, and the 8-byte IV is added after the cipher text.
        EXPECT_EQ(first.size(), 16 + 8) << mode;
        EXPECT_NE(first, second) << mode;

        Blowfish reader = keyed("random key", mode);
        // The reader needs the flag as well: it makes Decrypt take the IV from the data instead of
        // its own field. Without it the 24 bytes would still pass the length check, with the IV
        // deciphered as a third block.
        reader.RandomIV = true;
        reader.Decrypt(first);
        reader.Decrypt(second);
        EXPECT_EQ(first, QByteArray("same value")) << mode;
        EXPECT_EQ(second, QByteArray("same value")) << mode;

        QByteArray empty;
        EXPECT_EQ(errorOf([&] { reader.Decrypt(empty); }),
                  QStringLiteral("The input is too short to hold its IV. The data has been corrupted!"));
    }

    // Random IVs differ from one enciphering to the next.
    Blowfish b = keyed("random key", 1);
    b.RandomIV = true;
    QSet<QByteArray> ivs;
    for (int i = 0; i < 50; ++i) {
        QByteArray data("v");
        b.Encrypt(data);
        // The last 8 bytes are the IV. Among 50 random 64-bit values a repeat is so unlikely that
        // a smaller set points to a faulty random source.
        ivs.insert(data.right(8));
    }
    EXPECT_EQ(ivs.size(), 50);

    // In mode 0 the random IV adds nothing.
    Blowfish ecb = keyed("random key", 0);
    ecb.RandomIV = true;
    QByteArray data("v");
    ecb.Encrypt(data);
    EXPECT_EQ(data.size(), 8);
}
