/*
 * Carries out the conversions, operators and truth tests of script values at run time. Binary and
 * Unary pick the rule from the kinds their operands hold: Binary hands numbers to arithmetic,
 * comparisons to compare and joined text to TextOf, while Convert fits a value to a declared type,
 * using Truth, TextOf and toInteger. Empty takes the part of whatever it meets: 0 beside a number,
 * no text beside a text, False beside a Boolean, Nil beside an object. The functions keep no state
 * between calls; what cannot be done leaves as a RuntimeError with the line that the caller passed
 * in.
 */
#include "platform/script/ScriptValue.h"

#include "platform/script/ScriptCode.h"
#include "platform/script/ScriptErrors.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace Scripting {

namespace {

// Being noreturn, it may stand last in a switch case or a function with a result: nothing falls
// through after it and no return is needed.
[[noreturn]] void mismatch(int line, const QString& detail = QString())
{
    throw RuntimeError(line, RuntimeTypeMismatch, detail);
}

const char* kindName(Kind k)
{
    switch (k) {
    case Kind::Empty:
        return "Empty";
    case Kind::Boolean:
        return "Boolean";
    case Kind::Integer:
        return "Integer";
    case Kind::Double:
        return "Double";
    case Kind::String:
        return "String";
    case Kind::Object:
        return "Object";
    }
    return "";
}

QString between(Kind a, Kind b)
{
    return QStringLiteral("%1 and %2").arg(QLatin1String(kindName(a)), QLatin1String(kindName(b)));
}

// Drops the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2. The range is tested before the
// cast because casting a NaN, an infinity or a number out of range is undefined in C++. The lower
// bound itself, -2^63, still fits.
qint64 toInteger(double d, int line)
{
    const double t = std::trunc(d);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(t) || t >= 9223372036854775808.0 || t < -9223372036854775808.0)
        throw RuntimeError(line, Overflow);
    return qint64(t);
}

// A text that is a number as a whole (blanks around it allowed).
bool wholeNumber(const QString& text, Value& out)
{
    // The integer reading comes first so that long numbers keep all their digits; a Double is
    // exact only up to 2^53. Texts such as "1.5" or "1e3", and whole numbers too big for 64 bits,
    // go to the second reading, which uses the C locale so that the user's settings don't change
    // the decimal point. On failure `out` is left as it was.
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 i = t.toLongLong(&ok);
    if (ok) {
        out = Value::integer(i);
        return true;
    }
    const double d = QLocale::c().toDouble(t, &ok);
    if (ok) {
        out = Value::real(d);
        return true;
    }
    return false;
}

Value checkedText(QString s, int line)
{
    if (s.size() > MaxTextLength)
        throw RuntimeError(line, OutOfMemory, QStringLiteral("text too long"));
    return Value::text(s);
}

