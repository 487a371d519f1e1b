/*
 * Builds the datagram texts for a send from the list rows, and the signature line, without
 * touching any widget. A user send yields one entry per row, empty for a row not chosen, so an
 * entry's position matches its row; a group send yields a single entry whose mask marks every
 * chosen group number.
 */
#include "client/send/sendlist.h"

#include "common/protocol/datagram.h"
#include "common/timetext.h"

QString SendList::emptyMask()
{
    return QString(Datagram::GroupCount, QLatin1Char('o'));
}

SendList::Built SendList::forUsers(const QList<Candidate>& items, const QString& sender, const QString& file)
{
    Built b;
    b.mask = emptyMask();
    // Capped at 32767 so it fits qint16; rows past the cap get no entry.
    b.count = static_cast<qint16>(qMin<qsizetype>(items.size(), 32767));
    for (int i = 0; i < b.count; ++i) {
        const Candidate& c = items.at(i);
        if (c.selected) {
            // Names are compared in lower case on the receiving PC, as every PC knows itself.
            b.entries.append(Datagram::usr(c.text.trimmed().toLower(), sender, file));
            b.pending = true;
        } else {
            b.entries.append(QString());
        }
    }
    return b;
}

SendList::Built SendList::forGroups(const QList<Candidate>& items, const QString& sender, const QString& file)
{
    Built b;
    QList<int> groups;
    for (const Candidate& c : items) {
        if (!c.selected)
            continue;
        bool ok = false;
        const int n = c.tag.trimmed().toInt(&ok);
        // Tags that do not parse, or lie outside 1..GroupCount, are skipped; "03" gives 3.
        if (ok && n >= 1 && n <= Datagram::GroupCount)
            groups.append(n);
    }
    b.mask = Datagram::groupMask(groups);
    b.pending = !groups.isEmpty();
    b.entries.append(b.pending ? Datagram::grp(b.mask, sender, file) : QString());
    return b;
}

QString SendList::signatureLine(const QString& signature, const QDateTime& when, const QString& timeFormat)
{
    return QStringLiteral("From: ") + signature + QStringLiteral(", ") + TimeText::messageDate(when.date()) +
           QStringLiteral(" @ ") + TimeText::clock(when.time(), timeFormat, TimeText::Form::Signature);
}
