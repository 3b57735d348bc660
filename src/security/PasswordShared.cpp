#include "security/PasswordShared.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <algorithm>
#include <filesystem>

#include "platform/Errors.h"
#include "platform/SaveFile.h"
#include "platform/Sodium.h"
#include "security/Window_password.h"
#include "support/Blowfish.h"
#include "support/GlobalFunctions.h"

namespace PasswordShared {

bool PasswordCorrect = false;

namespace {

const QString kEntry = QStringLiteral("Password01");

// libsodium's hash string in its fixed-size, zero-padded buffer.
struct HashText
{
    char text[crypto_pwhash_STRBYTES] = {};
    explicit HashText(const QString& stored)
    {
        const QByteArray bytes = stored.toLatin1();
        std::copy(bytes.cbegin(), bytes.cbegin() + std::min<qsizetype>(bytes.size(), sizeof text - 1), text);
    }
};

// A well-formed Argon2id hash string.
bool isHash(const QString& stored)
{
    return SodiumReady() && stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX)) &&
           stored.size() < qsizetype(crypto_pwhash_STRBYTES) &&
           crypto_pwhash_str_needs_rehash(HashText(stored).text, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

// The Argon2id hash of the text's UTF-8 bytes, salted, in libsodium's text form; empty when it
// cannot be made (the interactive limits need 64 MiB of memory).
QString hashOf(const QString& text)
{
    if (!SodiumReady())
        return {};
    QByteArray bytes = text.toUtf8();
    char out[crypto_pwhash_STRBYTES] = {};
    const int result = crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()),
                                         crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    return result == 0 ? QString::fromLatin1(out) : QString();
}

// Whether the text is the one hashed as `hash`, byte for byte.
bool verify(const QString& hash, const QString& text)
{
    if (!isHash(hash))
        return false;
    QByteArray bytes = text.toUtf8();
    const bool right = crypto_pwhash_str_verify(HashText(hash).text, bytes.constData(), quint64(bytes.size())) == 0;
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    return right;
}

// The text of an answer in the enciphered form of older diaries; false when it does not
// decipher.
bool decipherOldAnswer(const QString& stored, QString* answer)
{
    try {
        Blowfish cipher;
        cipher.Key(Blowfish::ConfiguredKey().toUtf8());
        cipher.Mode = 0;
        *answer = QString::fromUtf8(cipher.DecryptFromBase64(stored));
        return true;
    } catch (const RuntimeException&) {
        return false;
    }
}

struct Container
{
    Stored state = Stored::None;
    QJsonObject entries;
};

Container readContainer()
{
    const QString path = PasswordFile();
    std::error_code failure;
    const auto status = std::filesystem::status(QFile::encodeName(path).toStdString(), failure);
    if (status.type() == std::filesystem::file_type::not_found)
        return {};
    Container damaged{Stored::Unreadable, {}};
    if (failure || status.type() != std::filesystem::file_type::regular)
        return damaged;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return damaged;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return damaged;
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parsed);
    if (parsed.error != QJsonParseError::NoError || !document.isObject())
        return damaged;
    Container container{Stored::None, document.object()};
    for (auto it = container.entries.constBegin(); it != container.entries.constEnd(); ++it)
        if (!it.value().isString())
            return damaged;
    if (container.entries.contains(kEntry))
        container.state = isHash(container.entries.value(kEntry).toString()) ? Stored::Set : Stored::Unreadable;
    return container;
}

// Replaces the file whole: written private (0600) beside it and renamed into place, so the old
// file stays until the new one is complete, and a link planted at its path is replaced.
bool writeWhole(const QString& path, const QByteArray& bytes, QString* reason)
{
    return SaveFile::writeFile(path, bytes, SaveFile::Access::Private, reason);
}

} // namespace

QString PasswordFile()
{
    return QDir(GlobalFunctions::SupportFolder()).filePath(QStringLiteral("Settings.rsd"));
}

Stored State()
{
    return readContainer().state;
}

bool HasPassword()
{
    return State() != Stored::None;
}

bool InputPassword()
{
    Window_password::ShowModal();
    const bool correct = PasswordCorrect;
    PasswordCorrect = false;
    return correct;
}

bool SavePassword(const QString& pw, QString* error)
{
    // Whatever else the file holds is kept; a file that cannot be read is replaced.
    QJsonObject entries = readContainer().entries;
    if (pw.isEmpty()) {
        entries.remove(kEntry);
    } else {
        const QString hash = hashOf(pw);
        if (hash.isEmpty()) {
            if (error)
                *error = QStringLiteral("There is not enough memory to protect the password.");
            return false;
        }
        entries.insert(kEntry, hash);
    }
    const QString path = PasswordFile();
    QString reason;
    if (!writeWhole(path, QJsonDocument(entries).toJson(), &reason)) {
        if (error)
            *error = QStringLiteral("Merrowin could not write its password file:\n") + QDir::toNativeSeparators(path) +
                     QStringLiteral("\n") + reason;
        return false;
    }
    return true;
}

bool ValidatePassword(const QString& pw)
{
    const Container container = readContainer();
    return container.state == Stored::Set && verify(container.entries.value(kEntry).toString(), pw);
}

QString HashAnswer(const QString& answer)
{
    return hashOf(answer.toLower());
}

bool AnswerMatches(const QString& typed, const QString& stored)
{
    if (stored.isEmpty())
        return false;
    if (isHash(stored))
        return verify(stored, typed.toLower());
    QString answer;
    if (!decipherOldAnswer(stored, &answer) || answer.isEmpty())
        return false;
    return answer.toLower() == typed.toLower();
}

QString CurrentAnswerForm(const QString& stored)
{
    QString answer;
    if (stored.isEmpty() || isHash(stored) || !decipherOldAnswer(stored, &answer) || answer.isEmpty())
        return stored;
    const QString hash = HashAnswer(answer);
    return hash.isEmpty() ? stored : hash;
}

} // namespace PasswordShared
