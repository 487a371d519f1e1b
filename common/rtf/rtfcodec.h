#pragma once
// RTF message bodies: reading RTF into a QTextDocument and writing a QTextDocument as RTF.
#include <QByteArray>
#include <QString>

class QTextDocument;

namespace Rtf
{

// Reads RTF bytes into doc (doc is cleared first). Never throws, never hangs, never loses text:
// returns false only when the data does not look like RTF at all ("{\rtf" missing) - then the
// bytes are shown as plain text (Windows-1252) in doc so nothing is lost.
bool read(const QByteArray& rtf, QTextDocument* doc);

// Writes doc as RTF (7-bit output, ends with a closing brace).
QByteArray write(const QTextDocument* doc);

// File helpers: loadFile returns false and fills *error when the file cannot be opened or read;
// saveFile writes atomically and returns false with *error on failure.
bool loadFile(const QString& path, QTextDocument* doc, QString* error = nullptr);
bool saveFile(const QString& path, const QTextDocument* doc, QString* error = nullptr);

} // namespace Rtf
