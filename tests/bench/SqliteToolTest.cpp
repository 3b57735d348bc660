/*
 * Checks that SQL parameters are replaced by literals that SQLite reads back as the same values,
 * with quotes doubled and question marks inside quotes left alone.
 */
#include "SqliteTool.h"

#include <gtest/gtest.h>

TEST(SqliteToolTest, InlineValuesWritesEachValueAsALiteral)
{
    const struct
    {
        QString sql;
        QVariantList values;
        std::optional<QString> expected;
    } cases[] = {
        {"SELECT ? , ?, ?, ?", {7, 2.5, QVariant(), true}, "SELECT 7 , 2.5, NULL, 1"},
        {"WHERE t LIKE ?", {QStringLiteral("%it's \"café\"%")}, "WHERE t LIKE '%it''s \"café\"%'"},
        // A question mark inside quotes is text, not a parameter.
        {"SELECT '?', \"a?\", ?", {QStringLiteral("?")}, "SELECT '?', \"a?\", '?'"},
        {"SELECT ?", {0.1}, "SELECT 0.10000000000000001"},
        {"SELECT ?, ?", {1}, std::nullopt},
        {"SELECT 1", {1}, std::nullopt},
    };
    // Too few or too many values give no statement at all, and 0.1 is written with 17 significant
    // digits so that the double survives.
    for (const auto& c : cases)
        EXPECT_EQ(SqliteTool::inlineValues(c.sql, c.values), c.expected) << c.sql.toStdString();
}
