#pragma once

#include <QFile>

// Writes a file whole, as QSaveFile does, but never through a symbolic link: the content goes to
// a new file beside the target (a temporary name of PrivateFiles), which commit() renames
// over the target. The target is at every moment the old file or the new one, and whatever stands
// at its path, a symbolic link too, is replaced and never written through.
class SaveFile : public QFile
{
public:
    enum class Access {
        Private, // one of the program's own files: only the user may read it (0600)
        User,    // a file the user chose: the permissions of the file it replaces, else the umask's
    };

    SaveFile(const QString& target, Access access);
    ~SaveFile() override;

    // Creates the new file beside the target; only QIODevice::WriteOnly is offered.
    bool open(OpenMode mode) override;
    // Writes out what is buffered, puts the new file in the target's place and closes it. False
    // (the target left as it was) when anything failed, also an earlier write.
    bool commit();
    // Drops what was written; a later commit() fails.
    void cancelWriting();

    QString target() const { return m_target; }

    // Writes the bytes as the target's whole content.
    static bool writeFile(const QString& target, const QByteArray& bytes, Access access, QString* error = nullptr);

private:
    void discard();

    QString m_target;
    QString m_temp; // the new file while it is written
    Access m_access;
    bool m_cancelled = false;
};
