#pragma once
// The message box an administrator sends to a PC: the platform's standard box titled "System Message"
// with one OK button, shown without blocking the program and kept above other windows. It deletes
// itself when closed.
#include <QChar>
#include <QString>

class QMessageBox;

namespace RemoteMsgBox
{
// The icon by digit: '0' information, '1' exclamation, '2' critical (stop), '3' question. Shows the box
// and returns it at once; any other digit shows nothing and gives nullptr. The text is shown as given
// (plain text, never markup).
QMessageBox* show(QChar digit, const QString& text);
} // namespace RemoteMsgBox
