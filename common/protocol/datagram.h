#pragma once
// The datagrams the programs broadcast on the LAN, as pure text functions (no sockets).
//
// A datagram names a message file in the shared folder and its addressees, or carries a control
// command. Fields are separated by "|" and the kind is the first three characters:
//   usr|recipient|sender|file        a message to one user
//   grp|mask|sender|file             a message to the groups marked in mask
//   ctu|recipient|command            a control command to one user
//   ctg|mask|command                 a control command to the groups marked in mask
//   schupd<computer>                 the scheduler's reload request and its answer
// A mask has one character per group 1..16: "x" when the group is addressed, "o" when not.
// The file and the command run to the end of the datagram, so they may themselves contain "|".
// On the wire the text is 8-bit Windows-1252.
#include <QByteArray>
#include <QList>
#include <QString>

namespace Datagram
{

// The largest payload one UDP datagram can carry over IPv4.
constexpr int MaxBytes = 65507;
// Number of message groups, and so of characters in a full mask.
constexpr int GroupCount = 16;

enum class Kind {
    Usr,      // message to a user
    Grp,      // message to groups
    Ctu,      // control command to a user
    Ctg,      // control command to groups
    Sch,      // scheduler reload request / answer
    Empty,    // the empty datagram a program sends when it prepares its socket
    Unknown,  // not one of the kinds above (a computer-name announcement, junk); ignored
    Malformed // a known kind without the separators (or with characters) its form needs; ignored
};

struct Decoded {
    Kind kind = Kind::Empty;
    QString recipient; // usr, ctu: the addressed user id, exactly as sent
    QString mask;      // grp, ctg: the group mask, exactly as sent
    QString sender;    // usr, grp: the sender as the message list shows it (trimmed)
    QString senderRaw; // usr, grp: the sender field exactly as sent
    QString file;      // usr, grp: the message file name (everything after the third "|")
    QString command;   // ctu, ctg: the control command (everything after the second "|")
    QString computer;  // sch: the computer name after "schupd"
};

// ---- building ---------------------------------------------------------------------------------------
// The builders do not check their fields: a "|" inside a recipient, mask or sender shifts every later
// field for the receiver.
QString usr(const QString& recipient, const QString& sender, const QString& file);
QString grp(const QString& mask, const QString& sender, const QString& file);
QString ctu(const QString& recipient, const QString& command);
QString ctg(const QString& mask, const QString& command);
QString schupd(const QString& computer);
// The mask for the given group numbers 1..16; numbers outside that range are ignored.
QString groupMask(const QList<int>& groups);

// ---- reading ----------------------------------------------------------------------------------------
// Splits a received text. The kind is compared case-sensitively; p1 is the first "|", p2 the next one
// after p1, p3 the next one after p2. A text of a known kind with fewer separators than its form needs,
// or holding a NUL character (no field the programs write can hold one), is Malformed.
Decoded decode(const QString& text);

// True when some group 1..16 is marked "x" in both the mask and the user's own groups; characters
// beyond the shorter of the two count as "o".
bool groupsMatch(const QString& mask, const QString& userGroups);

// True when a usr/ctu datagram names exactly this user id, or a grp/ctg datagram's mask shares a group
// with the user's groups. Every other kind addresses nobody.
bool isAddressed(const Decoded& d, const QString& userId, const QString& userGroups);

// ---- control commands -------------------------------------------------------------------------------
enum class CommandKind {
    DwnApp, // "dwnapp|": end the client
    LogOff, // "logoff|"
    Reboot, // "reboot|"
    ShtDwn, // "shtdwn|"
    UpdUsr, // "updusr|": reload the user's profile
    Shella, // "shella|" + command line
    PlyWav, // "plywav|" + sound file
    MsgBox, // "msgbox|" + icon digit 0-3 + text
    None    // anything else: ignored
};

struct Command {
    CommandKind kind = CommandKind::None;
    QString argument; // Shella, PlyWav, MsgBox: everything after the seven-character prefix
    int icon = -1;    // MsgBox: the icon digit 0-3
    QString text;     // MsgBox: the text after the digit
};

// The plain commands are compared whole and exactly first ("logoff|x" is none of them); only when
// none matches are the first seven characters compared with the prefixed ones. A message box whose
// icon is not a digit 0-3 is None.
Command parseCommand(const QString& command);

// ---- the wire ---------------------------------------------------------------------------------------
// Characters without a Windows-1252 byte are sent as "?".
QByteArray encode(const QString& text);
QString decodeBytes(const QByteArray& bytes);

} // namespace Datagram
