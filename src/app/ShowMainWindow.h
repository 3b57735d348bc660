#pragma once

// The start-up step that opens the diary and then the main window.
namespace GlobalFunctions {

// Constructs the database object (open or create the file, move old settings, upgrade),
// stores it in GlobalFunctions::db, warns about a file of a newer version, then creates and
// shows the main window. False when the program should quit instead.
bool ShowMainWindow();

} // namespace GlobalFunctions
