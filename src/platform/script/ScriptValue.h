#pragma once

#include <QString>
#include <QStringView>
#include <memory>

// Values and types of the script language, and the operations on values that the interpreter and
// the constant folding of the checker share.
namespace Scripting {

struct Instance;
struct ClassCode;

// What a value holds at run time. Empty is the value of a Variant never set and of an object
// variable that refers to nothing (Nil).
enum class Kind : quint8 { Empty, Boolean, Integer, Double, String, Object };

class Value
{
public:
    Value() : i(0) {}
    static Value boolean(bool v)
    {
        Value r;
        r.kind = Kind::Boolean;
        r.b = v;
        return r;
    }
    static Value integer(qint64 v)
    {
        Value r;
        r.kind = Kind::Integer;
        r.i = v;
        return r;
    }
    static Value real(double v)
    {
        Value r;
        r.kind = Kind::Double;
        r.d = v;
        return r;
    }
    static Value text(const QString& v)
    {
        Value r;
        r.kind = Kind::String;
        r.s = v;
        return r;
    }
    static Value object(std::shared_ptr<Instance> v)
    {
        Value r;
        if (v) {
            r.kind = Kind::Object;
            r.o = std::move(v);
        }
        return r;
    }

    bool isNumber() const { return kind == Kind::Integer || kind == Kind::Double; }
    double number() const { return kind == Kind::Integer ? double(i) : kind == Kind::Double ? d : 0.0; }

    Kind kind = Kind::Empty;
    union {
        bool b;
        qint64 i;
        double d;
    };
    QString s;
    std::shared_ptr<Instance> o;
};

// The static types of the language. Void is the "type" of a Sub; Nil the type of the Nil literal.
enum class Base : quint8 { Void, Boolean, Integer, Double, String, Variant, Object, Nil };

struct Type
{
    Base base = Base::Variant;
    const ClassCode* cls = nullptr; // for Object

    static Type of(Base b) { return Type{b, nullptr}; }
    static Type object(const ClassCode* c) { return Type{Base::Object, c}; }
    bool numeric() const { return base == Base::Integer || base == Base::Double; }
    bool operator==(const Type& o) const { return base == o.base && cls == o.cls; }
    bool operator!=(const Type& o) const { return !(*this == o); }
};

enum class Op : quint8 {
    Add,
    Sub,
    Mul,
    Div,
    IntDiv,
    Mod,
    Pow,
    Concat,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    And,
    Or,
    Xor,
    Not,
    Neg,
    Plus,
};

// The longest text a script may build; longer ones end the run (OutOfMemory).
constexpr qsizetype MaxTextLength = 16 * 1024 * 1024;

// A number as the language writes it: whole numbers as their digits without a decimal point
// (72, -3, 0), others with up to 15 significant digits.
QString NumberText(double v);
// The text of a value where text is wanted (& and conversions): "" for Empty, "True"/"False",
// numbers as NumberText. An object raises a type mismatch at `line`.
QString TextOf(const Value& v, int line);
// The number that the text begins with, after blanks: an optional sign, digits, a decimal point
// and digits, an exponent; "&H" and hexadecimal digits. 0 when it begins with none.
double LeadingNumber(QStringView text);

// The default value of a type: 0, 0.0, "", False, Empty (Variant and objects).
Value DefaultOf(const Type& type);
// A value converted to a type as assignment converts it; a conversion that cannot be made raises
// a run-time error at `line`. A Double becomes an Integer by dropping its fraction.
Value Convert(const Value& v, const Type& type, int line);
// Whether a value counts as true in a condition.
bool Truth(const Value& v, int line);

Value Unary(Op op, const Value& v, int line);
// Binary operators on values, whatever they hold. Text comparisons ignore letter case.
Value Binary(Op op, const Value& a, const Value& b, int line);

} // namespace Scripting