// Expects operands that are numbers or Empty, which Binary has checked. For +, - and *, two
// Integers (Empty counting as one) stay Integer and raise Overflow instead of wrapping; as soon as
// one side is a Double the result is a Double, so 2 + 0.5 gives 2.5.
Value arithmetic(Op op, const Value& a, const Value& b, int line)
{
    const bool ints =
        (a.kind == Kind::Integer || a.kind == Kind::Empty) && (b.kind == Kind::Integer || b.kind == Kind::Empty);
    // A Double leaves 0 here, so x and y may be used only under `ints` or after the operand's kind
    // was tested.
    const qint64 x = a.kind == Kind::Integer ? a.i : 0;
    const qint64 y = b.kind == Kind::Integer ? b.i : 0;
    qint64 r = 0;
    switch (op) {
    case Op::Add:
        if (ints) {
            if (__builtin_add_overflow(x, y, &r))
                throw RuntimeError(line, Overflow);
            return Value::integer(r);
        }
        return Value::real(a.number() + b.number());
    case Op::Sub:
        if (ints) {
            if (__builtin_sub_overflow(x, y, &r))
                throw RuntimeError(line, Overflow);
            return Value::integer(r);
        }
        return Value::real(a.number() - b.number());
    case Op::Mul:
        if (ints) {
            if (__builtin_mul_overflow(x, y, &r))
                throw RuntimeError(line, Overflow);
            return Value::integer(r);
        }
        return Value::real(a.number() * b.number());
    // Gives a Double even for two Integers: 6 / 3 is 2.0. An Empty divisor counts as zero and
    // raises the error too.
    case Op::Div:
        if (b.number() == 0.0)
            throw RuntimeError(line, DivisionByZero);
        return Value::real(a.number() / b.number());
    case Op::IntDiv:
    case Op::Mod: {
        // Doubles lose their fraction before the division, not after it: 7.9 and 2 divide as 7 and
        // 2, giving 3 with remainder 1. The zero test must therefore follow the truncation, since
        // a divisor of 0.5 has become 0 by then. A remainder takes the sign of the left side, so
        // -7 Mod 3 is -1.
        const qint64 p = a.kind == Kind::Double ? toInteger(a.d, line) : x;
        const qint64 q = b.kind == Kind::Double ? toInteger(b.d, line) : y;
        if (q == 0)
            throw RuntimeError(line, DivisionByZero);
        // The quotient would be 2^63, one more than fits, and C++ leaves both / and % undefined
        // for this pair. The remainder is plainly 0, so only the division raises Overflow.
        if (p == std::numeric_limits<qint64>::min() && q == -1) {
            if (op == Op::Mod)
                return Value::integer(0);
            throw RuntimeError(line, Overflow);
        }
        return Value::integer(op == Op::IntDiv ? p / q : p % q);
    }
    // A Double even for two Integers, so 2 to the power of 3 is 8.0.
    case Op::Pow:
        return Value::real(std::pow(a.number(), b.number()));
    default:
        break;
    }
    return Value();
}

bool numericOrEmpty(const Value& v)
{
    return v.isNumber() || v.kind == Kind::Empty;
}

// -1, 0 or 1; a comparison that cannot be made raises a type mismatch.
int compare(const Value& a, const Value& b, bool equalityOnly, int line)
{
    // The kinds are tried in the order text, object, Boolean, number, and each of the first three
    // accepts only its own kind or Empty on the other side. The text "5" and the number 5 thus
    // raise a mismatch instead of being unequal.
    if (a.kind == Kind::String || b.kind == Kind::String) {
        if ((a.kind != Kind::String && a.kind != Kind::Empty) || (b.kind != Kind::String && b.kind != Kind::Empty))
            mismatch(line, between(a.kind, b.kind));
        // An Empty operand has an empty `s`, so it equals "" and sorts before other texts.
        return a.s.compare(b.s, Qt::CaseInsensitive) < 0 ? -1 : a.s.compare(b.s, Qt::CaseInsensitive) > 0 ? 1 : 0;
    }
    // Objects are compared by identity, not by content, and Empty has a null pointer, which makes
    // the test against Nil work. They have no order, so <, >, <= and >= raise a mismatch; the 1
    // returned here means only "different".
    if (a.kind == Kind::Object || b.kind == Kind::Object) {
        if (!equalityOnly || (a.kind != Kind::Object && a.kind != Kind::Empty) ||
            (b.kind != Kind::Object && b.kind != Kind::Empty))
            mismatch(line, between(a.kind, b.kind));
        return a.o == b.o ? 0 : 1;
    }
    if (a.kind == Kind::Boolean || b.kind == Kind::Boolean) {
        if ((a.kind != Kind::Boolean && a.kind != Kind::Empty) || (b.kind != Kind::Boolean && b.kind != Kind::Empty))
            mismatch(line, between(a.kind, b.kind));
        // Empty counts as False, and False sorts below True.
        const int x = a.kind == Kind::Boolean && a.b;
        const int y = b.kind == Kind::Boolean && b.b;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Two Integers are compared as they are, because as Doubles neighbours beyond 2^53 can fall
    // together: 9007199254740993 would equal 9007199254740992.
    if (a.kind == Kind::Integer && b.kind == Kind::Integer)
        return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
    const double x = a.number();
    const double y = b.number();
    return x < y ? -1 : x > y ? 1 : 0;
}

} // namespace

