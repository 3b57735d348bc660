/*
 * Cuts the source into tokens on demand. read() does the scanning: it skips blanks and comments,
 * then returns one token stamped with its line and start, or throws a CompileError. peek() queues
 * tokens read ahead and next() empties that queue before it scans again, so the scan position may
 * be well past the token the caller is at. seek() drops the queue and restarts the scan elsewhere.
 * Line ends are tokens too, and a source that is used up keeps giving End.
 */
#include "platform/script/ScriptLexer.h"

#include "platform/script/ScriptErrors.h"

#include <QHash>
#include <QLocale>

namespace Scripting {

namespace {

const QHash<QString, Kw>& keywords()
{
    // Keys must be lower case, because read() looks names up by their lowered form. "rem" is not
    // listed: read() drops it as a comment before the lookup.
    static const QHash<QString, Kw> table = {
        {QStringLiteral("and"), Kw::And},
        {QStringLiteral("as"), Kw::As},
        {QStringLiteral("assigns"), Kw::Assigns},
        {QStringLiteral("byval"), Kw::ByVal},
        {QStringLiteral("case"), Kw::Case},
        {QStringLiteral("class"), Kw::Class},
        {QStringLiteral("const"), Kw::Const},
        {QStringLiteral("dim"), Kw::Dim},
        {QStringLiteral("else"), Kw::Else},
        {QStringLiteral("elseif"), Kw::ElseIf},
        {QStringLiteral("end"), Kw::End},
        {QStringLiteral("exit"), Kw::Exit},
        {QStringLiteral("false"), Kw::False},
        {QStringLiteral("for"), Kw::For},
        {QStringLiteral("function"), Kw::Function},
        {QStringLiteral("if"), Kw::If},
        {QStringLiteral("is"), Kw::Is},
        {QStringLiteral("me"), Kw::Me},
        {QStringLiteral("mod"), Kw::Mod},
        {QStringLiteral("new"), Kw::New},
        {QStringLiteral("next"), Kw::Next},
        {QStringLiteral("nil"), Kw::Nil},
        {QStringLiteral("not"), Kw::Not},
        {QStringLiteral("nothing"), Kw::Nothing},
        {QStringLiteral("or"), Kw::Or},
        {QStringLiteral("return"), Kw::Return},
        {QStringLiteral("select"), Kw::Select},
        {QStringLiteral("self"), Kw::Self},
        {QStringLiteral("step"), Kw::Step},
        {QStringLiteral("sub"), Kw::Sub},
        {QStringLiteral("then"), Kw::Then},
        {QStringLiteral("to"), Kw::To},
        {QStringLiteral("true"), Kw::True},
        {QStringLiteral("wend"), Kw::Wend},
        {QStringLiteral("while"), Kw::While},
        {QStringLiteral("xor"), Kw::Xor},
    };
    return table;
}

// Letters of any alphabet will do, but no digit: 2x is read as the integer 2 followed by the name
// x.
bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// ASCII only, unlike isNamePart(), so digits of other scripts can continue a name but never form a
// number.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isHexDigit(QChar c)
{
    return isDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

} // namespace

Lexer::Lexer(const QString& source) : m_src(source) {}

// peek(0) is the token that next() will give. Reading ahead can throw for a faulty token further
// on, before the ones in front of it are taken. The reference points into the queue, so copy the
// token if it is needed after next() or seek().
const Token& Lexer::peek(int n)
{
    while (int(m_ahead.size()) <= n)
        m_ahead.push_back(read());
    return m_ahead.at(size_t(n));
}

Token Lexer::next()
{
    if (m_ahead.empty())
        return read();
    Token t = std::move(m_ahead.front());
    m_ahead.pop_front();
    return t;
}

// The line is not worked out from the position, so the two must belong together, as the pos and
// line of one token do. Without the clear, next() would still hand out tokens from the old place.
void Lexer::seek(qsizetype pos, int line)
{
    m_ahead.clear();
    m_pos = pos;
    m_line = line;
}

Token Lexer::read()
{
    const qsizetype n = m_src.size();
    for (;;) {
        // Line ends count as space for QChar, so they are excluded here; otherwise their Newline
        // tokens would be lost.
        while (m_pos < n && !isLineEnd(m_src[m_pos]) && m_src[m_pos].isSpace())
            ++m_pos;
        // Tested before the operators, or // would come out as two Slash tokens. The skip stops in
        // front of the line end, which still gives its Newline.
        if (m_pos < n && (m_src[m_pos] == QLatin1Char('\'') || (m_src[m_pos] == QLatin1Char('/') && m_pos + 1 < n &&
                                                                m_src[m_pos + 1] == QLatin1Char('/')))) {
            while (m_pos < n && !isLineEnd(m_src[m_pos]))
                ++m_pos;
        }
        Token t;
        // Taken before the scan moves on, so a Newline carries the number of the line it ends.
        t.line = m_line;
        t.pos = m_pos;
        if (m_pos >= n) {
            t.kind = Tok::End;
            return t;
        }
        const QChar c = m_src[m_pos];
        if (isLineEnd(c)) {
            ++m_pos;
            // CR LF is one line end; a CR or an LF alone is one as well.
            if (c == QLatin1Char('\r') && m_pos < n && m_src[m_pos] == QLatin1Char('\n'))
                ++m_pos;
            ++m_line;
            t.kind = Tok::Newline;
            return t;
        }
        if (isNameStart(c)) {
            const qsizetype start = m_pos;
            while (m_pos < n && isNamePart(m_src[m_pos]))
                ++m_pos;
            t.kind = Tok::Name;
            t.text = m_src.mid(start, m_pos - start);
            t.key = t.text.toLower();
            // Compared only once the whole name is read, so "remark" stays a name. The next round
            // of the loop starts at the line end.
            if (t.key == QLatin1String("rem")) { // a comment to the end of the line
                while (m_pos < n && !isLineEnd(m_src[m_pos]))
                    ++m_pos;
                continue;
            }
            // A keyword remains a Name token, with its text and key, and is told apart by kw
            // alone.
            t.kw = keywords().value(t.key, Kw::None);
            return t;
        }
        // A number may begin with a point but not end with one: .5 is a Double, while 5. gives the
        // integer 5 and a Dot.
        if (isDigit(c) || (c == QLatin1Char('.') && m_pos + 1 < n && isDigit(m_src[m_pos + 1]))) {
            const qsizetype start = m_pos;
            bool real = false;
            while (m_pos < n && isDigit(m_src[m_pos]))
                ++m_pos;
            if (m_pos < n && m_src[m_pos] == QLatin1Char('.') && m_pos + 1 < n && isDigit(m_src[m_pos + 1])) {
                real = true;
                ++m_pos;
                while (m_pos < n && isDigit(m_src[m_pos]))
                    ++m_pos;
            }
            if (m_pos < n && (m_src[m_pos] == QLatin1Char('e') || m_src[m_pos] == QLatin1Char('E'))) {
                // Looks ahead with its own index, so that m_pos moves only for a full exponent:
                // 2e3 is a Double, but 2else gives the integer 2 and the keyword.
                qsizetype e = m_pos + 1;
                if (e < n && (m_src[e] == QLatin1Char('+') || m_src[e] == QLatin1Char('-')))
                    ++e;
                if (e < n && isDigit(m_src[e])) {
                    real = true;
                    m_pos = e;
                    while (m_pos < n && isDigit(m_src[m_pos]))
                        ++m_pos;
                }
            }
            const QString digits = m_src.mid(start, m_pos - start);
            bool ok = false;
            if (!real) {
                // 9223372036854775807 still fits; one more fails here and goes on to become a
                // Double. A minus sign is a token of its own and plays no part in this.
                t.integer = digits.toLongLong(&ok);
                if (ok) {
                    t.kind = Tok::Integer;
                    return t;
                }
            }
            // Beyond 64 bits, or with a fraction or an exponent: a Double.
            t.real = QLocale::c().toDouble(digits, &ok);
            // Reached by a number too large for a Double, such as 1e999. The cut to 40 characters
            // keeps a long run of digits from flooding the message.
            if (!ok)
                throw CompileError(t.line, NumberOutOfRange, digits.left(40));
            t.kind = Tok::Double;
            return t;
        }
        // From here on m_pos is one past c, so the cases below find the following character at
        // m_src[m_pos].
        ++m_pos;
        switch (c.unicode()) {
        case '"': {
            QString text;
            for (;;) {
                if (m_pos >= n || isLineEnd(m_src[m_pos]))
                    throw CompileError(t.line, UnterminatedString);
                const QChar ch = m_src[m_pos++];
                if (ch == QLatin1Char('"')) {
                    // A doubled quote stands for one quote inside the text: "a""b" gives a"b, and
                    // four quotes in a row give a single one.
                    if (m_pos < n && m_src[m_pos] == QLatin1Char('"')) {
                        ++m_pos;
                        text += ch;
                        continue;
                    }
                    break;
                }
                text += ch;
            }
            t.kind = Tok::String;
            t.text = text;
            return t;
        }
        case '&':
            // Needs a hex digit after the h; otherwise the & stands alone, as in &house, which
            // gives an Amp and the name house.
            if (m_pos + 1 < n && (m_src[m_pos] == QLatin1Char('h') || m_src[m_pos] == QLatin1Char('H')) &&
                isHexDigit(m_src[m_pos + 1])) {
                const qsizetype start = ++m_pos;
                while (m_pos < n && isHexDigit(m_src[m_pos]))
                    ++m_pos;
                bool ok = false;
                // Read as unsigned and then cast, so all 64 bits can be written: &h10 is 16 and
                // &hFFFFFFFFFFFFFFFF is -1. A value that needs more bits is an error, not a Double
                // as with decimal digits. The message starts at start - 2 to include the &h.
                const quint64 u = m_src.mid(start, m_pos - start).toULongLong(&ok, 16);
                if (!ok)
                    throw CompileError(t.line, NumberOutOfRange, m_src.mid(start - 2, m_pos - start + 2).left(40));
                t.kind = Tok::Integer;
                t.integer = qint64(u);
                return t;
            }
            t.kind = Tok::Amp;
            return t;
        case '+':
            t.kind = Tok::Plus;
            return t;
        case '-':
            t.kind = Tok::Minus;
            return t;
        case '*':
            t.kind = Tok::Star;
            return t;
        case '/':
            t.kind = Tok::Slash;
            return t;
        case '\\':
            t.kind = Tok::Backslash;
            return t;
        case '^':
            t.kind = Tok::Caret;
            return t;
        case '(':
            t.kind = Tok::LParen;
            return t;
        case ')':
            t.kind = Tok::RParen;
            return t;
        case ',':
            t.kind = Tok::Comma;
            return t;
        case '.':
            t.kind = Tok::Dot;
            return t;
        case '=':
            t.kind = Tok::Eq;
            return t;
        case '<':
            // The longer operators are tried first. Their characters must touch: "< =" gives Lt
            // and Eq.
            if (m_pos < n && m_src[m_pos] == QLatin1Char('>')) {
                ++m_pos;
                t.kind = Tok::Ne;
            } else if (m_pos < n && m_src[m_pos] == QLatin1Char('=')) {
                ++m_pos;
                t.kind = Tok::Le;
            } else {
                t.kind = Tok::Lt;
            }
            return t;
        case '>':
            if (m_pos < n && m_src[m_pos] == QLatin1Char('=')) {
                ++m_pos;
                t.kind = Tok::Ge;
            } else {
                t.kind = Tok::Gt;
            }
            return t;
        default:
            break;
        }
        // A character that cannot be printed is named by its code in at least four hex digits, so
        // character 7 shows as U+0007.
        throw CompileError(t.line, InvalidCharacter,
                           c.isPrint() ? QString(c) : QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
    }
}

} // namespace Scripting
