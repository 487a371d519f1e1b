/*
 * Names, writes and reads the per-message addressing files and the scheduler's daily journals.
 * Texts pass through CodePage in both directions. write builds the whole file in memory and
 * commits it through QSaveFile, while appendJournal adds one stamped line in place. The readers
 * share lines() and the MaxBytes limit: parse rejects the whole file on any bad line or an unended
 * last line, while parseJournal skips bad lines and the unended tail.
 */
#include "common/missed/addressingfile.h"

#include "common/codepage.h"
#include "common/protocol/datagram.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace
{
const QLatin1String kRtf(".rtf");
const QLatin1String kJournalTail(".sch.to");

bool isMessageDatagram(const Datagram::Decoded& d)
{
    return d.kind == Datagram::Kind::Usr || d.kind == Datagram::Kind::Grp;
}

bool allDigits(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The lines of a text file: split at LF, a CR before it dropped. The piece after the last LF is left
// out and reported through *tail.
QList<QByteArray> lines(const QByteArray& bytes, QByteArray* tail)
{
    // split always returns at least one piece, so takeLast has something to take even for empty
    // bytes: "a\r\nb\r\n" gives "a", "b" and an empty tail, and "a\r\nb" gives "a" with tail "b".
    QList<QByteArray> list = bytes.split('\n');
    *tail = list.takeLast();
    for (QByteArray& line : list) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return list;
}
} // namespace

namespace AddressingFile
{
QString extension()
{
    return QStringLiteral(".to");
}

QString nameFor(const QString& messageFile)
{
    // The size test keeps a bare ".rtf" from turning into ".to".
    if (!messageFile.endsWith(kRtf) || messageFile.size() == kRtf.size())
        return {};
    return messageFile.left(messageFile.size() - kRtf.size()) + extension();
}

QString messageFileOf(const QString& addressingFile)
{
    // Journal names also end with ".to"; without this test "yyyymmdd.sch.to" would map to a
    // message file.
    if (!addressingFile.endsWith(extension()) || isJournalName(addressingFile))
        return {};
    return addressingFile.left(addressingFile.size() - extension().size()) + kRtf;
}

bool write(const QString& msgPath, const QString& messageFile, const QStringList& datagrams, QString* error)
{
    const QString name = nameFor(messageFile);
    QByteArray bytes;
    for (const QString& text : datagrams) {
        if (!text.isEmpty())
            bytes += CodePage::fromUnicode(text) + "\r\n";
    }
    if (name.isEmpty() || bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("nothing to write for %1").arg(messageFile);
        return false;
    }
    QSaveFile file(QDir(msgPath).filePath(name));
    // On a short write or a failed commit, cancelWriting discards the temporary file, so an
    // earlier addressing file of that name stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

bool parse(const QByteArray& bytes, const QString& messageFile, QStringList* datagrams)
{
    datagrams->clear();
    if (bytes.isEmpty() || bytes.size() > MaxBytes)
        return false;
    QByteArray tail;
    const QList<QByteArray> list = lines(bytes, &tail);
    if (!tail.isEmpty())
        return false; // cut short: the last line has no line break
    QStringList texts;
    for (const QByteArray& line : list) {
        const QString text = CodePage::toUnicode(line);
        const Datagram::Decoded d = Datagram::decode(text);
        // The file field must equal messageFile after trimming, so an addressing file copied or
        // renamed beside another message reads as broken.
        if (!isMessageDatagram(d) || d.file.trimmed() != messageFile)
            return false;
        texts.append(text);
    }
    *datagrams = texts;
    return true;
}

QString journalName(const QDate& day)
{
    return day.toString(QStringLiteral("yyyyMMdd")) + kJournalTail;
}

bool isJournalName(const QString& name)
{
    // Eight digits then ".sch.to", fifteen characters in all; the digits are not checked as a real
    // date.
    return name.size() == 8 + kJournalTail.size() && name.endsWith(kJournalTail) && allDigits(name.left(8));
}

bool appendJournal(const QString& msgPath, const QDateTime& when, const QString& datagram, bool* created,
                   QString* error)
{
    QFile file(QDir(msgPath).filePath(journalName(when.date())));
    // Asked before open, since opening ReadWrite creates a missing file.
    const bool existed = file.exists();
    if (created)
        *created = false;
    if (!file.open(QIODevice::ReadWrite)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (created)
        *created = !existed;
    QByteArray line = when.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + ' ' +
                      CodePage::fromUnicode(datagram) + "\r\n";
    // A line an earlier failure left without its end is ended first, so that it spoils only itself.
    const qint64 size = file.size();
    // Only the file's final byte is read; anything but LF there means the previous line was left
    // unended.
    if (size > 0 && file.seek(size - 1) && file.read(1) != "\n")
        line.prepend("\r\n");
    const bool ok = file.seek(size) && file.write(line) == line.size() && file.flush();
    if (!ok && error)
        *error = file.errorString();
    file.close();
    return ok;
}

QVector<JournalLine> parseJournal(const QByteArray& bytes)
{
    QVector<JournalLine> result;
    if (bytes.size() > MaxBytes)
        return result;
    QByteArray tail;
    for (const QByteArray& line : lines(bytes, &tail)) {
        // At least sixteen bytes: fourteen stamp digits, the blank at index 14 and one byte of
        // datagram.
        if (line.size() < 16 || line.at(14) != ' ')
            continue;
        const QString stamp = QString::fromLatin1(line.left(14));
        // Digits alone are not enough: a stamp with month 13 fails fromString, and the line is
        // skipped.
        if (!allDigits(stamp) || !QDateTime::fromString(stamp, QStringLiteral("yyyyMMddHHmmss")).isValid())
            continue;
        const QString text = CodePage::toUnicode(line.mid(15));
        if (!isMessageDatagram(Datagram::decode(text)))
            continue;
        result.append({stamp, text});
    }
    return result;
}
} // namespace AddressingFile
