#include "client/admin/consolepassword.h"

bool ConsolePassword::change(modTidings&, QWidget*)
{
    return false;
}
