#pragma once
// "Save File": asks for the name under which the composed message is saved in the Messages folder. The
// dialog only hands the name back in gsMsgFile; the main window writes the file.
#include "common/ui/positioneddialog.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class modTidings;

class frmTidingsSaveFile : public PositionedDialog
{
    Q_OBJECT
public:
    explicit frmTidingsSaveFile(modTidings& mod, QWidget* parent = nullptr);
    ~frmTidingsSaveFile() override;

    // Shows the dialog modally over owner. Returns true when a name was accepted: it is in gsMsgFile
    // (without folder, ending in ".rtf"). Otherwise gsMsgFile is "" (also when the Messages folder cannot be
    // found or written to, which is reported first).
    static bool Run(modTidings& mod, QWidget* owner);

    // The typed name made safe for the folder: characters a folder refuses (control characters and
    // / \ : * ? " < > |, the last ones refused by Windows shares) become "_", blanks around the name and
    // leading dots (which would hide the file) are dropped. "" when nothing usable is left.
    static QString cleanFileName(const QString& typed);
    // The name with ".rtf" appended unless its last four characters are exactly ".rtf", cut before the
    // extension to the 255 bytes a folder holds in a name.
    static QString withExtension(const QString& name);

    void Form_Load();
    void Form_Activate();
    void txtFileName_Change();
    void filMsgFile_Click();
    void filMsgFile_DblClick();
    void cmdSave_Click();
    void cmdCancel_Click();

    QLabel* lblFile = nullptr;
    QLineEdit* txtFileName = nullptr;
    QListWidget* filMsgFile = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void afterShow() override;
    void closeEvent(QCloseEvent* event) override;
    // Escape, Alt+F4 and the close box: as Cancel.
    void reject() override;

private:
    void closeWithoutName();

    modTidings& m;
};
