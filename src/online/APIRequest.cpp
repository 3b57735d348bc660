/*
 * Keeps the fields of a service call in a flat list and turns them into the body of a form post.
 * Lookups walk the list from the front, and Set keeps names unique, so the first match is the only
 * one.
 */
#include "online/APIRequest.h"

#include <QUrl>

void APIRequest::Set(const QString& name, const QString& value)
{
    for (auto& field : m_fields) {
        if (field.first == name) {
            field.second = value;
            return;
        }
    }
    m_fields.append({name, value});
}

bool APIRequest::Has(const QString& name) const
{
    for (const auto& field : m_fields)
        if (field.first == name)
            return true;
    return false;
}

QString APIRequest::Value(const QString& name, const QString& absent) const
{
    for (const auto& field : m_fields)
        if (field.first == name)
            return field.second;
    return absent;
}

QByteArray APIRequest::FormBody() const
{
    auto encode = [](const QString& text) {
        // Space is exempt from escaping so that the next line can turn it into "+"; a real "+" is
        // already "%2B" by then: "a b+c" becomes "a+b%2Bc".
        QByteArray bytes = QUrl::toPercentEncoding(text, QByteArrayLiteral(" "));
        bytes.replace(' ', '+');
        return bytes;
    };
    QByteArray body;
    for (const auto& [name, value] : m_fields) {
        if (!body.isEmpty())
            body += '&';
        body += encode(name) + '=' + encode(value);
    }
    return body;
}