QString NumberText(double v)
{
    // Negative zero also equals 0.0, so it reads "0" without a sign.
    if (v == 0.0)
        return QStringLiteral("0");
    // The finite and size tests come before the cast to qint64, which could not hold such values.
    // From 1e15 on the general format takes over and writes "1e+15". Its 15 digits also hide
    // rounding noise: 0.1 + 0.2 reads "0.3".
    if (std::isfinite(v) && std::trunc(v) == v && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

QString TextOf(const Value& v, int line)
{
    switch (v.kind) {
    case Kind::Empty:
        return QString();
    case Kind::Boolean:
        return v.b ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Integer:
        return QString::number(v.i);
    case Kind::Double:
        return NumberText(v.d);
    case Kind::String:
        return v.s;
    case Kind::Object:
        break;
    }
    mismatch(line, QStringLiteral("an object is no text"));
}

// Moves `p` over the part that belongs to the number and converts just that slice, so "  12.5kg"
// gives 12.5. Unlike Convert it raises no error for text that is no number.
double LeadingNumber(QStringView text)
{
    qsizetype p = 0;
    const qsizetype n = text.size();
    while (p < n && (text[p] == QLatin1Char(' ') || text[p] == QLatin1Char('\t')))
        ++p;
    if (p + 1 < n && text[p] == QLatin1Char('&') &&
        (text[p + 1] == QLatin1Char('h') || text[p + 1] == QLatin1Char('H'))) {
        // Takes at most 16 digits, as many as 64 bits hold, and ignores what follows. Characters
        // beyond ASCII are swapped for 0, which is no hexadecimal digit, because isxdigit is
        // defined only for values of an unsigned char and EOF.
        qsizetype e = p + 2;
        while (e < n && e - p - 2 < 16 && isxdigit(text[e].unicode() < 128 ? int(text[e].unicode()) : 0))
            ++e;
        bool ok = false;
        const quint64 u = text.mid(p + 2, e - p - 2).toULongLong(&ok, 16);
        // The bits are read as a signed number: "&HFF" gives 255, but sixteen F digits give -1.
        return ok ? double(qint64(u)) : 0.0;
    }
    const qsizetype start = p;
    if (p < n && (text[p] == QLatin1Char('+') || text[p] == QLatin1Char('-')))
        ++p;
    const qsizetype digits = p;
    // isDigit also accepts the digits of other scripts, so the limit of 128 keeps this to 0 to 9.
    while (p < n && text[p].isDigit() && text[p].unicode() < 128)
        ++p;
    if (p < n && text[p] == QLatin1Char('.')) {
        ++p;
        while (p < n && text[p].isDigit() && text[p].unicode() < 128)
            ++p;
    }
    // Without a digit there is no number: `p` has not moved past the sign, or has passed only a
    // lone point. ".5" gets through because `p` is then two places on.
    if (p == digits || (p == digits + 1 && text[digits] == QLatin1Char('.')))
        return 0.0;
    // An exponent counts only when digits follow it.
    if (p < n && (text[p] == QLatin1Char('e') || text[p] == QLatin1Char('E'))) {
        // `e` looks ahead while `p` stays before the exponent, and `p` follows only once a digit
        // is found. "2e3x" gives 2000, while "2e+" gives 2.
        qsizetype e = p + 1;
        if (e < n && (text[e] == QLatin1Char('+') || text[e] == QLatin1Char('-')))
            ++e;
        if (e < n && text[e].isDigit() && text[e].unicode() < 128) {
            while (e < n && text[e].isDigit() && text[e].unicode() < 128)
                ++e;
            p = e;
        }
    }
    bool ok = false;
    const double d = QLocale::c().toDouble(text.mid(start, p - start), &ok);
    return ok ? d : 0.0;
}

Value DefaultOf(const Type& type)
{
    switch (type.base) {
    case Base::Boolean:
        return Value::boolean(false);
    case Base::Integer:
        return Value::integer(0);
    case Base::Double:
        return Value::real(0.0);
    case Base::String:
        return Value::text(QString());
    default:
        return Value();
    }
}

// The target type selects the rule, and a value already of that kind comes back unchanged. Variant
// accepts whatever it is given.
Value Convert(const Value& v, const Type& type, int line)
{
    switch (type.base) {
    case Base::Variant:
    case Base::Void:
    case Base::Nil:
        return v;
    case Base::Boolean:
        if (v.kind == Kind::Boolean)
            return v;
        // Truth decides, so a number other than 0 becomes True, but of texts only "True" and
        // "False" are accepted.
        return Value::boolean(Truth(v, line));
    case Base::Integer:
        switch (v.kind) {
        case Kind::Integer:
            return v;
        case Kind::Double:
            return Value::integer(toInteger(v.d, line));
        case Kind::Empty:
            return Value::integer(0);
        // The text must be a number from end to end, unlike in LeadingNumber: " 12 " gives 12 and
        // "2.9" gives 2, but "12kg" raises a mismatch.
        case Kind::String: {
            Value n;
            if (!wholeNumber(v.s, n))
                mismatch(line, QStringLiteral("a text that is no number"));
            return n.kind == Kind::Integer ? n : Value::integer(toInteger(n.d, line));
        }
        // Booleans and objects end here: True does not turn into a number.
        default:
            mismatch(line, between(v.kind, Kind::Integer));
        }
    case Base::Double:
        switch (v.kind) {
        case Kind::Double:
            return v;
        case Kind::Integer:
            return Value::real(double(v.i));
        case Kind::Empty:
            return Value::real(0.0);
        case Kind::String: {
            Value n;
            if (!wholeNumber(v.s, n))
                mismatch(line, QStringLiteral("a text that is no number"));
            return Value::real(n.number());
        }
        default:
            mismatch(line, between(v.kind, Kind::Double));
        }
    case Base::String:
        if (v.kind == Kind::String)
            return v;
        return Value::text(TextOf(v, line));
    case Base::Object:
        // Empty is Nil and fits a variable of whatever class. An object must have exactly the
        // class of the type, compared by pointer, so an equal class name is not enough.
        if (v.kind == Kind::Empty)
            return v;
        if (v.kind == Kind::Object && v.o->cls == type.cls)
            return v;
        mismatch(line, QStringLiteral("not an object of class %1").arg(type.cls ? type.cls->name : QString()));
    }
    return v;
}

bool Truth(const Value& v, int line)
{
    switch (v.kind) {
    case Kind::Empty:
        return false;
    case Kind::Boolean:
        return v.b;
    case Kind::Integer:
        return v.i != 0;
    case Kind::Double:
        return v.d != 0.0;
    // Only the two words count, in either letter case; another text, even "1", leaves the switch
    // and raises a mismatch, as an object does.
    case Kind::String:
        if (v.s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (v.s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        break;
    case Kind::Object:
        break;
    }
    mismatch(line, QStringLiteral("no Boolean value"));
}

Value Unary(Op op, const Value& v, int line)
{
    switch (op) {
    // A logical Not for Boolean and Empty, so Not of Empty is True; for an Integer it flips the
    // bits, so Not 5 is -6. A Double is refused.
    case Op::Not:
        if (v.kind == Kind::Boolean || v.kind == Kind::Empty)
            return Value::boolean(!(v.kind == Kind::Boolean && v.b));
        if (v.kind == Kind::Integer)
            return Value::integer(~v.i);
        mismatch(line, QStringLiteral("Not of %1").arg(QLatin1String(kindName(v.kind))));
    case Op::Neg:
        if (v.kind == Kind::Integer) {
            // The lowest Integer has no positive counterpart in 64 bits.
            if (v.i == std::numeric_limits<qint64>::min())
                throw RuntimeError(line, Overflow);
            return Value::integer(-v.i);
        }
        if (v.kind == Kind::Double)
            return Value::real(-v.d);
        if (v.kind == Kind::Empty)
            return Value::integer(0);
        mismatch(line, QStringLiteral("- of %1").arg(QLatin1String(kindName(v.kind))));
    case Op::Plus:
        if (numericOrEmpty(v))
            return v.kind == Kind::Empty ? Value::integer(0) : v;
        mismatch(line, QStringLiteral("+ of %1").arg(QLatin1String(kindName(v.kind))));
    default:
        break;
    }
    return v;
}

Value Binary(Op op, const Value& a, const Value& b, int line)
{
    switch (op) {
    case Op::Add:
        // + joins only when at least one side is a text and the other is a text or Empty. "5" + 1
        // therefore drops to the number check below and raises a mismatch, and two Empty values
        // add up to 0.
        if ((a.kind == Kind::String || b.kind == Kind::String) && (a.kind == Kind::String || a.kind == Kind::Empty) &&
            (b.kind == Kind::String || b.kind == Kind::Empty)) {
            // Measured before joining, so that a text over the limit is never built.
            if (a.s.size() + b.s.size() > MaxTextLength)
                throw RuntimeError(line, OutOfMemory, QStringLiteral("text too long"));
            return Value::text(a.s + b.s);
        }
        [[fallthrough]];
    case Op::Sub:
    case Op::Mul:
    case Op::Div:
    case Op::IntDiv:
    case Op::Mod:
    case Op::Pow:
        if (!numericOrEmpty(a) || !numericOrEmpty(b))
            mismatch(line, between(a.kind, b.kind));
        return arithmetic(op, a, b, line);
    // Unlike +, this turns both sides into text first: 1 & True gives "1True". An object on either
    // side raises a mismatch in TextOf.
    case Op::Concat: {
        const QString x = TextOf(a, line);
        const QString y = TextOf(b, line);
        if (x.size() + y.size() > MaxTextLength)
            throw RuntimeError(line, OutOfMemory, QStringLiteral("text too long"));
        return checkedText(x + y, line);
    }
    // Only = and <> pass true for equalityOnly, which is what lets them take objects.
    case Op::Eq:
        return Value::boolean(compare(a, b, true, line) == 0);
    case Op::Ne:
        return Value::boolean(compare(a, b, true, line) != 0);
    case Op::Lt:
        return Value::boolean(compare(a, b, false, line) < 0);
    case Op::Gt:
        return Value::boolean(compare(a, b, false, line) > 0);
    case Op::Le:
        return Value::boolean(compare(a, b, false, line) <= 0);
    case Op::Ge:
        return Value::boolean(compare(a, b, false, line) >= 0);
    case Op::And:
    case Op::Or:
    case Op::Xor: {
        // Both sides are finished values by now, so nothing is skipped when the left one settles
        // the result. Two Empty values also match the Integer test below; because this one comes
        // first, they give a Boolean.
        const bool bools =
            (a.kind == Kind::Boolean || a.kind == Kind::Empty) && (b.kind == Kind::Boolean || b.kind == Kind::Empty);
        if (bools) {
            const bool x = a.kind == Kind::Boolean && a.b;
            const bool y = b.kind == Kind::Boolean && b.b;
            return Value::boolean(op == Op::And ? x && y : op == Op::Or ? x || y : x != y);
        }
        // Integers are combined bit by bit: 6 And 3 is 2, 6 Or 3 is 7, 6 Xor 3 is 5. A Boolean
        // with an Integer, or a Double on either side, raises a mismatch.
        if ((a.kind == Kind::Integer || a.kind == Kind::Empty) && (b.kind == Kind::Integer || b.kind == Kind::Empty)) {
            const qint64 x = a.kind == Kind::Integer ? a.i : 0;
            const qint64 y = b.kind == Kind::Integer ? b.i : 0;
            return Value::integer(op == Op::And ? x & y : op == Op::Or ? x | y : x ^ y);
        }
        mismatch(line, between(a.kind, b.kind));
    }
    default:
        break;
    }
    return Value();
}

} // namespace Scripting
