/*
 * Implements the built-in functions of the script language and the table that names them. A caller
 * looks a lower-case key up with Find, chooses the form with the right number of parameters and
 * calls its function with arguments already converted to the types in that row. The functions
 * therefore read the matching field of each Value (s, i or d) without testing its kind, except
 * absolute, whose row lets an Integer through unconverted. Positions and counts out of range are
 * mostly cut to the text, while values that have no result raise a RuntimeError with the line of
 * the call. Format is also open to other code and takes plain values.
 */
#include "platform/script/ScriptBuiltins.h"

#include "platform/script/ScriptErrors.h"

#include <QHash>
#include <cmath>

namespace Scripting::Builtins {

namespace {

const Type S = Type::of(Base::String);
const Type I = Type::of(Base::Integer);
const Type D = Type::of(Base::Double);
const Type V = Type::of(Base::Variant);

// Lengths and positions beyond a text's size are cut to it.
qsizetype clamp(qint64 n, qsizetype max)
{
    return n < 0 ? 0 : n > max ? max : qsizetype(n);
}

// The index of a position counted from 1, cut to the text: 0 for any position before the first.
qsizetype index(qint64 position, qsizetype size)
{
    // In a text of 5 units, position 1 gives 0, position 4 gives 3, and position 9 gives 8 cut to
    // 5, the end of the text.
    return position < 1 ? 0 : clamp(position - 1, size);
}

Value text(QString s, int line)
{
    // Format's result comes through here after it is built; replace works its length out
    // beforehand instead.
    if (s.size() > MaxTextLength)
        throw RuntimeError(line, OutOfMemory, QStringLiteral("text too long"));
    return Value::text(s);
}

Value len(const std::vector<Value>& a, int)
{
    // Counts UTF-16 units, so a character above 0xFFFF counts as two.
    return Value::integer(a[0].s.size());
}

Value left(const std::vector<Value>& a, int)
{
    // The clamp matters for negative counts: QString::left would return the whole text for them,
    // while here they give an empty one.
    return Value::text(a[0].s.left(clamp(a[1].i, a[0].s.size())));
}

Value right(const std::vector<Value>& a, int)
{
    return Value::text(a[0].s.right(clamp(a[1].i, a[0].s.size())));
}

Value mid(const std::vector<Value>& a, int)
{
    const QString& s = a[0].s;
    const qsizetype from = index(a[1].i, s.size());
    // from is at most s.size(), so the rest is never negative. For "hello", position 4 and length
    // 10: from is 3, the length is cut to 2, and the result is "lo".
    const qsizetype length = a.size() > 2 ? clamp(a[2].i, s.size() - from) : s.size() - from;
    return Value::text(s.mid(from, length));
}

Value inStrFrom(qint64 start, const QString& s, const QString& find)
{
    const qsizetype from = index(start, s.size());
    // An empty text is found where the search starts, cut to just past the end: start 9 in a text
    // of 5 units gives 6.
    if (find.isEmpty())
        return Value::integer(start < 1 ? 1 : from + 1);
    // indexOf counts from 0 and gives -1 for no match, so adding 1 yields a position from 1, or 0
    // for not found.
    return Value::integer(s.indexOf(find, from, Qt::CaseInsensitive) + 1);
}

Value inStr2(const std::vector<Value>& a, int)
{
    return inStrFrom(1, a[0].s, a[1].s);
}

Value inStr3(const std::vector<Value>& a, int)
{
    return inStrFrom(a[0].i, a[1].s, a[2].s);
}

Value trim(const std::vector<Value>& a, int)
{
    return Value::text(a[0].s.trimmed());
}

Value lTrim(const std::vector<Value>& a, int)
{
    const QString& s = a[0].s;
    qsizetype i = 0;
    // The bound is tested before the character is read; a text of spaces alone ends with i at its
    // size and gives an empty text.
    while (i < s.size() && s[i].isSpace())
        ++i;
    return Value::text(s.mid(i));
}

Value rTrim(const std::vector<Value>& a, int)
{
    const QString& s = a[0].s;
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].isSpace())
        --n;
    return Value::text(s.left(n));
}

Value uCase(const std::vector<Value>& a, int)
{
    return Value::text(a[0].s.toUpper());
}

Value lCase(const std::vector<Value>& a, int)
{
    return Value::text(a[0].s.toLower());
}

Value replace(const std::vector<Value>& a, int line)
{
    // Nothing can be searched for, so the text comes back unchanged.
    if (a[1].s.isEmpty())
        return a[0];
    // The length is checked before replacing, since the result is what would take the memory. A
    // text of 10 units with 2 matches of 1 unit, replaced by 4 units, gives 10 + 2 * 3 = 16.
    const qsizetype found = a[0].s.count(a[1].s, Qt::CaseInsensitive);
    if (found > 0 && a[0].s.size() + found * (a[2].s.size() - a[1].s.size()) > MaxTextLength)
        throw RuntimeError(line, OutOfMemory, QStringLiteral("text too long"));
    // QString::replace changes the text it is called on, so it works on a copy of the argument.
    return Value::text(QString(a[0].s).replace(a[1].s, a[2].s, Qt::CaseInsensitive));
}

