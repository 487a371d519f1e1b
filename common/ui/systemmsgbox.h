#pragma once
// The window of the system message box, shared by both programs: an icon by Kind, the text, up to three
// buttons from the right (button 1 rightmost), and a focus sink so that no button is pre-selected.
#include "common/ui/msgbox.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class SystemMsgBoxWindow : public QDialog
{
    Q_OBJECT
public:
    // owner: the window the box is asked over. The box belongs to its top-level window while that is
    // shown (the window manager keeps the box above it); a hidden or minimised owner, or none, leaves
    // the box to the screen. An owner destroyed while the box is up closes the box without an answer.
    SystemMsgBoxWindow(MsgBoxRequest& request, const QString& caption, QWidget* owner = nullptr);

    // Shows the request modally and returns Result: the button pressed, 0 when the box closed without
    // one. The box stays on top while any shown window of the program does, so a topmost window never
    // hides it. While the test seam answers, the box is laid out, recorded and answered without waiting.
    int run();

    // Lays the box out from the request (the program's own placement first).
    void Form_Load();
    void Form_Activate();
    void cmdMsgBox_Click(int index);
    void Form_Unload();
    // Escape and the close box: the box closes without a button, Result stays as it was (0 in run()).
    void reject() override;

    QLabel* imgMsgBox[5] = {};
    QLabel* lblMsgBox = nullptr;
    QPushButton* cmdMsgBox[4] = {};
    QLineEdit* txtSetFocus = nullptr;

protected:
    // Where the box goes before it is shown.
    virtual void placeWindow() = 0;
    // Outer height in twips the program gives the box (0: the client area of the layout).
    virtual int fixedHeightTwips() const { return 0; }

    // Form_Activate: beep, focus to the hidden box.
    void showEvent(QShowEvent* event) override;
    // Form_Unload when the box is closed without a button.
    void closeEvent(QCloseEvent* event) override;

    MsgBoxRequest& m_request;

private:
    bool m_unloaded = false;
};
