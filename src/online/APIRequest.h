#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The form fields of one call to the online service, in the order they were set; the field
// "function" names the operation.
class APIRequest
{
public:
    APIRequest() = default;
    explicit APIRequest(const QString& function) { Set(QStringLiteral("function"), function); }

    // Sets a field (a field of that name keeps its place).
    void Set(const QString& name, const QString& value);
    bool Has(const QString& name) const;
    // The field's value; `absent` when there is no such field.
    QString Value(const QString& name, const QString& absent = QString()) const;
    QString Function() const { return Value(QStringLiteral("function")); }
    bool IsEmpty() const { return m_fields.isEmpty(); }
    const QList<QPair<QString, QString>>& Fields() const { return m_fields; }

    // The body of the form post (application/x-www-form-urlencoded): name=value pairs joined by
    // "&", UTF-8, every byte but letters, digits and "-._~" escaped as "%" and two upper-case
    // hexadecimal digits, a space as "+". "+", "/" and "=" of Base64 arrive as they were sent.
    QByteArray FormBody() const;

private:
    QList<QPair<QString, QString>> m_fields;
};
