#pragma once
// The pictures of the program: the administrator's and the client's notification-area icons.
#include <QIcon>

namespace TrayIcons
{
QIcon Admin();
QIcon Client();
} // namespace TrayIcons
