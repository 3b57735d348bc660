/*
 * Turns PDF files into strings and lists that tests can compare. Text, document fields and fonts
 * come from poppler's command-line tools through one helper that returns their standard output.
 * The outline is instead parsed from the file's own bytes with regular expressions, so it needs
 * the PDF's objects to be stored in plain form, not packed into compressed object streams.
 */
#include "PdfTools.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>

namespace PdfTools {

namespace {

// Gives an empty string when the tool can't be started or takes longer than 60 seconds. The exit
// code isn't looked at, and error output isn't part of the result.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfString(const QString& raw)
{
    if (raw.startsWith(QLatin1Char('<'))) {
        const QByteArray bytes = QByteArray::fromHex(raw.mid(1, raw.size() - 2).toLatin1());
        if (bytes.startsWith("\xFE\xFF"))
            return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.mid(2).constData()),
                                      (bytes.size() - 2) / 2)
                .normalized(QString::NormalizationForm_C);
        return QString::fromLatin1(bytes);
    }
    // A literal in parentheses: "(1 \(a\))" becomes "1 (a)". Double backslashes are reduced last,
    // so that a backslash made here isn't taken for the start of an escaped parenthesis. Other
    // escapes stay as written.
    QString s = raw.mid(1, raw.size() - 2);
    s.replace(QLatin1String("\\("), QLatin1String("("));
    s.replace(QLatin1String("\\)"), QLatin1String(")"));
    s.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    return s;
}

} // namespace

QString text(const QString& file, int page)
{
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    // The closing "-" makes pdftotext write to standard output, which is where run() reads.
    args << file << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), args);
}

QMap<QString, QString> info(const QString& file)
{
    QMap<QString, QString> fields;
    const QStringList lines = run(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file})
                                  .split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // Only the first colon splits the line, so "Title: A: B" gives the value "A: B". Lines
        // without a colon, or starting with one, are skipped.
        const int colon = int(line.indexOf(QLatin1Char(':')));
        if (colon > 0)
            fields.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    return fields;
}

QStringList fonts(const QString& file)
{
    QStringList rows = run(QStringLiteral("pdffonts"), {file}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return rows.mid(2); // past the heading and its rule
}

QStringList outline(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 maps every byte to one character, so binary streams in the file can't upset the
    // decoding.
    const QString pdf = QString::fromLatin1(f.readAll());
    QHash<int, QString> objects;
    static const QRegularExpression objRe(QStringLiteral("(\\d+) 0 obj(.*?)endobj"),
                                          QRegularExpression::DotMatchesEverythingOption);
    for (auto it = objRe.globalMatch(pdf); it.hasNext();) {
        const auto m = it.next();
        // When an object number occurs twice, the later body replaces the earlier one.
        objects.insert(m.captured(1).toInt(), m.captured(2));
    }
    // Returns the object number a key refers to, or 0 when the key is absent; 0 is never the
    // number of an object in use, so it also ends the walk below.
    const auto ref = [](const QString& body, const QString& key) {
        const QRegularExpression re(QStringLiteral("/%1\\s+(\\d+) 0 R").arg(key));
        const auto m = re.match(body);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    // Page numbers follow the Kids array of a single flat /Pages object: with [5 0 R 9 0 R],
    // object 9 is page 2.
    QList<int> pages;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        if (it.value().contains(QLatin1String("/Type /Pages"))) {
            static const QRegularExpression kids(QStringLiteral("/Kids\\s*\\[([^\\]]*)\\]"));
            static const QRegularExpression num(QStringLiteral("(\\d+) 0 R"));
            for (auto k = num.globalMatch(kids.match(it.value()).captured(1)); k.hasNext();)
                pages << k.next().captured(1).toInt();
        }
    }
    int root = 0;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it)
        if (it.value().contains(QLatin1String("/Type /Outlines")))
            root = it.key();
    QStringList out;
    static const QRegularExpression titleRe(QStringLiteral("/Title\\s*(\\((?:\\\\.|[^\\\\)])*\\)|<[0-9A-Fa-f]*>)"));
    static const QRegularExpression destRe(QStringLiteral("/Dest\\s*\\[\\s*(\\d+) 0 R"));
    std::function<void(int, int)> walk = [&](int first, int depth) {
        // Follows the siblings through Next and goes down through First, so each entry's children
        // come right after it.
        for (int node = first; node; node = ref(objects.value(node), QStringLiteral("Next"))) {
            const QString body = objects.value(node);
            // A destination that is missing or not among the pages gives index -1 and so page 0.
            const int page = int(pages.indexOf(destRe.match(body).captured(1).toInt())) + 1;
            out << QString(depth * 2, QLatin1Char(' ')) + pdfString(titleRe.match(body).captured(1)) +
                       QStringLiteral(" -> ") + QString::number(page);
            walk(ref(body, QStringLiteral("First")), depth + 1);
        }
    };
    if (root)
        walk(ref(objects.value(root), QStringLiteral("First")), 0);
    return out;
}

} // namespace PdfTools
