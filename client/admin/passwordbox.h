#pragma once
// The password boxes of the console: what is typed is shown as one "*" per character, whatever the
// style's own mask character, and no more than the longest password is taken.
#include <QLineEdit>
#include <QString>

namespace PasswordBox
{
inline void hideTyping(QLineEdit* box, int maxLength)
{
    box->setEchoMode(QLineEdit::Password);
    box->setMaxLength(maxLength);
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42; lineedit-password-mask-delay: 0;"));
}
} // namespace PasswordBox
