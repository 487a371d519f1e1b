#pragma once
// Messages a PC missed: the addressing files and scheduler journals of the Messages folder
// (addressingfile.h) read with the receiver's own addressing rules, and the record of what this user on
// this computer has listed already.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

namespace MissedScan
{
// One message addressed to this PC.
struct Entry {
    QString stamp;          // its moment "yyyymmddhhmmss": the message file's name, or the journal line
    QString file;           // the message file, trimmed
    QString sender;         // the sender field, trimmed
    QString to;             // "usr": the recipient field, trimmed; "grp": empty
    QString mask;           // "grp": the group mask; "usr": empty
    bool scheduled = false; // from the scheduler's journal
};

// Who is asking: the address name and the group mask the receiver compares with.
struct Me {
    QString userId;
    QString userGroups;
};

struct Result {
    QVector<Entry> entries; // oldest first
    int filesRead = 0;      // addressing files and journals read
    int broken = 0;         // broken or half-written addressing files passed over
    bool reachable = true;  // false when the Messages folder could not be read
};

// Reads the addressing files and journals of msgPath whose names (and, in a journal, whose lines) are
// not older than fromStamp ("yyyymmddhhmmss"; empty: all) and whose date lies after purgedThrough (the
// last day the purge removes; invalid: no such limit). An entry is taken when a datagram of it addresses
// me exactly as the receiver decides ("usr": the recipient equals the user id; "grp": the mask shares a
// group with the user's groups) and its message file is still in the folder; a message file is taken
// once however many of its lines address me.
Result scan(const QString& msgPath, const Me& me, const QString& fromStamp, const QDate& purgedThrough);

// The last day whose message files the purge removes for a retention setting ("7": today - 7 days);
// invalid when the setting is not a whole number of days of at least 0 (the purge then removes nothing).
QDate purgedThrough(const QString& retentionDays, const QDate& today);

// What this user on this computer has listed: kept in the user's own configuration folder.
class State
{
public:
    // How far before the last scan the next one reads again: the clocks of the PCs differ, and a file
    // may reach the share late.
    static constexpr int MarginHours = 12;
    // How near a scheduled send in the journal must be to a message of the same file heard while
    // running to be that message.
    static constexpr int ScheduleToleranceMinutes = 15;

    // "missed-<computer>-<user>.txt".
    static QString fileName(const QString& computer, const QString& userId);

    // A missing file is an empty state (the first start: the whole retention period is read). False when
    // the file exists and cannot be read.
    bool load(const QString& path);
    // Written whole (temporary file, then rename); the folder is made when missing.
    bool save(const QString& path) const;

    // The moment of the last scan by this PC's clock ("yyyymmddhhmmss"); empty before the first.
    QString seen;
    // Where the next scan starts: seen less the margin; empty when seen is.
    QString scanFrom() const;
    // The scan has looked up to now: seen becomes now, and names too old to be read again are dropped.
    void scanned(const QDateTime& now);

    // Whether an entry is listed already: a message file of its own ("yyyymmddhhmmss.rtf" with an
    // addressing file) by its name; a scheduled one by its file and a moment within the tolerance.
    bool isListed(const Entry& entry) const;
    // Records a listed message file at a moment: the moment a scan found it, or the moment it was heard;
    // a file named by a later moment is kept until that moment.
    void noteListed(const QString& file, const QString& stamp);
    // The entries of a scan that are not listed yet, in their order.
    QVector<Entry> unlisted(const QVector<Entry>& found) const;

    struct Listed {
        QString stamp;
        QString file;
    };
    QVector<Listed> listed;
};
} // namespace MissedScan
