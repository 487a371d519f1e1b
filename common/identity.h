#pragma once
// Who and where this program is: its folder, the login and computer names, and small file tests.
#include <QString>

namespace Identity
{
// The program folder with a trailing separator; fallback (plus separator) when it cannot be found.
QString GetAppPath(const QString& fallback);
// Login name of the user running the program, lower case (from the password database, so an unset
// USER or LOGNAME does not matter).
QString GetUser();
// Short host name of this computer, lower case.
QString GetComputer();
// True when path names an existing plain file / folder; any error gives False. An empty folder path
// counts as the current folder and so as existing.
bool FileExists(const QString& path);
bool FolderExists(const QString& path);
// text up to, not including, its first NUL character.
QString StripNull(const QString& text);
} // namespace Identity

namespace Text
{
// A number in the loose sense of the settings files: optional blanks and sign, digits, optional
// fraction or exponent.
bool isNumeric(const QString& text);
// The leading number of a text (0 when there is none), as settings are read.
double val(const QString& text);
// Joins a folder and a name with one separator.
QString joinPath(const QString& folder, const QString& name);
} // namespace Text
