#pragma once
// A dialog that keeps itself inside the desktop's work area whenever it is shown or resized, and then
// runs its own activation routine.
#include <QDialog>

class PositionedDialog : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    // Runs after the dialog was shown and placed.
    virtual void afterShow() {}
    // Runs before the dialog is placed (sizes that depend on the frame are known by then).
    virtual void beforePlace() {}

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
