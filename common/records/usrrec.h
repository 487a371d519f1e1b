#pragma once
// TidingsUsr.dat: one 147-byte profile record per user (or per computer).
#include "recordfile.h"

struct UsrRec {
    static constexpr int Length = 147;
    static constexpr FieldDef RecNo{0, 3};
    static constexpr FieldDef Mode{3, 1};
    static constexpr FieldDef Notify{4, 1};
    static constexpr FieldDef GrpMask{5, 16};
    static constexpr FieldDef InSendList{21, 1};
    static constexpr FieldDef Reserved1{22, 1};
    static constexpr FieldDef Login{23, 24};
    static constexpr FieldDef Desc{47, 40};
    static constexpr FieldDef SndType{87, 1};
    static constexpr FieldDef WavFile{88, 16};
    static constexpr FieldDef FontSize{104, 2};
    static constexpr FieldDef Color{106, 8};
    static constexpr FieldDef Bold{114, 1};
    static constexpr FieldDef Italic{115, 1};
    static constexpr FieldDef Reserved2{116, 30};
    static constexpr FieldDef RecEnd{146, 1};

    // Field values as stored (trailing blanks kept).
    QString recNo, mode, notify, grpMask, inSendList, login, desc, sndType, wavFile, fontSize, color, bold,
        italic;

    static UsrRec fromBytes(const QByteArray& record);
    // The whole record; recNo is written from n, the record's own number.
    QByteArray toBytes(int n) const;
    // A record whose trimmed Login is empty is a free slot.
    static bool isFree(const QByteArray& record);
};

namespace UsrFile {
QString path(const QString& dataPath);
// Adds a profile in the first free slot (or at the end); returns its record number, 0 on error.
int add(const QString& dataPath, UsrRec rec, FileError* error);
// Rewrites record n whole.
bool update(const QString& dataPath, int n, const UsrRec& rec, FileError* error);
// Blanks every field of record n in place; the file never shrinks.
bool remove(const QString& dataPath, int n, FileError* error);
} // namespace UsrFile