QStringList fields(const QString& s, const QString& separator)
{
    // With an empty separator the whole text is one field, where split would cut between the
    // characters. Empty fields count: "a,,b" split at "," has three.
    return separator.isEmpty() ? QStringList{s} : s.split(separator, Qt::KeepEmptyParts, Qt::CaseInsensitive);
}

Value nthField(const std::vector<Value>& a, int)
{
    const QStringList all = fields(a[0].s, a[1].s);
    const qint64 n = a[2].i;
    // A field number outside 1 to the number of fields gives an empty text, not a fault.
    return Value::text(n >= 1 && n <= all.size() ? all.at(qsizetype(n - 1)) : QString());
}

Value countFields(const std::vector<Value>& a, int)
{
    return Value::integer(fields(a[0].s, a[1].s).size());
}

Value chr(const std::vector<Value>& a, int line)
{
    const qint64 code = a[0].i;
    // Surrogate halves are not characters by themselves and 0x10FFFF is the last code point, so
    // neither those halves nor anything beyond that range reaches the conversion.
    if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        throw RuntimeError(line, InvalidArgument, QStringLiteral("Chr(%1)").arg(code));
    const char32_t c = char32_t(code);
    return Value::text(QString::fromUcs4(&c, 1));
}

Value asc(const std::vector<Value>& a, int)
{
    const QString& s = a[0].s;
    if (s.isEmpty())
        return Value::integer(0);
    // Joins a surrogate pair to one code, so that Asc gives back what Chr was given above 0xFFFF.
    // An unpaired half gives its own unit value.
    if (s.size() > 1 && s[0].isHighSurrogate() && s[1].isLowSurrogate())
        return Value::integer(QChar::surrogateToUcs4(s[0], s[1]));
    return Value::integer(s[0].unicode());
}

Value str(const std::vector<Value>& a, int)
{
    return Value::text(NumberText(a[0].d));
}

Value cStr(const std::vector<Value>& a, int line)
{
    return Value::text(TextOf(a[0], line));
}

Value format(const std::vector<Value>& a, int line)
{
    return text(Format(a[0].d, a[1].s), line);
}

Value val(const std::vector<Value>& a, int)
{
    return Value::real(LeadingNumber(a[0].s));
}

Value absolute(const std::vector<Value>& a, int line)
{
    if (a[0].kind == Kind::Integer) {
        // The smallest 64-bit integer has no positive counterpart, so negating it would overflow.
        if (a[0].i == std::numeric_limits<qint64>::min())
            throw RuntimeError(line, Overflow);
        return Value::integer(a[0].i < 0 ? -a[0].i : a[0].i);
    }
    return Value::real(std::fabs(a[0].number()));
}

Value integerPart(const std::vector<Value>& a, int line)
{
    // Rounds down, not towards zero: -2.5 gives -3.
    const double f = std::floor(a[0].d);
    // The test must come before the cast, which is undefined out of range. 2^63 is the first
    // double too large, while -2^63 still fits, hence >= on one side and < on the other. NaN fails
    // isfinite.
    if (!std::isfinite(f) || f >= 9223372036854775808.0 || f < -9223372036854775808.0)
        throw RuntimeError(line, Overflow);
    return Value::integer(qint64(f));
}

double roundTo(double x, qint64 digits)
{
    if (digits <= 0)
        return std::round(x);
    // A double holds about 15 significant decimal digits, so more decimals leave nothing to round.
    if (digits > 15)
        return x;
    // For 2.346 and 2 digits: scale 100, 234.6 rounds to 235, and the result is 2.35. std::round
    // takes halves away from zero.
    const double scale = std::pow(10.0, double(digits));
    return std::round(x * scale) / scale;
}

Value round1(const std::vector<Value>& a, int)
{
    return Value::real(std::round(a[0].d));
}

Value round2(const std::vector<Value>& a, int)
{
    return Value::real(roundTo(a[0].d, a[1].i));
}

Value sqr(const std::vector<Value>& a, int line)
{
    if (a[0].d < 0)
        throw RuntimeError(line, InvalidArgument, QStringLiteral("Sqr of a negative number"));
    return Value::real(std::sqrt(a[0].d));
}

