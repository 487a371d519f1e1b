#pragma once
// "Text Color": the palette of eight fixed text colours of the message editor. A click on a swatch applies
// its colour at once; OK applies the chosen one and closes; Cancel closes and keeps what was applied.
#include "positioneddialog.h"
#include <QColor>

#include <functional>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTextEdit;
class modTidings;

class frmTidingsSelColor : public PositionedDialog
{
    Q_OBJECT
public:
    // apply: gives a colour to the editor's selection and the font-size box (see ApplyColor).
    explicit frmTidingsSelColor(modTidings& mod, std::function<void(const QColor&)> apply,
                                QWidget* parent = nullptr);

    static constexpr int kColors = 8;
    // The palette colour of index 0-7 (black for any other index).
    static QColor PaletteColor(int index);
    // The colour as a colour number: 0x00BBGGRR, as profiles keep colours in decimal text.
    static qint32 ColorNumber(const QColor& color);
    // The editor's side of a colour: the selection (or the text typed next) of txtMsgOut and the text of
    // comFontSize take it. Either may be null.
    static void ApplyColor(QTextEdit* txtMsgOut, QComboBox* comFontSize, const QColor& color);

    // Shows the palette modally over owner. Returns the colour number last applied to the editor (by a
    // click, a double click or OK), or -1 when the dialog closed without applying one.
    static int Run(modTidings& mod, QWidget* owner, QTextEdit* txtMsgOut, QComboBox* comFontSize);
    static int Run(modTidings& mod, QWidget* owner, std::function<void(const QColor&)> apply);

    void Form_Load();
    void lblColor_Click(int index);
    void lblColor_DblClick(int index);
    void cmdOK_Click();
    void cmdCancel_Click();

    qint16 ChosenIndex() const { return m_chosen; }
    // Colour number last applied, -1 when none.
    int AppliedNumber() const { return m_applied; }

    QGroupBox* fraColor = nullptr;
    QLabel* lblColor[kColors] = {};
    QFrame* shpColor[kColors] = {};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void afterShow() override;
    // Escape, Alt+F4 and the close box: closes, keeping a colour a click applied.
    void reject() override;

private:
    void applyIndex(int index);
    void unload(int result);

    modTidings& m;
    std::function<void(const QColor&)> m_apply;
    qint16 m_chosen = 0;
    int m_applied = -1;
    bool m_skipRelease = false; // the release that ends a double click is not a further click
};
