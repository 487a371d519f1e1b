#pragma once
// The console password: kept in TidingsSys.ini as a salted, slow hash, never as its text.
//
//   [Console]
//   Salt=<32 hex digits>        made once per installation, with the first password set
//   Iterations=<number>         PBKDF2 rounds, measured then to take about 50 ms on that PC
//   Hash=<64 hex digits>        PBKDF2-HMAC-SHA256 of the password's UTF-8 bytes
//
// Salt and Iterations are written only while no password is set, so a change writes the one Hash entry
// and a file is never left with half a password. While no Hash is stored the first password (README)
// opens the console, which then asks for a password of the office's own. Every check derives a key, so
// each attempt costs the same time whether the typed text is right or not.
#include "common/records/recordfile.h"

#include <QByteArray>
#include <QString>

class modTidings;
class QWidget;

namespace ConsolePassword
{
// The password that opens the console while none is set.
QString firstPassword();
// The longest password the dialogs take.
constexpr int MaxLength = 12;
// About how long one derivation takes, in milliseconds.
constexpr int TargetMs = 50;

enum class Check {
    Accepted,      // the stored password
    FirstPassword, // none is stored and the first password was typed: a new one must be chosen
    Wrong,         // anything else
    Unreadable,    // TidingsSys.ini cannot be read (the reason in *error)
    Damaged        // the [Console] entries are not a salt, a round count and a hash (the reason in *error)
};

// Compares the typed text, exactly, with the password kept in iniPath.
Check verify(const QString& iniPath, const QString& typed, FileError* error = nullptr);
// True when a password of the office's own is stored (a Hash entry).
bool isSet(const QString& iniPath);
// Keeps password as the console password: Salt and Iterations first when they are missing, then Hash.
// False with the reason in *error when the file cannot be written; the password kept before stays.
bool store(const QString& iniPath, const QString& password, FileError* error = nullptr);

// PBKDF2-HMAC-SHA256, 32 bytes.
QByteArray derive(const QString& password, const QByteArray& salt, int iterations);
// The round count that takes about TargetMs on this PC (measured once per program run).
int calibratedIterations();

// The windows: both ask over the console and say what went wrong in a notice; wrong entries leave the
// dialog open. True when a new password was stored.
// Asks for the old password and the new one twice, and stores the new one.
bool change(modTidings& mod, QWidget* parent);
// Asks for a new password twice after the first password opened the console.
bool chooseFirst(modTidings& mod, QWidget* parent);
} // namespace ConsolePassword
