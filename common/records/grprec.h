#pragma once
// TidingsGrp.dat: the sixteen message groups, 23-byte records, record i for group i, and the group
// routines over it.
#include "common/records/recordfile.h"

#include <QStringList>

struct GrpRec {
    static constexpr int Length = 23;
    static constexpr int Count = 16;
    static constexpr FieldDef GrpNo{0, 2};
    static constexpr FieldDef GrpName{2, 20};
    static constexpr FieldDef RecEnd{22, 1};

    // Field values as stored (trailing blanks kept).
    QString grpNo, grpName;

    static GrpRec fromBytes(const QByteArray& record);
    // The whole record; grpNo is written from n, the group's number.
    QByteArray toBytes(int n) const;
    // A group whose trimmed name is empty is not in use.
    static bool isFree(const QByteArray& record);
};

namespace GrpFile
{
QString path(const QString& dataPath);
// The groups in use in file order, fields as stored.
QVector<GrpRec> used(const QString& dataPath, FileError* error);
// The sixteen group names, trimmed, indexed 0..15 for groups 1..16; empty for an unused group or a
// record the file does not hold. Only reads.
QStringList names(const QString& dataPath, FileError* error);
// Writes the initial table: group 1 "All Users", groups 2..16 unnamed.
bool initialise(const QString& dataPath, FileError* error);
// Writes the record of group n whole with the name.
bool writeGroup(const QString& dataPath, int n, const QString& name, FileError* error);

// The console's reading of the table: a file without records is given the initial table first (created
// tells), then the sixteen names as names() gives them. A file of more than sixteen records gives the
// names and error 9: there are only sixteen groups.
QStringList GrpRecLst(const QString& dataPath, bool* created, FileError* error);
// For each group 1..16 whose typed name, trimmed, differs from its stored name (index 0..15, a missing
// entry counting as empty), writes the group's record whole with the trimmed name; the other records
// are not written. Stops at the first error; the records written by then stay written.
bool GrpRecUpd(const QString& dataPath, const QStringList& stored, const QStringList& typed,
               FileError* error);
} // namespace GrpFile
