#pragma once
// The console's "LAN PC Control" tab (frame fraControl): remote-control commands to other PCs. The tab
// stays locked until the control password is typed; then a command is chosen with its argument, the
// recipients are picked by group or by user (or computer), and Send broadcasts one "ctg" datagram for
// all chosen groups, or one "ctu" datagram per chosen user in list order, after a question.
#include "client/admin/consoletab.h"

#include <QString>

class modTidings;
class frmTidingsSystem;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QWidget;

class LanControlTab : public ConsoleTab
{
public:
    LanControlTab(modTidings& mod, frmTidingsSystem& console, QWidget* fraControl);
    ~LanControlTab() override;
    // The initial state: everything locked until the control password is typed.
    void load() override;
    // The tab was chosen: the focus goes to the control password while none was typed.
    void chosen() override;

    // The text that unlocks the tab, compared exactly.
    static QString controlPassword();
    // The command of each option, before its argument.
    static QString commandOf(int index);
    // Longest argument of a program or a sound file.
    static constexpr int ArgumentMax = 128;

    void txtPassword_Change();
    void optControl_Click(int index);
    void optMsgBox_Click(int index);
    // 0: groups ("ctg"), 1: users or computers ("ctu"). Refills the list with nothing selected.
    void optSndType_Click(int index);
    void lvSend_Click();
    void lvSend_ColumnClick(int column);
    void txtControlFind_Change();
    void txtControlFind_KeyDown();
    // 0: Clear All, 1: Select All; nothing while the list is empty.
    void cmdSelect_Click(int index);
    void cmdSend_Click();
    void cmdCancel_Click();
    // "Protect control commands...": the console's signing key and its "also send unsigned".
    void cmdProtect_Click();
    // Builds the datagrams of gsCtlCommand for the chosen recipients and broadcasts them.
    void SendMessage();

    // Chooses an option as a click on it does.
    void chooseControl(int index);
    void chooseSndType(int index);

    bool unlocked() const { return m_unlocked; }
    int msgBoxDigit() const { return m_msgBoxDigit; }
    int sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }

    QLabel* lblPassword = nullptr;
    QLineEdit* txtPassword = nullptr;
    QRadioButton* optControl[7] = {};
    QLineEdit *txtRunApp = nullptr, *txtPlayWav = nullptr, *txtMsgBox = nullptr;
    QWidget* fraMsgBox = nullptr;
    QRadioButton* optMsgBox[4] = {};
    QRadioButton* optSndType[2] = {};
    QLineEdit* txtControlFind = nullptr;
    QTreeWidget* lvSend = nullptr;
    QPushButton* cmdSelect[2] = {};
    QCheckBox* chkInclude = nullptr;
    QPushButton *cmdSend = nullptr, *cmdCancel = nullptr;
    QPushButton* cmdProtect = nullptr;

private:
    void buildControls();
    void setArgumentBox(QLineEdit* box, bool enabled);
    void setMsgBoxIcons(bool enabled);
    void clearMsgBoxIcons();
    // Deselects every item without counting as the user's choice.
    void deselectAll();
    bool anySelected() const;
    int chosenControl() const;
    void sortList();

    modTidings& m;
    frmTidingsSystem& m_console;
    QWidget* m_frame;
    bool m_unlocked = false;
    int m_msgBoxDigit = 0;
    QString m_commandCaption;
    bool m_recipientChosen = false;
    bool m_selectingAll = false;
    // Set while the find box or the program changes the selection: it is not the user's choice yet.
    bool m_finding = false;
    bool m_sorted = false;
    int m_sortColumn = 0;
    bool m_sortAscending = true;
};
