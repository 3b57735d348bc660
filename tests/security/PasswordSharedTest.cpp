#include "ScopedFileSizeLimit.h"
#include "ScopedUmask.h"
#include "SecurityFixture.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <unistd.h>

namespace {

using PasswordShared::Stored;

class PasswordSharedTest : public SecurityTest
{
protected:
    void write(const QByteArray& bytes)
    {
        QFile file(passwordFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray stored() const
    {
        QFile file(passwordFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QFileDevice::Permissions ownerAndOthers(const QString& path)
    {
        // QFileInfo repeats the owner's bits as the user's; keep owner, group and others.
        return QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    }
};

TEST_F(PasswordSharedTest, SetCheckChangeAndRemove)
{
    const ScopedUmask open(0); // the file's mode must not depend on the user's umask
    EXPECT_EQ(PasswordShared::State(), Stored::None);
    EXPECT_FALSE(PasswordShared::HasPassword());
    EXPECT_FALSE(PasswordShared::ValidatePassword(""));

    ASSERT_TRUE(PasswordShared::SavePassword("Café au lait 1"));
    EXPECT_TRUE(PasswordShared::HasPassword());
    EXPECT_TRUE(PasswordShared::ValidatePassword("Café au lait 1"));
    // Exact: no letter case folding, no prefix, no trimming.
    for (const char* wrong : {"café au lait 1", "CAFÉ AU LAIT 1", "Café au lait", "Café au lait 12", " Café au lait 1",
                              "Café au lait 1 ", ""})
        EXPECT_FALSE(PasswordShared::ValidatePassword(QString::fromUtf8(wrong))) << wrong;

    // The file holds a salted Argon2id hash, never the password; private, in a private folder.
    const QByteArray first = stored();
    EXPECT_FALSE(first.contains("Café au lait 1"));
    EXPECT_TRUE(first.contains("$argon2id$"));
    EXPECT_EQ(ownerAndOthers(passwordFile()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(ownerAndOthers(supportPath()), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The same password hashes differently each time (its own salt).
    ASSERT_TRUE(PasswordShared::SavePassword("Café au lait 1"));
    EXPECT_NE(stored(), first);

    ASSERT_TRUE(PasswordShared::SavePassword("x"));
    EXPECT_TRUE(PasswordShared::ValidatePassword("x"));
    EXPECT_FALSE(PasswordShared::ValidatePassword("Café au lait 1"));
    EXPECT_EQ(ownerAndOthers(passwordFile()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    ASSERT_TRUE(PasswordShared::SavePassword(""));
    EXPECT_FALSE(PasswordShared::HasPassword());
    EXPECT_FALSE(PasswordShared::ValidatePassword("x"));
    EXPECT_TRUE(QFile::exists(passwordFile()));
    ASSERT_TRUE(PasswordShared::SavePassword(""));
    EXPECT_FALSE(PasswordShared::HasPassword());
}

TEST_F(PasswordSharedTest, OtherEntriesOfTheFileAreKept)
{
    write(R"({"Other": "kept"})");
    EXPECT_EQ(PasswordShared::State(), Stored::None);
    ASSERT_TRUE(PasswordShared::SavePassword("pw"));
    ASSERT_TRUE(PasswordShared::SavePassword(""));
    EXPECT_EQ(QJsonDocument::fromJson(stored()).object(), QJsonObject({{"Other", "kept"}}));
}

// A password file that is there but cannot be read is never "no password": no typed text opens
// it, and removing the password replaces it.
TEST_F(PasswordSharedTest, ADamagedFileLocks)
{
    const QList<QByteArray> damaged = {
        "",
        QByteArray("\x00\x01garbage", 9),
        "[]",
        R"({"Password01": 5})",
        R"({"Password01": ""})",
        R"({"Password01": "090150983CD24FB0D6963F7D28E17F72"})",
        R"({"Password01": "$argon2id$v=19$m=65536,t=2,p=1$broken"})",
        R"({"Password01": "$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHRzYWx0c2FsdA$",)",
        R"({"Other": 1})",
    };
    for (const QByteArray& bytes : damaged) {
        write(bytes);
        EXPECT_EQ(PasswordShared::State(), Stored::Unreadable) << bytes.constData();
        EXPECT_TRUE(PasswordShared::HasPassword()) << bytes.constData();
        for (const char* typed : {"", "0", "abc", "$argon2id$v=19$m=65536,t=2,p=1$broken"})
            EXPECT_FALSE(PasswordShared::ValidatePassword(typed)) << bytes.constData() << " / " << typed;
        ASSERT_TRUE(PasswordShared::SavePassword("")) << bytes.constData();
        EXPECT_EQ(PasswordShared::State(), Stored::None) << bytes.constData();
    }

    // A folder in the file's place cannot be read, nor replaced by a file.
    ASSERT_TRUE(QFile::remove(passwordFile()));
    ASSERT_TRUE(QDir().mkpath(passwordFile()));
    EXPECT_EQ(PasswordShared::State(), Stored::Unreadable);
    EXPECT_FALSE(PasswordShared::ValidatePassword(""));
    EXPECT_FALSE(PasswordShared::SavePassword("pw"));
    EXPECT_FALSE(PasswordShared::SavePassword(""));
}

TEST_F(PasswordSharedTest, AFailedWriteIsReportedAndKeepsTheStoredPassword)
{
    ASSERT_TRUE(PasswordShared::SavePassword("first"));
    const QByteArray before = stored();

    // A full disk.
    bool changed = true;
    bool removed = true;
    QString error;
    {
        const ScopedFileSizeLimit full(0);
        changed = PasswordShared::SavePassword("second", &error);
        removed = PasswordShared::SavePassword("");
    }
    EXPECT_FALSE(changed);
    EXPECT_FALSE(removed);
    EXPECT_TRUE(error.contains(passwordFile())) << error.toStdString();
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(PasswordShared::ValidatePassword("first"));

    // A folder that refuses new files (root writes anywhere, so only for other users).
    if (geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(supportPath(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        EXPECT_FALSE(PasswordShared::SavePassword("second"));
        ASSERT_TRUE(QFile::setPermissions(supportPath(),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        EXPECT_TRUE(PasswordShared::ValidatePassword("first"));
    }

    // A support folder that cannot be made: a file stands in its place.
    ASSERT_TRUE(QDir(supportPath()).removeRecursively());
    QFile blocker(supportPath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(PasswordShared::SavePassword("third", &error));
    EXPECT_FALSE(PasswordShared::HasPassword());
}

TEST_F(PasswordSharedTest, AnswersMatchWithoutLetterCaseInEitherStoredForm)
{
    const QString hash = PasswordShared::HashAnswer("Rex the Dog");
    EXPECT_TRUE(hash.startsWith("$argon2id$"));
    // The answer is not kept in the clear. (A part of it as short as "rex" turns up in the hash's
    // random Base64 in about one run of five hundred; the whole answer, with its blanks, never.)
    EXPECT_FALSE(hash.contains("rex the dog", Qt::CaseInsensitive));

    for (const QString& stored : {hash, oldAnswerForm("Rex the Dog")}) {
        const std::string form = stored.left(12).toStdString();
        EXPECT_TRUE(PasswordShared::AnswerMatches("rex the dog", stored)) << form;
        EXPECT_TRUE(PasswordShared::AnswerMatches("REX THE DOG", stored)) << form;
        for (const char* wrong : {"Rex the Dog ", " Rex the Dog", "Rex  the Dog", "Rex", ""})
            EXPECT_FALSE(PasswordShared::AnswerMatches(wrong, stored)) << form << " / " << wrong;
    }

    // Nothing matches an empty answer or one that cannot be read, and none of them throws.
    for (const QString& stored : {QString(), QString("QUJDRE"), QString("QUJDREVG"), QString("QUJD*EVGSEk="),
                                  QString("$argon2id$v=19$broken"), oldAnswerForm("")})
        for (const char* typed : {"", "QUJDRE", "abc"})
            EXPECT_FALSE(PasswordShared::AnswerMatches(typed, stored)) << stored.toStdString() << " / " << typed;
}

TEST_F(PasswordSharedTest, AnOlderAnswerIsStoredAnewAsAHash)
{
    const QString old = oldAnswerForm("Rex the Dog");
    const QString current = PasswordShared::CurrentAnswerForm(old);
    EXPECT_TRUE(current.startsWith("$argon2id$"));
    EXPECT_TRUE(PasswordShared::AnswerMatches("rex THE dog", current));
    EXPECT_FALSE(PasswordShared::AnswerMatches("Rex", current));

    // A hash stays; what cannot be deciphered is kept as it is.
    EXPECT_EQ(PasswordShared::CurrentAnswerForm(current), current);
    for (const QString& stays : {QString(), QString("QUJDRE"), QString("QUJDREVG")})
        EXPECT_EQ(PasswordShared::CurrentAnswerForm(stays), stays);
}

} // namespace
