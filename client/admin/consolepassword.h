#pragma once
// The console password: kept in TidingsSys.ini as a salted, slow hash, never as its text.
#include <QString>

class modTidings;
class QWidget;

namespace ConsolePassword
{
// Asks for the old password and the new one twice, and stores the new one. True when it was changed.
bool change(modTidings& mod, QWidget* parent);
} // namespace ConsolePassword
