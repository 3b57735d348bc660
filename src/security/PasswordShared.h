#pragma once

#include <QString>

// The diary password of the user's own choosing, and the answer to the security question with
// which a forgotten password is removed. Neither is ever stored as typed: the password file
// "Settings.rsd" in the support folder keeps the password's salted Argon2id hash in its entry
// "Password01", and the settings object keeps the hash of the lower-cased answer in PwAnswer.
//
// The password file is one small JSON object whose members are the named entries, each a text.
// It is private (0600 in the 0700 support folder) and always replaced whole. A missing file, or
// one without the entry, means no password; a file that is there but cannot be read or parsed
// means a password that no typed text opens (the answer still removes it).
namespace PasswordShared {

// The outcome of the password prompt, read and reset by InputPassword.
extern bool PasswordCorrect;

enum class Stored {
    None,       // no password
    Set,        // a password whose hash can be checked
    Unreadable, // the password file is there but cannot be read or parsed: locked
};

// What the password file holds now.
Stored State();
// The password file's path in the support folder.
QString PasswordFile();

// Whether a password is set; a damaged password file counts as set.
bool HasPassword();
// Asks for the password in the prompt window; true after the right password or answer.
bool InputPassword();
// Stores the password's hash, or removes the password when `pw` is empty. False (with the
// reason in `error`) when the password file could not be written; the file is then unchanged.
bool SavePassword(const QString& pw, QString* error = nullptr);
// True when `pw` is exactly the stored password.
bool ValidatePassword(const QString& pw);

// The stored form of a security answer: the hash of its lower-cased text; empty when it
// cannot be made.
QString HashAnswer(const QString& answer);
// Whether `typed` is the answer stored as `stored`, letter case aside. `stored` is a hash, or
// the enciphered Base64 text that older diaries hold; an empty or unreadable one matches
// nothing.
bool AnswerMatches(const QString& typed, const QString& stored);
// The stored answer in today's form: a hash as it is; an older enciphered answer as the hash of
// its text; one that cannot be deciphered as it is (it still matches nothing).
QString CurrentAnswerForm(const QString& stored);

} // namespace PasswordShared
