/*
 * Each operation that needs libuuid puts a LibraryFunction on the stack, which opens the library,
 * finds one function, and closes the library again when the operation returns. No handle or
 * function pointer is kept between calls, so a name given to SetLibraryName applies from the next
 * operation on, for every UUID, because the name is one variable shared by the whole program.
 */
#include "support/UUID.h"

#include <QFile>
#include <cstring>
#include <dlfcn.h>

#include "platform/Errors.h"

namespace {

QString libraryName = QStringLiteral("libuuid.so.1");

// A function of the UUID library, looked up by name for one call and released afterwards.
template <typename Function> class LibraryFunction
{
public:
    // A library that does not open and a function that is not in it end alike: m_function stays
    // null and the constructor throws. A constructed object can therefore be called without a
    // check.
    explicit LibraryFunction(const char* name)
    {
        m_handle = dlopen(QFile::encodeName(libraryName).constData(), RTLD_NOW | RTLD_LOCAL);
        if (m_handle)
            m_function = reinterpret_cast<Function*>(dlsym(m_handle, name));
        if (!m_function) {
            // The destructor does not run for an object whose constructor throws, so the handle
            // has to be closed here.
            release();
            throw FunctionNotFoundException(
                QStringLiteral("Function not found: %1 in %2").arg(QString::fromLatin1(name), libraryName));
        }
    }
    ~LibraryFunction() { release(); }
    // A copy would hold the same handle and close it a second time.
    LibraryFunction(const LibraryFunction&) = delete;
    LibraryFunction& operator=(const LibraryFunction&) = delete;

    template <typename... Args> auto operator()(Args... args) const { return m_function(args...); }

private:
    void release()
    {
        if (m_handle)
            dlclose(m_handle);
        m_handle = nullptr;
    }

    void* m_handle = nullptr;
    Function* m_function = nullptr;
};

using GenerateFunction = void(unsigned char*);
using UnparseFunction = void(const unsigned char*, char*);
using ParseFunction = int(const char*, unsigned char*);
using CompareFunction = int(const unsigned char*, const unsigned char*);

} // namespace

UUID UUID::NewUUIDV4()
{
    UUID value;
    value.uuidData = Generate();
    return value;
}

UUID UUID::NewUUIDV1()
{
    UUID value;
    value.uuidData = GenerateTime();
    return value;
}

UUID::uuidBytes UUID::Generate()
{
    LibraryFunction<GenerateFunction> generate("uuid_generate");
    uuidBytes bytes;
    generate(bytes.data);
    return bytes;
}

UUID::uuidBytes UUID::GenerateTime()
{
    LibraryFunction<GenerateFunction> generate("uuid_generate_time");
    uuidBytes bytes;
    generate(bytes.data);
    return bytes;
}

QString UUID::Operator_Convert() const
{
    LibraryFunction<UnparseFunction> unparse("uuid_unparse");
    // Room for the 36 characters of the text form and the closing zero.
    char text[37] = {};
    unparse(uuidData.data, text);
    return QString::fromLatin1(text, qsizetype(strnlen(text, sizeof text)));
}

UUID UUID::Operator_Convert(const QString& text)
{
    LibraryFunction<ParseFunction> parse("uuid_parse");
    UUID value;
    // A text the library refuses leaves the bytes as they were.
    uuidBytes parsed;
    // uuid_parse returns 0 for a text it accepts.
    if (parse(text.toUtf8().constData(), parsed.data) == 0)
        value.uuidData = parsed;
    return value;
}

qint32 UUID::Operator_Compare(const UUID& other) const
{
    LibraryFunction<CompareFunction> compare("uuid_compare");
    const uuidBytes copy = other.uuidData;
    return compare(uuidData.data, copy.data);
}

UUID::uuidBytes UUID::Bytes() const
{
    return uuidData;
}

QString UUID::LibraryName()
{
    return libraryName;
}

void UUID::SetLibraryName(const QString& name)
{
    libraryName = name;
}
