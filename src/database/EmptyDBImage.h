#pragma once

#include <QByteArray>
#include <QString>

// The empty diary database that every new "Merrowin.rsd" starts from. The build makes it from
// src/database/EmptyDB.sql and compiles its bytes into the program.
namespace EmptyDBImage {

// The bytes of the SQLite file.
QByteArray bytes();
// The same bytes as one line of Base64 text, the form in which the program hands the image on.
QString base64();

} // namespace EmptyDBImage