const QHash<QString, std::vector<Builtin>>& table()
{
    // Each row holds the parameter types, the result type, whether the result follows the first
    // argument, and the function. Keys must be lower case, and forms of one name must differ in
    // their number of parameters, since the checker takes the first whose count fits. Built at the
    // first call and unchanged after, so pointers from Find stay valid.
    static const QHash<QString, std::vector<Builtin>> all = {
        {QStringLiteral("len"), {{{S}, I, false, len}}},
        {QStringLiteral("left"), {{{S, I}, S, false, left}}},
        {QStringLiteral("right"), {{{S, I}, S, false, right}}},
        {QStringLiteral("mid"), {{{S, I}, S, false, mid}, {{S, I, I}, S, false, mid}}},
        {QStringLiteral("instr"), {{{S, S}, I, false, inStr2}, {{I, S, S}, I, false, inStr3}}},
        {QStringLiteral("trim"), {{{S}, S, false, trim}}},
        {QStringLiteral("ltrim"), {{{S}, S, false, lTrim}}},
        {QStringLiteral("rtrim"), {{{S}, S, false, rTrim}}},
        {QStringLiteral("ucase"), {{{S}, S, false, uCase}}},
        {QStringLiteral("lcase"), {{{S}, S, false, lCase}}},
        {QStringLiteral("replace"), {{{S, S, S}, S, false, replace}}},
        {QStringLiteral("nthfield"), {{{S, S, I}, S, false, nthField}}},
        {QStringLiteral("countfields"), {{{S, S}, I, false, countFields}}},
        {QStringLiteral("chr"), {{{I}, S, false, chr}}},
        {QStringLiteral("asc"), {{{S}, I, false, asc}}},
        {QStringLiteral("str"), {{{D}, S, false, str}}},
        {QStringLiteral("cstr"), {{{V}, S, false, cStr}}},
        {QStringLiteral("format"), {{{D, S}, S, false, format}}},
        {QStringLiteral("val"), {{{S}, D, false, val}}},
        {QStringLiteral("abs"), {{{D}, D, true, absolute}}},
        {QStringLiteral("int"), {{{D}, I, false, integerPart}}},
        {QStringLiteral("round"), {{{D}, D, false, round1}, {{D, I}, D, false, round2}}},
        {QStringLiteral("sqr"), {{{D}, D, false, sqr}}},
    };
    return all;
}

} // namespace

const std::vector<Builtin>* Find(const QString& key)
{
    const auto it = table().constFind(key);
    return it == table().constEnd() ? nullptr : &*it;
}

QString Format(double number, const QString& pattern)
{
    if (pattern.isEmpty() || !std::isfinite(number))
        return NumberText(number);
    // The core runs from the first placeholder to the last. "$#,##0.00 net" splits into the prefix
    // "$", the core "#,##0.00" and the suffix " net". Without placeholders the whole pattern is
    // the prefix and the rounded number follows it.
    const QString placeholders = QStringLiteral("0#.,");
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i)
        if (placeholders.contains(pattern[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    const bool percent = pattern.contains(QLatin1Char('%'));
    QString prefix = first < 0 ? pattern : pattern.left(first);
    QString suffix = first < 0 ? QString() : pattern.mid(last + 1);
    const QString core = first < 0 ? QString() : pattern.mid(first, last - first + 1);
    if (percent)
        number *= 100.0;
    const qsizetype point = core.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? core : core.left(point);
    const QString fraction = point < 0 ? QString() : core.mid(point + 1);
    // One decimal for each 0 or # after the point, at most 15. Only the 0s force a digit to be
    // shown.
    const int maxDecimals =
        int(qMin<qsizetype>(fraction.count(QLatin1Char('0')) + fraction.count(QLatin1Char('#')), 15));
    const int minDecimals = int(qMin<qsizetype>(fraction.count(QLatin1Char('0')), maxDecimals));
    const int minDigits = int(qMin<qsizetype>(whole.count(QLatin1Char('0')), 40));
    const bool grouped = whole.contains(QLatin1Char(','));

    // Works on the absolute value so that padding and grouping see digits alone; the sign is added
    // at the end.
    QString digits = QString::number(std::fabs(number), 'f', maxDecimals);
    QString intPart = digits;
    QString fracPart;
    if (const qsizetype dot = digits.indexOf(QLatin1Char('.')); dot >= 0) {
        intPart = digits.left(dot);
        fracPart = digits.mid(dot + 1);
    }
    // Drops trailing zeros that only a # allowed: 2.5 with "0.0##" is first "2.500", then "2.5".
    while (fracPart.size() > minDecimals && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    // Without a 0 before the point a lone zero is left out: 0.5 with "#.##" gives ".5". If nothing
    // at all remains, the body becomes "0" below.
    if (intPart == QLatin1String("0") && minDigits == 0 && !core.isEmpty())
        intPart.clear();
    while (intPart.size() < minDigits)
        intPart.prepend(QLatin1Char('0'));
    // Counts from the right: 1234567 gets commas at 4 and then 1, giving "1,234,567". Going
    // leftwards keeps the positions still to come valid.
    if (grouped)
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, QLatin1Char(','));
    QString body = intPart;
    if (!fracPart.isEmpty())
        body += QLatin1Char('.') + fracPart;
    if (body.isEmpty())
        body = QStringLiteral("0");
    // Looks at the digits as written, so -0.004 with "0.00" gives "0.00" without a minus.
    const bool zero = !std::any_of(body.cbegin(), body.cend(),
                                   [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
    if (number < 0 && !zero)
        body.prepend(QLatin1Char('-'));
    return prefix + body + suffix;
}

} // namespace Scripting::Builtins
