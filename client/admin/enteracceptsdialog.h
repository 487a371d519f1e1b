#pragma once
// The base of the password dialogs: the Enter key accepts wherever the focus is (the dialog sees the key
// before its controls), and every way out unloads the dialog once.
#include "common/ui/positioneddialog.h"

#include <initializer_list>

class EnterAcceptsDialog : public PositionedDialog
{
    Q_OBJECT
public:
    using PositionedDialog::PositionedDialog;

public slots:
    // Escape, Alt+F4, the close box, Accept and Cancel pass here: Form_Unload, unless the dialog is busy.
    void done(int result) override;

protected:
    // What Enter does.
    virtual void enterPressed() = 0;
    // False while the dialog must stay (it waits for a window it opened).
    virtual bool mayClose() const { return true; }
    // Enter typed in these controls goes to enterPressed().
    void takeEnter(std::initializer_list<QWidget*> controls);
    bool eventFilter(QObject* watched, QEvent* event) override;
};
