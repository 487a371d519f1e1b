#pragma once
// "Open File": picks a message file of the Messages folder for the editor, with a rich-text preview and a
// delete button. The dialog only hands the chosen name back in gsMsgFile; the main window loads it.
#include "common/ui/positioneddialog.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTextDocument;
class QTextEdit;
class modTidings;

class frmTidingsOpenFile : public PositionedDialog
{
    Q_OBJECT
public:
    explicit frmTidingsOpenFile(modTidings& mod, QWidget* parent = nullptr);
    ~frmTidingsOpenFile() override;

    // Shows the dialog modally over owner. Returns true when a file was chosen: its name (without folder)
    // is in gsMsgFile and gbMsgNotSent is true. Otherwise gsMsgFile is "" (also when the Messages folder
    // cannot be found, which is reported first).
    static bool Run(modTidings& mod, QWidget* owner);

    // Window widths (twips) without and with the preview pane.
    static constexpr int kNarrowWidth = 3645;
    static constexpr int kWideWidth = 7140;

    void Form_Load();
    void Form_Activate();
    void filMsgFile_Click();
    void filMsgFile_DblClick();
    void chkPreview_Click();
    void chkHidden_Click();
    void cmdOpen_Click();
    void cmdDelete_Click();
    void cmdCancel_Click();
    // Lists the folder again; the chosen file stays chosen while it is still listed.
    void refreshFileList();
    // The name of the chosen file ("" when none).
    QString chosenName() const;

    QListWidget* filMsgFile = nullptr;
    QLabel* lblFile = nullptr;
    QLabel* lblFileName = nullptr;
    QCheckBox* chkPreview = nullptr;
    QTextEdit* txtPreview = nullptr;
    QCheckBox* chkHidden = nullptr;
    QPushButton* cmdOpen = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void afterShow() override;
    void beforePlace() override;
    void closeEvent(QCloseEvent* event) override;
    // Escape, Alt+F4 and the close box: as Cancel.
    void reject() override;

private:
    void clearChoice();
    void setChoiceButtons(bool enabled);
    // Every way out other than Open: no name goes back.
    void closeWithoutName();

    modTidings& m;
    QTextDocument* m_previewDoc = nullptr; // the document of the file shown last
};
