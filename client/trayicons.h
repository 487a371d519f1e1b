#pragma once
// The pictures of the program: the administrator's and the client's notification-area icons.
#include <QIcon>

namespace TrayIcons
{
QIcon Admin();
QIcon Client();
// The icon of the mode marked for unread messages: a bright disc with their number (9+ above nine).
QIcon Attention(bool admin, int unread);
} // namespace TrayIcons
