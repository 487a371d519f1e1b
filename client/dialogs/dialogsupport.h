#pragma once
// Small routines the client's dialogs share: their width and place, the message-file lists and the
// checks of the message folder.
#include <QString>

class QListWidget;
class QWidget;
class modTidings;

namespace DialogSupport
{
// Gives the window the outer width in twips (its frame counted when it has one), keeping its height.
void setOuterWidth(QWidget* window, int twips);
// Centres the dialog over the main window when it is shown, else over the screen.
void centreOverMain(QWidget* dialog, const modTidings& mod);

// Fills the list with the names of the message files ("*.rtf", in any case) of folder, sorted without
// regard to case; hidden files are left out unless showHidden. The list is emptied first.
void listMessageFiles(QListWidget* list, const QString& folder, bool showHidden);

// True when folder is an existing folder.
bool folderExists(const QString& folder);
// True when a file can be created in folder (tried, not guessed from the permission bits).
bool folderWritable(const QString& folder);
} // namespace DialogSupport
