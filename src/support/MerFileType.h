#pragma once

#include <QString>

// A file type offered by the save dialogs. The Mac type and creator codes are kept as data
// only; nothing on this system uses them.
class MerFileType
{
public:
    MerFileType(const QString& name, const QString& extension, const QString& macType, const QString& macCreator);

    QString Name() const { return m_name; }           // the name shown in dialogs
    QString Extension() const { return m_extension; } // with its dot: ".pdf"
    QString MacType() const { return m_macType; }
    QString MacCreator() const { return m_macCreator; }

    // The Qt name filter of a file dialog: "PDF Format (*.pdf)".
    QString filter() const;

    // The two types of the program; every call returns the same object.
    static const MerFileType& PDF();
    static const MerFileType& CSV();

private:
    QString m_name;
    QString m_extension;
    QString m_macType;
    QString m_macCreator;
};
