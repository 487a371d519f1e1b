/*
 * Finds the messages in the Messages folder that address this user, and remembers which of them
 * were listed. scan walks the "*.to" names and drops those of purged days or dated before
 * fromStamp. It reads journals line by line and addressing files whole, and keeps entries that
 * address me and whose message file still exists, sorted by moment. State holds seen and the
 * listed files: scanFrom derives the next fromStamp from seen, scanned moves seen on and prunes
 * listed, and unlisted, isListed and noteListed compare entries with listed by file and moment.
 */
#include "common/missed/missedscan.h"

#include "common/missed/addressingfile.h"
#include "common/protocol/datagram.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMultiHash>
#include <QSaveFile>

#include <algorithm>

namespace
{
const QString kStampFormat = QStringLiteral("yyyyMMddHHmmss");

bool allDigits(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The leading "yyyymmddhhmmss" of a name when it is one; empty when not.
QString stampOf(const QString& name)
{
    // A name shorter than fourteen characters gives a shorter left part, which the size test
    // rejects; the date itself is not checked here.
    const QString stamp = name.left(14);
    return stamp.size() == 14 && allDigits(stamp) ? stamp : QString();
}

QDateTime moment(const QString& stamp)
{
    return QDateTime::fromString(stamp, kStampFormat);
}

// The file field comes from a datagram and is joined to the folder path, so only a bare name
// passes: no separators, no "." or "..", no NUL.
bool plainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

bool readWhole(const QString& path, QByteArray* bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > AddressingFile::MaxBytes)
        return false;
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// The entry of a datagram text when it addresses me, as the receiver decides.
bool addressed(const QString& text, const MissedScan::Me& me, MissedScan::Entry* entry)
{
    const Datagram::Decoded d = Datagram::decode(text);
    if ((d.kind != Datagram::Kind::Usr && d.kind != Datagram::Kind::Grp) ||
        !Datagram::isAddressed(d, me.userId, me.userGroups))
        return false;
    entry->file = d.file.trimmed();
    entry->sender = d.sender.trimmed();
    entry->to = d.kind == Datagram::Kind::Usr ? d.recipient.trimmed() : QString();
    entry->mask = d.kind == Datagram::Kind::Grp ? d.mask : QString();
    return plainFileName(entry->file);
}
} // namespace

namespace MissedScan
{
QDate purgedThrough(const QString& retentionDays, const QDate& today)
{
    bool ok = false;
    // "7" gives today less seven days; "-1", "x" or an empty setting give an invalid date.
    const int days = retentionDays.trimmed().toInt(&ok);
    return ok && days >= 0 ? today.addDays(-days) : QDate();
}

Result scan(const QString& msgPath, const Me& me, const QString& fromStamp, const QDate& purgedThrough)
{
    Result result;
    if (!QFileInfo(msgPath).isDir()) {
        result.reachable = false;
        return result;
    }
    const QString purged =
        purgedThrough.isValid() ? purgedThrough.toString(QStringLiteral("yyyyMMdd")) : QString();
    // Hidden and System take in dot files and special entries too; the pattern matches both
    // addressing files and journals.
    QDirIterator it(msgPath, {QStringLiteral("*") + AddressingFile::extension()},
                    QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        const QString date = name.left(8);
        // "yyyymmdd" texts sort as their days, so a text comparison works; a date equal to purged
        // is a day the purge removes.
        if (date.size() < 8 || !allDigits(date) || (!purged.isEmpty() && date <= purged))
            continue;
        QByteArray bytes;
        if (AddressingFile::isJournalName(name)) {
            // A journal's name gives only its day; each line's full stamp is tested below.
            if (!fromStamp.isEmpty() && date < fromStamp.left(8))
                continue;
            ++result.filesRead;
            if (!readWhole(it.filePath(), &bytes))
                continue;
            for (const AddressingFile::JournalLine& line : AddressingFile::parseJournal(bytes)) {
                Entry entry;
                if ((fromStamp.isEmpty() || line.stamp >= fromStamp) &&
                    addressed(line.datagram, me, &entry)) {
                    entry.stamp = line.stamp;
                    entry.scheduled = true;
                    result.entries.append(entry);
                }
            }
            continue;
        }
        const QString stamp = stampOf(name);
        const QString messageFile = AddressingFile::messageFileOf(name);
        if (stamp.isEmpty() || messageFile.isEmpty() || (!fromStamp.isEmpty() && stamp < fromStamp))
            continue;
        ++result.filesRead;
        QStringList datagrams;
        if (!readWhole(it.filePath(), &bytes) || !AddressingFile::parse(bytes, messageFile, &datagrams)) {
            ++result.broken;
            continue;
        }
        // The break gives a message file one entry even when several of its lines (usr and grp)
        // address me.
        for (const QString& text : qAsConst(datagrams)) {
            Entry entry;
            if (addressed(text, me, &entry)) {
                entry.stamp = stamp;
                result.entries.append(entry);
                break;
            }
        }
    }
    // A message whose file has gone (deleted through the open dialog) has nothing to show.
    const QDir dir(msgPath);
    // Journal entries are dropped too when the message file of their scheduled send is gone.
    result.entries.erase(
        std::remove_if(result.entries.begin(), result.entries.end(),
                       [&dir](const Entry& e) { return !QFileInfo::exists(dir.filePath(e.file)); }),
        result.entries.end());
    // Fixed-width stamps compare as text in time order; entries of the same second are ordered by
    // file name.
    std::sort(result.entries.begin(), result.entries.end(), [](const Entry& a, const Entry& b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.file < b.file;
    });
    return result;
}

QString State::fileName(const QString& computer, const QString& userId)
{
    return QStringLiteral("missed-%1-%2.txt").arg(computer, userId);
}

bool State::load(const QString& path)
{
    seen.clear();
    listed.clear();
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Lines of any other form are skipped; of several valid seen lines, the last one wins.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("seen ")) && moment(line.mid(5)).isValid())
            seen = line.mid(5);
        else if (line.startsWith(QLatin1String("listed ")) && line.size() > 22 && line.at(21) == u' ' &&
                 moment(line.mid(7, 14)).isValid())
            listed.append({line.mid(7, 14), line.mid(22)});
    }
    return true;
}

