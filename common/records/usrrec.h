#pragma once
// TidingsUsr.dat: one 147-byte profile record per user (or per computer), and the profile routines
// over it.
#include "common/records/recordfile.h"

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
    // The whole record; recNo is written from n, the record's own number, and the key trimmed.
    QByteArray toBytes(int n) const;
    // This record with the user's personal defaults (fields 9-14) of other.
    UsrRec withDefaultsOf(const UsrRec& other) const;
    // A record whose trimmed Login is empty is a free slot.
    static bool isFree(const QByteArray& record);
};

namespace UsrFile
{
QString path(const QString& dataPath);
// Number (from 1) of the first record whose Login equals key, both trimmed and in lower case; 0 when
// there is none. An empty key matches nothing: a free slot belongs to nobody.
int findKey(const QVector<QByteArray>& records, const QString& key);

// The profile routines over the file in dataPath. Each stops at the first error and says why in error.

// The profiles in file order, fields as stored; free slots are skipped.
QVector<UsrRec> UsrRecLst(const QString& dataPath, FileError* error);
// Record n as stored.
UsrRec UsrRecDsp(const QString& dataPath, int n, FileError* error);
// Number of the record whose key equals key, as findKey; 0 when none.
int UsrRecChkExist(const QString& dataPath, const QString& key, FileError* error);
// A new profile, written whole into the first free record or else after the last: RecNo its number,
// mode, notify, group mask, send-list flag, key and description from rec, the user's personal defaults
// blank. Finding the record and writing it is one step under the file's lock, and the key is checked
// again there: when a record holds it by then (another console added it), nothing is written and error
// is FileError::DuplicateKey. Returns the record number, 0 on error.
int UsrRecAdd(const QString& dataPath, const UsrRec& rec, FileError* error);
// Rewrites record n whole from rec (personal defaults included), RecNo from n.
bool UsrRecUpd(const QString& dataPath, int n, const UsrRec& rec, FileError* error);
// The console's update of the record it showed: record n is read again under the lock and rewritten
// whole from rec, except the user's personal defaults (fields 9-15), which keep what the record holds
// at that moment (the user may have changed them since it was shown). When the record no longer holds
// the key it held when shown (deleted, or given to another profile, on another PC), nothing is written
// and error is FileError::ChangedElsewhere.
bool UsrRecUpd(const QString& dataPath, int n, const UsrRec& rec, const QString& shownKey, FileError* error);
// Frees record n in place: RecNo kept, every other field blank; the file never shrinks.
bool UsrRecDel(const QString& dataPath, int n, FileError* error);
// The console's delete of the record it showed: as UsrRecDel, checked under the lock; a record another
// console freed already stays free, one that holds another key by now is left alone
// (FileError::ChangedElsewhere).
bool UsrRecDel(const QString& dataPath, int n, const QString& shownKey, FileError* error);
} // namespace UsrFile
