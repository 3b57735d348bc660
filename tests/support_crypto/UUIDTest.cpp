/*
 * Checks that UUID text and bytes convert into each other, that text which can't be parsed turns
 * into zeros, that generated values have the right shape, and that a library lacking the needed
 * function raises an error. The library name is state shared by the whole class, so the last test
 * saves it, sets names that must fail and then puts it back.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "QtPrinters.h"
#include "platform/Errors.h"
#include "support/UUID.h"

namespace {

const QString kZeroText = QStringLiteral("00000000-0000-0000-0000-000000000000");

} // namespace

TEST(UUIDTest, TextFormAndBack)
{
    const UUID ab = UUID::Operator_Convert(QStringLiteral("abababab-abab-abab-abab-abababababab"));
    UUID::uuidBytes allAB;
    std::fill(std::begin(allAB.data), std::end(allAB.data), quint8(0xAB));
    // Sixteen equal bytes say nothing about byte order; the value with a single leading 01 covers
    // that.
    EXPECT_EQ(ab.Bytes(), allAB);
    EXPECT_EQ(ab.Operator_Convert().toLower(), QStringLiteral("abababab-abab-abab-abab-abababababab"));

    // The first byte gives the first two digits.
    const UUID one = UUID::Operator_Convert(QStringLiteral("01000000-0000-0000-0000-000000000000"));
    EXPECT_EQ(one.Bytes().data[0], 0x01);
    EXPECT_EQ(QString(one), QStringLiteral("01000000-0000-0000-0000-000000000000"));

    const UUID again = UUID::Operator_Convert(ab.Operator_Convert());
    EXPECT_EQ(again.Bytes(), allAB);
    EXPECT_EQ(again.Operator_Compare(ab), 0);
    // In the first byte 0x01 meets 0xAB. Compared as signed chars, 0xAB would be -85 and the order
    // would flip, so this also pins an unsigned comparison.
    EXPECT_LT(one.Operator_Compare(ab), 0);
    EXPECT_GT(ab.Operator_Compare(one), 0);
}

TEST(UUIDTest, TextThatIsNotAUUIDGivesZeros)
{
    for (const QString& text : {QStringLiteral("abababab-abab-abab-abab-ababababab"),   // 35 characters
                                QStringLiteral("abababab-abab-abab-abab-ababababgbab"), // not hexadecimal
                                QString()}) {
        const UUID value = UUID::Operator_Convert(text);
        EXPECT_EQ(value.Bytes(), UUID::uuidBytes{}) << text.toStdString();
        EXPECT_EQ(value.Operator_Convert(), kZeroText);
    }
}

TEST(UUIDTest, NewValuesDiffer)
{
    const QRegularExpression form(QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-([0-9a-fA-F]{4})-[0-9a-fA-F]{4}-"
                                                 "[0-9a-fA-F]{12}$"));
    const UUID a = UUID::NewUUIDV4(), b = UUID::NewUUIDV4();
    EXPECT_NE(a.Operator_Compare(b), 0);
    for (const QString& text : {a.Operator_Convert(), b.Operator_Convert()}) {
        const auto match = form.match(text);
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        EXPECT_TRUE(match.captured(1).startsWith(QLatin1Char('4'))) << text.toStdString();
    }
    // Text positions 0 to 7 hold eight digits, 8 a hyphen, 9 to 12 four digits and 13 a hyphen, so
    // the version digit stands at 14.
    const QString timeBased = UUID::NewUUIDV1().Operator_Convert();
    EXPECT_EQ(timeBased.size(), 36);
    EXPECT_EQ(timeBased.at(14), QLatin1Char('1'));
}

TEST(UUIDTest, MissingLibraryFunctionRaises)
{
    const QString library = UUID::LibraryName();
    // libm is present but has none of the UUID functions.
    for (const QString& name : {QStringLiteral("libm.so.6"), QStringLiteral("libdoesnotexist.so.9")}) {
        UUID::SetLibraryName(name);
        try {
            UUID::NewUUIDV4();
            ADD_FAILURE() << "no error raised for " << name.toStdString();
        } catch (const FunctionNotFoundException& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("uuid_generate"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(name)) << e.message().toStdString();
        }
    }
    UUID::SetLibraryName(library);
    // A failed load must not be remembered: with the old name back, generating works again after
    // two failures.
    EXPECT_EQ(UUID::NewUUIDV4().Operator_Convert().size(), 36);
}
