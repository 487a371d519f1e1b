#pragma once
// The pure parts of sending a message: the datagram texts left for the main window, and the "From:"
// line that signs the outgoing message. No windows, so tests check them directly.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace SendList
{
// The mask with no group chosen.
QString emptyMask();

// One entry of the recipient list, in list order.
struct Candidate {
    QString text; // the item text: a login or computer name, or a group name
    QString tag;  // the item tag: the group number "01".."16" in a group list
    bool selected = false;
};

struct Built {
    QStringList entries;  // the datagram texts; a user send keeps an empty text per unselected item
    qint16 count = 0;     // a user send: number of entries (= number of items)
    QString mask;         // a group send: the mask of the chosen groups
    bool pending = false; // at least one datagram to broadcast
};

// A user send: one entry per item, "usr|recipient|sender|file" for a selected one (recipient the item
// text without surrounding blanks), an empty text for the others.
Built forUsers(const QList<Candidate>& items, const QString& sender, const QString& file);
// A group send: one entry "grp|mask|sender|file", the mask marking the group number in the tag of every
// selected item; the entry is left empty when no group is chosen.
Built forGroups(const QList<Candidate>& items, const QString& sender, const QString& file);

// "From: " + signature + ", " + date + " @ " + time, the date as "m/d/yy", the time as "h:mm am/pm" for
// "12hr", else "h:mm" on the 24-hour clock (the line break that goes before it is not part of it).
QString signatureLine(const QString& signature, const QDateTime& when, const QString& timeFormat);
} // namespace SendList
