#pragma once
// TidingsGrp.dat: the sixteen message groups, 23-byte records, record i for group i.
#include "recordfile.h"

#include <QStringList>

struct GrpRec {
    static constexpr int Length = 23;
    static constexpr int Count = 16;
    static constexpr FieldDef GrpNo{0, 2};
    static constexpr FieldDef GrpName{2, 20};
    static constexpr FieldDef RecEnd{22, 1};

    QString grpNo, grpName;

    static GrpRec fromBytes(const QByteArray& record);
    QByteArray toBytes(int n) const;
};

namespace GrpFile {
QString path(const QString& dataPath);
// The sixteen group names, trimmed, indexed 0..15 for groups 1..16; empty for an unused group or a
// record the file does not hold.
QStringList names(const QString& dataPath, FileError* error);
// Writes the initial table: group 1 "All Users", groups 2..16 unnamed.
bool initialise(const QString& dataPath, FileError* error);
bool update(const QString& dataPath, int n, const QString& name, FileError* error);
} // namespace GrpFile
