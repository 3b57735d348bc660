#pragma once

#include <QString>
#include <QtGlobal>

// A 16-byte UUID over the system's libuuid. The library's functions are looked up by name at each
// call, so a system without them fails only these operations (FunctionNotFoundException).
class UUID
{
public:
    // The 16 bytes exactly as libuuid reads and writes them (RFC 4122 order, most significant first).
    struct uuidBytes
    {
        quint8 data[16] = {};
        bool operator==(const uuidBytes&) const = default;
    };

    // A new random-based (version 4) value.
    static UUID NewUUIDV4();
    // A new time-based (version 1) value.
    static UUID NewUUIDV1();

    // The 36-character text form.
    QString Operator_Convert() const;
    operator QString() const { return Operator_Convert(); }
    // A value from its text form; a text that is not a UUID gives 16 zero bytes.
    static UUID Operator_Convert(const QString& text);
    // Less than, equal to or greater than 0 as this value orders before, equal to or after `other`.
    qint32 Operator_Compare(const UUID& other) const;
    uuidBytes Bytes() const;

    // The library the functions are looked up in, "libuuid.so.1" unless changed (tests point it at a
    // library that lacks them).
    static QString LibraryName();
    static void SetLibraryName(const QString& name);

private:
    UUID() = default;
    static uuidBytes Generate();
    static uuidBytes GenerateTime();

    uuidBytes uuidData;
};
