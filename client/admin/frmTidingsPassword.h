#pragma once
// The "System Password" dialog through which the administrator console is reached from the main window.
// The typed text is compared exactly with the console password; a wrong one is selected again without a
// message, as often as it is typed. The right one hides the dialog and opens the console modally; the
// dialog unloads when the console closes.
#include "client/admin/consolepassword.h"
#include "client/admin/enteracceptsdialog.h"

#include <functional>

class modTidings;
class QLabel;
class QLineEdit;
class QPushButton;

class frmTidingsPassword : public EnterAcceptsDialog
{
    Q_OBJECT
public:
    // Builds the dialog and runs Form_Load (centred over the main window).
    frmTidingsPassword(modTidings& mod, QWidget* owner);

    // Shows the dialog modally over the main window, and the console behind it.
    static void Run(modTidings& mod, QWidget* owner);

    void Form_Load();
    void cmdAccept_Click();
    void cmdCancel_Click();

    // Opens the console modally and returns when it has closed; newPasswordFirst: it was opened with the
    // first password. Tests give their own.
    std::function<void(bool newPasswordFirst)> openConsole;
    // What the last Accept found.
    ConsolePassword::Check lastCheck() const { return m_lastCheck; }

    QLabel* lblPassword = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton *cmdAccept = nullptr, *cmdCancel = nullptr;

protected:
    // Form_KeyDown: Enter is swallowed and accepts, wherever the focus is.
    void enterPressed() override { cmdAccept_Click(); }
    // The dialog waits, hidden, while the console it opened is up.
    bool mayClose() const override { return !m_opening; }
    void afterShow() override;

private:
    modTidings& m;
    QWidget* m_owner;
    ConsolePassword::Check m_lastCheck = ConsolePassword::Check::Wrong;
    bool m_opening = false;
};
