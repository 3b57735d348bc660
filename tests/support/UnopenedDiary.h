#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

// A diary that cannot be opened, as the tests make one: a folder where its file was, so that the
// diary is found but there is no database to open. A copy kept first puts the diary back.
namespace UnopenedDiary {

// Keeps a copy of the diary's file beside it; false when it could not.
bool Keep(const QString& file);
// Puts a folder in the place of the diary's file.
bool Spoil(const QString& file);
// Puts the kept copy back in the diary's place, whatever stands there.
bool Restore(const QString& file);

// The dialogs shown: a message box as its text, a "Failed Assert" box as its location and
// description, and any other dialog as its kind in brackets.
QStringList Told(const QList<Dialogs::Shown>& shown);

} // namespace UnopenedDiary
