#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A strict RFC 4180 reader for the tests: records separated by CR LF, fields by commas, a quoted
// field may hold commas, line ends and doubled quotes. Nothing when the text is not valid CSV
// (a quote inside an unquoted field, text after a closing quote, an unclosed quote, a bare CR
// or LF between records).
inline std::optional<QList<QStringList>> readCsv(const QString& text)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (n == 0)
        return records;
    for (;;) {
        field.clear();
        if (i < n && text.at(i) == QLatin1Char('"')) {
            ++i;
            for (;;) {
                if (i >= n)
                    return std::nullopt; // unclosed
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text.at(i++);
            }
        } else {
            while (i < n && text.at(i) != QLatin1Char(',') && text.at(i) != QLatin1Char('\r') &&
                   text.at(i) != QLatin1Char('\n')) {
                if (text.at(i) == QLatin1Char('"'))
                    return std::nullopt;
                field += text.at(i++);
            }
        }
        record << field;
        if (i >= n) {
            records << record;
            return records;
        }
        if (text.at(i) == QLatin1Char(',')) {
            ++i;
            continue;
        }
        if (text.mid(i, 2) != QLatin1String("\r\n"))
            return std::nullopt;
        i += 2;
        records << record;
        record.clear();
        if (i >= n)
            return records;
    }
}
