#pragma once
// TidingsSch.dat: one 212-byte record per scheduled message (one recipient, and for a weekly schedule
// one weekday), and the schedule routines over it. The client's schedule editor is the file's only
// writer; the scheduler only reads it.
#include "common/records/recordfile.h"

struct SchRec {
    static constexpr int Length = 212;
    static constexpr FieldDef RecNo{0, 3};
    static constexpr FieldDef SchType{3, 6};
    static constexpr FieldDef SchDate{9, 10};
    static constexpr FieldDef SchDay{19, 3};
    static constexpr FieldDef SchTime{22, 8};
    static constexpr FieldDef RcptType{30, 3};
    static constexpr FieldDef RcptNo{33, 2};
    static constexpr FieldDef SentBy{35, 24};
    static constexpr FieldDef SendTo{59, 24};
    static constexpr FieldDef MsgFile{83, 128};
    static constexpr FieldDef RecEnd{211, 1};

    // Field values: as stored after fromBytes, trimmed (RecNo excepted) after SchFile::SchRecLst.
    //   schType  "Once", "Day" or "Daily"; shown only, the shape of date and day decides when it is due
    //   schDate  "mm/dd/yyyy" for a one-time schedule, else blank
    //   schDay   "Sun" ... "Sat" for a weekly schedule, else blank
    //   schTime  "hh:mm AM" / "hh:mm PM" on the 12-hour clock, "hh:mm" on the 24-hour clock
    //   rcptType "Grp" or "Usr"; rcptNo the recipient's number in the directory, written only
    //   sentBy   who added or last updated it; sendTo the group name or the profile key
    //   msgFile  the message file in the Messages folder; blank marks a free slot
    QString recNo, schType, schDate, schDay, schTime, rcptType, rcptNo, sentBy, sendTo, msgFile;

    static SchRec fromBytes(const QByteArray& record);
    // The whole record; recNo is written from n, the record's own number.
    QByteArray toBytes(int n) const;
    // A record whose trimmed MsgFile is empty is a free slot.
    static bool isFree(const QByteArray& record);
    // Every field but recNo without surrounding blanks.
    SchRec trimmed() const;
    // The same schedule as the schedule lists show it: the eight listed fields equal once trimmed
    // (RecNo and RcptNo are not compared).
    bool sameAs(const SchRec& other) const;

    // The record number of a listed record (its RecNo as a number), 0 when it is not one.
    int number() const;
    // A recipient's directory number as RcptNo holds it: at least two digits, "7" -> "07".
    static QString recipientNumber(int n);
    // The time field from the editor's boxes: hour, ":", minute, one blank, AM/PM (empty on the 24-hour
    // clock, which leaves five characters and the field's blanks).
    static QString timeText(const QString& hour, const QString& minute, const QString& amPm);
};

namespace SchFile
{
QString path(const QString& dataPath);
// How many more schedules the file takes: its free slots plus the record numbers not used yet.
int room(const QString& dataPath, FileError* error);

// The schedule routines over the file in dataPath. Each stops at the first error and says why in error.

// The used schedules in file order, every field trimmed but RecNo (kept as stored, three characters);
// free slots are skipped. numbers, when given, gets the number of the record holding each one: the
// number the routines below take, which is its RecNo unless the file was damaged. A missing file is
// created empty (a folder that refuses it is no error here: the list is just empty).
QVector<SchRec> SchRecLst(const QString& dataPath, FileError* error, QVector<int>* numbers = nullptr);
// Record n as stored.
SchRec SchRecDsp(const QString& dataPath, int n, FileError* error);
// Writes each record whole into the first free slot or, with none free, after the last record; the
// records are counted afresh for each one, so the records written before it count. The record numbers
// taken are appended to written, in order. All of it is one step under the file's lock. When the file
// has no room for all of them (record numbers run to 999) nothing is written and error says the file
// is full.
bool SchRecAdd(const QString& dataPath, const QVector<SchRec>& recs, QVector<int>* written, FileError* error);
// Rewrites record n whole from rec, RecNo from n.
bool SchRecUpd(const QString& dataPath, int n, const SchRec& rec, FileError* error);
// The editor's update of a schedule it shows: record n is rewritten only while it still holds that
// schedule (sameAs shown), read and written in one step under the lock; otherwise nothing is written
// and error says the record was changed on another PC.
bool SchRecUpd(const QString& dataPath, int n, const SchRec& rec, const SchRec& shown, FileError* error);
// Frees each record of the numbers in place, in one step under the file's lock: RecNo kept, every other
// field blank; the file never shrinks. A number beyond the end of the file names no schedule and is
// passed over.
bool SchRecDel(const QString& dataPath, const QVector<int>& numbers, FileError* error);
// The editor's delete of a schedule it shows: record n is freed only while it still holds that schedule
// (a record freed meanwhile stays free and counts as done); a record another PC has filled with another
// schedule is left alone and error says so.
bool SchRecDel(const QString& dataPath, int n, const SchRec& shown, FileError* error);
} // namespace SchFile
