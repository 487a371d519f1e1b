#pragma once
// The window of the system message box, shared by both programs: an icon by Kind, the text, up to three
// buttons from the right (button 1 rightmost), and a focus sink so that no button is pre-selected.
#include "msgbox.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class SystemMsgBoxWindow : public QDialog {
    Q_OBJECT
public:
    SystemMsgBoxWindow(MsgBoxRequest& request, const QString& caption, QWidget* parent = nullptr);

    // Shows the request modally and returns Result. While the test seam answers, the box is laid out,
    // recorded and answered without waiting.
    int run();

    // Lays the box out from the request (the program's own placement first).
    void Form_Load();
    void Form_Activate();
    void cmdMsgBox_Click(int index);
    void Form_Unload();
    // Escape and the close box: the box closes without a button, Result stays as it was.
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

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    MsgBoxRequest& m_request;

private:
    bool m_unloaded = false;
};
