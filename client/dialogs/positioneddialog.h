#pragma once
// A dialog of the client: it keeps itself inside the desktop's work area whenever it is shown or
// resized, then runs its own activation routine, and it unloads (hides, with the hourglass) only once.
#include <QDialog>

class PositionedDialog : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

    // Hides the dialog for good; later calls do nothing.
    void Form_Unload();

protected:
    // Runs after the dialog was shown and placed.
    virtual void afterShow() {}
    // Runs before the dialog is placed (sizes that depend on the frame are known by then).
    virtual void beforePlace() {}

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_unloaded = false;
};