bool State::save(const QString& path) const
{
    QDir().mkpath(QFileInfo(path).path());
    QByteArray bytes;
    if (!seen.isEmpty())
        bytes += "seen " + seen.toUtf8() + '\n';
    for (const Listed& l : listed)
        bytes += "listed " + l.stamp.toUtf8() + ' ' + l.file.toUtf8() + '\n';
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QString State::scanFrom() const
{
    const QDateTime last = moment(seen);
    // With MarginHours 12, a seen ending in 120000 gives 000000 of the same day.
    return last.isValid() ? last.addSecs(-3600LL * MarginHours).toString(kStampFormat) : QString();
}

void State::scanned(const QDateTime& now)
{
    seen = now.toString(kStampFormat);
    // A name older than the next scan's start by a further margin cannot be found again.
    const QString keepFrom = now.addSecs(-2 * 3600LL * MarginHours).toString(kStampFormat);
    listed.erase(std::remove_if(listed.begin(), listed.end(),
                                [&keepFrom](const Listed& l) { return l.stamp < keepFrom; }),
                 listed.end());
}

namespace
{
// Whether a listed moment stands for the entry: any moment for a message file of its own, a moment within
// the tolerance for a scheduled send.
bool sameMessage(const Entry& entry, const QString& listedStamp)
{
    if (!entry.scheduled)
        return true;
    const QDateTime at = moment(entry.stamp), when = moment(listedStamp);
    // The tolerance of 15 minutes is 900 seconds either way: a journal stamp 14 minutes from a
    // listed one matches, one 16 minutes away does not, and an unreadable stamp never matches.
    return at.isValid() && when.isValid() && qAbs(when.secsTo(at)) <= 60LL * State::ScheduleToleranceMinutes;
}
} // namespace

bool State::isListed(const Entry& entry) const
{
    return std::any_of(listed.begin(), listed.end(), [&entry](const Listed& l) {
        return l.file == entry.file && sameMessage(entry, l.stamp);
    });
}

QVector<Entry> State::unlisted(const QVector<Entry>& found) const
{
    // Grouping the listed stamps by file lets each entry test only the stamps of its own file.
    QMultiHash<QString, QString> byFile;
    for (const Listed& l : listed)
        byFile.insert(l.file, l.stamp);
    QVector<Entry> result;
    for (const Entry& e : found) {
        const auto stamps = byFile.values(e.file);
        if (std::none_of(stamps.begin(), stamps.end(), [&e](const QString& s) { return sameMessage(e, s); }))
            result.append(e);
    }
    return result;
}

void State::noteListed(const QString& file, const QString& stamp)
{
    const QString named = stampOf(file);
    // A stamp of 100000 for a file named for 110000 of the same day keeps 110000; a name without a
    // valid stamp, or with an earlier one, keeps stamp.
    const QString kept = named > stamp && moment(named).isValid() ? named : stamp;
    for (const Listed& l : qAsConst(listed)) {
        if (l.file == file && l.stamp == kept)
            return;
    }
    listed.append({kept, file});
}
} // namespace MissedScan
