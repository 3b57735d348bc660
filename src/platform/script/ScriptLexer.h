#pragma once

#include <QString>
#include <deque>

// The tokens of the script language, read on demand from the source text. Line ends are a
// carriage return, a line feed, or the two together, each one line; lines count from 0.
// Comments run from ' or // or the word Rem to the end of the line.
namespace Scripting {

enum class Tok : quint8 {
    End,     // end of the source
    Newline, // a line end
    Name,    // a name or a keyword
    Integer,
    Double,
    String,
    Plus,
    Minus,
    Star,
    Slash,
    Backslash,
    Caret,
    Amp,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    LParen,
    RParen,
    Comma,
    Dot,
};

enum class Kw : quint8 {
    None,
    And,
    As,
    Assigns,
    ByVal,
    Case,
    Class,
    Const,
    Dim,
    Else,
    ElseIf,
    End,
    Exit,
    False,
    For,
    Function,
    If,
    Is,
    Me,
    Mod,
    New,
    Next,
    Nil,
    Not,
    Nothing,
    Or,
    Return,
    Select,
    Self,
    Step,
    Sub,
    Then,
    To,
    True,
    Wend,
    While,
    Xor,
};

struct Token
{
    Tok kind = Tok::End;
    Kw kw = Kw::None;
    int line = 0;
    qsizetype pos = 0; // where it begins in the source
    QString text;      // a name as written, or a string literal's value
    QString key;       // a name in lower case
    qint64 integer = 0;
    double real = 0;
};

class Lexer
{
public:
    explicit Lexer(const QString& source);

    // The token n places ahead (0: the next one).
    const Token& peek(int n = 0);
    Token next();
    // Goes on reading at `pos`, which lies on `line`.
    void seek(qsizetype pos, int line);
    const QString& source() const { return m_src; }

private:
    Token read();

    const QString& m_src;
    qsizetype m_pos = 0;
    int m_line = 0;
    std::deque<Token> m_ahead;
};

} // namespace Scripting
