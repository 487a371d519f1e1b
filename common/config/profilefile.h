#pragma once
// Profile (ini) files with the semantics the programs rely on: sections and keys are matched without
// regard to case or surrounding blanks, the first match wins, values are trimmed and cut to the reader's
// width, and a write changes only the one entry, keeping every other line of the file as it was
// (comments, blank lines, lines the reader does not understand, each with its own line break; a new or
// changed line takes the file's first line break). Files are always rewritten whole through a
// temporary file in the same folder. Several PCs may write one shared file: every change re-reads the
// file and replaces it under an advisory lock on the lock file beside it (its name followed by
// ".lock"), so that no entry another PC wrote meanwhile is lost.
//
// Encoding. A file whose bytes are valid UTF-8 is read as UTF-8 (plain ASCII is both); any other file
// as Windows-1252, the 8-bit text that the older PCs of the office write. A UTF-8 byte order mark at
// the start is skipped on reading and written back. A write keeps the encoding the file has: a UTF-8
// file stays UTF-8, a Windows-1252 file keeps its 8-bit bytes (a character outside that code page
// becomes '?'), so a shared file written by an older PC changes only in the entry written. A new,
// empty or plain-ASCII file gets Windows-1252 when every character fits that code page, since the
// shared TidingsSys.ini is also read by PCs that know no other encoding; otherwise UTF-8, which keeps
// the text instead of losing it to '?'. The encoding is that of the lines the write keeps: a file
// whose only 8-bit text is in the line written counts as plain ASCII, and Windows-1252 bytes that
// would read as other text in UTF-8 are written as UTF-8, so the file reads back as written and the
// next write finds the same encoding.
#include <QString>

#include <functional>
#include <optional>

namespace ProfileFile
{

// The value of [section] key, trimmed, without surrounding quotes, at most maxChars characters.
// Empty when the file, the section or the key is missing. *found tells whether the key exists.
QString read(const QString& path, const QString& section, const QString& key, int maxChars,
             bool* found = nullptr);
// The same, from the bytes of a file read already.
QString readFrom(const QByteArray& contents, const QString& section, const QString& key, int maxChars,
                 bool* found = nullptr);

// Sets [section] key = value. The section is appended when missing, the key added at the end of its
// section when missing. Returns false (and the reason in *error) when the file cannot be written;
// the file is then unchanged.
bool write(const QString& path, const QString& section, const QString& key, const QString& value,
           QString* error = nullptr);

// The new value of an entry, from the value stored now (as read() gives it, not cut; empty when the key
// is missing); no value leaves the file as it is.
using Change = std::function<std::optional<QString>(const QString& stored)>;
// Changes [section] key as write() does, deciding on the value only under the lock, from what the file
// holds at that moment. True when the file holds the change (or was to be left as it is).
bool update(const QString& path, const QString& section, const QString& key, const Change& change,
            QString* error = nullptr);

// The lock file beside a settings file (its name followed by ".lock"), made readable and writable by
// everybody when it is made, so that every user's program can take the lock.
QString lockFileOf(const QString& path);

} // namespace ProfileFile
