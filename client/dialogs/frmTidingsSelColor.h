#pragma once
// "Text Color": the palette of eight fixed text colours of the message editor. A click on a swatch applies
// its colour at once; OK applies the chosen one and closes; Cancel closes and keeps what was applied. The
// dialog applies a colour through the editor's routine it is given, never through the editor's controls.
#include "common/ui/positioneddialog.h"
#include <QColor>

#include <functional>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class modTidings;

class frmTidingsSelColor : public PositionedDialog
{
    Q_OBJECT
public:
    // The editor's routine that gives a colour (a colour number) to its selection and its font-size box.
    using Apply = std::function<void(qint32 colorNumber)>;
    explicit frmTidingsSelColor(modTidings& mod, Apply apply, QWidget* parent = nullptr);

    static constexpr int kColors = 8;
    // The palette colour of index 0-7 (black for any other index).
    static QColor paletteColor(int index);
    // The eight swatches in a row inside parent, the first at left, top (twips), each over the marker
    // frame that shows as a rim around the chosen one. make gives each swatch's label (a plain label when
    // empty).
    static void buildSwatches(QWidget* parent, int left, int top, QLabel* (&swatches)[kColors],
                              QFrame* (&markers)[kColors], const std::function<QLabel*(QWidget*)>& make = {});

    // Shows the palette modally over owner. Returns the colour number last applied to the editor (by a
    // click, a double click or OK), or -1 when the dialog closed without applying one.
    static int Run(modTidings& mod, QWidget* owner, Apply apply);

    void Form_Load();
    void lblColor_Click(int index);
    void lblColor_DblClick(int index);
    void cmdOK_Click();
    void cmdCancel_Click();

    qint16 ChosenIndex() const { return m_chosen; }
    // Colour number last applied, -1 when none.
    int appliedNumber() const { return m_applied; }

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
    Apply m_apply;
    qint16 m_chosen = 0;
    int m_applied = -1;
    bool m_skipRelease = false; // the release that ends a double click is not a further click
};
