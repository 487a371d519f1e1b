#pragma once
// "User Defaults": the user's own defaults for outgoing messages (font size, bold, italic, text colour),
// the sound of an incoming message and whether the send dialog starts with groups or users. OK stores
// them in the user's profile record and has the main window apply them when it is next activated.
#include "common/ui/positioneddialog.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class modTidings;

class frmTidingsUsrDefaults : public PositionedDialog
{
    Q_OBJECT
public:
    explicit frmTidingsUsrDefaults(modTidings& mod, QWidget* parent = nullptr);

    static constexpr int kColors = 8;

    // Shows the dialog modally over owner. True when OK stored the defaults.
    static bool Run(modTidings& mod, QWidget* owner);

    void Form_Load();
    void comFontSize_Click();
    void chkBold_Click();
    void chkItalic_Click();
    void lblColor_Click(int index);
    void lblColor_DblClick(int index);
    void cmdOK_Click();
    void cmdCancel_Click();
    // Fills comWavFil: "None", then the sound files of the program folder.
    void ListWavFiles();

    // The chosen colour (colour number, red in the low byte).
    qint32 chosenColor() const { return m_color; }

    QGroupBox* fraColor = nullptr;
    QLabel* lblOpt[2] = {};
    QComboBox* comFontSize = nullptr;
    QCheckBox *chkBold = nullptr, *chkItalic = nullptr;
    QLabel* lblColor[kColors] = {};
    QFrame* shpColor[kColors] = {};
    QLabel* lblExample = nullptr;
    QGroupBox* fraSound = nullptr;
    QComboBox* comWavFil = nullptr;
    QGroupBox* fraSendType = nullptr;
    QRadioButton* optSndType[2] = {};
    QPushButton *cmdOK = nullptr, *cmdCancel = nullptr;

protected:
    void afterShow() override;
    // Escape, Alt+F4 and the close box: as Cancel.
    void reject() override;

private:
    void build();
    void unload(int result);
    // The example shows a font size (a text that is no positive number leaves the size as it is).
    void showSize(const QString& size);

    modTidings& m;
    qint32 m_color = 0;
};
