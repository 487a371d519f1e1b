#pragma once
// Profile (ini) files with the semantics the programs rely on: sections and keys are matched without
// regard to case or surrounding blanks, the first match wins, values are trimmed and cut to the reader's
// width, and a write changes only the one entry, keeping every other line of the file as it was
// (comments, blank lines, lines the reader does not understand). Files are 8-bit text (Windows-1252)
// and are always rewritten whole through a temporary file in the same folder.
#include <QString>

namespace ProfileFile {

// The value of [section] key, trimmed, without surrounding quotes, at most maxChars characters.
// Empty when the file, the section or the key is missing. *found tells whether the key exists.
QString read(const QString& path, const QString& section, const QString& key, int maxChars,
             bool* found = nullptr);

// Sets [section] key = value. The section is appended when missing, the key added at the end of its
// section when missing. Returns false (and the reason in *error) when the file cannot be written;
// the file is then unchanged.
bool write(const QString& path, const QString& section, const QString& key, const QString& value,
           QString* error = nullptr);

} // namespace ProfileFile
