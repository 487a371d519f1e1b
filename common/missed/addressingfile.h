#pragma once
// The addressing of sent messages, kept in the Messages folder so that a PC that was off when a message
// was broadcast can still find the messages meant for it.
//
// Two kinds of file, both 8-bit text (Windows-1252, as on the wire) with lines ended by CR LF:
// - beside each message file "yyyymmddhhmmss.rtf" (or "yyyymmddhhmmss-2.rtf") the send dialog writes
//   "yyyymmddhhmmss.to" ("yyyymmddhhmmss-2.to"): the "usr"/"grp" datagram texts that were broadcast,
//   one a line. It is written whole under a temporary name and then renamed, so that it is either
//   complete or absent; a file that does not end with a line break, or holds a line that is not a
//   message datagram naming its own message file, is broken and read as nothing.
// - the scheduler's journal of a day "yyyymmdd.sch.to": one line per scheduled message it sent, the
//   moment of sending "yyyymmddhhmmss", a blank and the datagram text. Lines are appended whole; a last
//   line without its line break (being written) and a line that does not read are passed over.
// Both names begin with the date, so the purge of old message files removes them with the messages.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace AddressingFile
{
// ".to".
QString extension();
// The addressing file of a message file: "20261213073000.rtf" -> "20261213073000.to". Empty when the
// message file's name does not end with ".rtf".
QString nameFor(const QString& messageFile);
// The message file an addressing file belongs to: "20261213073000.to" -> "20261213073000.rtf".
QString messageFileOf(const QString& addressingFile);
// Writes the non-empty datagram texts as the addressing file of messageFile in msgPath, whole or not at
// all. False, with the reason in *error, when it could not be written (or nothing was to be written).
bool write(const QString& msgPath, const QString& messageFile, const QStringList& datagrams,
           QString* error = nullptr);
// The datagram texts of an addressing file's bytes; false (and nothing) when the file is broken or
// half-written.
bool parse(const QByteArray& bytes, const QString& messageFile, QStringList* datagrams);

// The scheduler's journal of a day: "yyyymmdd.sch.to".
QString journalName(const QDate& day);
// True for a name of that form.
bool isJournalName(const QString& name);
// Appends one line (the moment and the datagram text) to the journal of the moment's day in msgPath,
// creating it when missing; *created tells whether this call created it. False, with the reason in
// *error, when the line could not be written whole.
bool appendJournal(const QString& msgPath, const QDateTime& when, const QString& datagram,
                   bool* created = nullptr, QString* error = nullptr);
struct JournalLine {
    QString stamp; // "yyyymmddhhmmss"
    QString datagram;
};
// The whole, readable lines of a journal's bytes, in file order.
QVector<JournalLine> parseJournal(const QByteArray& bytes);

// The largest addressing file or journal that is read; a larger one is taken as broken.
constexpr qint64 MaxBytes = 4 * 1024 * 1024;
} // namespace AddressingFile
