#pragma once
// The base of every dialog of the programs. It keeps itself inside the desktop's work area whenever it is
// shown, moved (the window is painted anew) or resized, then runs its own activation routine; Escape,
// Alt+F4 and the close box are its way out without an answer (reject()); and it unloads (hides, with the
// hourglass) only once.
#include <QDialog>
#include <QEventLoop>

class PositionedDialog : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

    // Form_Unload: hourglass, the dialog's own unloading(), hide, let pending events run, normal pointer.
    // Later calls do nothing.
    void Form_Unload();

protected:
    // Runs after the dialog was shown and placed.
    virtual void afterShow() {}
    // Runs before the dialog is placed (sizes that depend on the frame are known by then).
    virtual void beforePlace() {}
    // The dialog's own part of unloading, before it hides.
    virtual void unloading() {}
    // The events that run while the dialog unloads.
    QEventLoop::ProcessEventsFlags unloadEvents = QEventLoop::AllEvents;

    // Form_Activate: placed inside the work area when shown.
    void showEvent(QShowEvent* event) override;
    // Form_Paint: a window in its normal state that was moved is put back inside the work area.
    void moveEvent(QMoveEvent* event) override;
    // Form_Resize: kept inside the work area.
    void resizeEvent(QResizeEvent* event) override;
    // Form_KeyDown: Escape and Alt+F4 are swallowed and reject the dialog.
    void keyPressEvent(QKeyEvent* event) override;
    // The close box rejects the dialog; a dialog that stays open (it is busy) is not unloaded.
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_unloaded = false;
};
