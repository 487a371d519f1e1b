/*
 * Shows eight fixed colour swatches. A left click on one shows its rim, stores its index and at
 * once passes its colour number to the Apply callback, recording that number as the applied one.
 * OK applies the chosen index again and closes as accepted. Cancel and reject close without
 * undoing anything, so Run returns whatever applyIndex stored last, or -1. Mouse events reach the
 * swatches through eventFilter, which turns releases into clicks and double clicks into
 * choose-and-OK.
 */
#include "client/dialogs/frmTidingsSelColor.h"

#include "client/dialogs/dialogsupport.h"
#include "client/modTidings.h"
#include "common/ui/colornumber.h"
#include "common/ui/pointer.h"
#include "common/ui/twips.h"
#include "common/ui/windowutils.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace
{
struct Rgb {
    int r, g, b;
};
// Black, dark red, red, orange, green, teal, blue, purple.
constexpr Rgb kPalette[frmTidingsSelColor::kColors] = {{0, 0, 0},     {128, 0, 0},  {192, 0, 0},
                                                       {255, 128, 0}, {0, 192, 0},  {0, 128, 128},
                                                       {0, 0, 192},   {192, 0, 192}};
const char* const kNames[frmTidingsSelColor::kColors] = {"Black", "Dark red", "Red",  "Orange",
                                                         "Green", "Teal",     "Blue", "Purple"};
// Swatches sit 420 twips apart and are 315 wide, leaving 105 between them. Each marker is 60 wider
// and 60 higher than its swatch, so (375 - 315) / 2 = 30 twips of rim show on each side.
constexpr int kSwatchLeft = 150, kSwatchStep = 420, kSwatchTop = 270, kSwatchWidth = 315, kSwatchHeight = 285;
constexpr int kMarkerWidth = 375, kMarkerHeight = 345;
constexpr int kFrameLeft = 120, kFrameTop = 60, kFrameWidth = 3615, kFrameHeight = 735;
constexpr int kButtonTop = 945, kButtonWidth = 870, kButtonHeight = 345;
constexpr int kClientWidth = 3855, kClientHeight = 1410;
} // namespace

frmTidingsSelColor::frmTidingsSelColor(modTidings& mod, Apply apply, QWidget* parent)
    : PositionedDialog(parent), m(mod), m_apply(std::move(apply))
{
    setObjectName(QStringLiteral("frmTidingsSelColor"));
    setWindowTitle(QStringLiteral("Text Color"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    fraColor = new QGroupBox(this);
    fraColor->setObjectName(QStringLiteral("fraColor"));
    Twips::setGeometry(fraColor, kFrameLeft, kFrameTop, kFrameWidth, kFrameHeight);

    buildSwatches(fraColor, kSwatchLeft, kSwatchTop, lblColor, shpColor);
    // The swatches are labels, which give no click signal, so their mouse events come through
    // eventFilter.
    for (QLabel* swatch : lblColor)
        swatch->installEventFilter(this);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // OK's left edge is 120 + 3615 - 1740 - 90 = 1905. Cancel starts at 2865 and ends at 3735, the
    // frame's right edge, leaving 90 between the buttons.
    Twips::setGeometry(cmdOK, kFrameLeft + kFrameWidth - 2 * kButtonWidth - 90, kButtonTop, kButtonWidth,
                       kButtonHeight);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    Twips::setGeometry(cmdCancel, kFrameLeft + kFrameWidth - kButtonWidth, kButtonTop, kButtonWidth,
                       kButtonHeight);
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    cmdOK->setDefault(true);

    setFixedSize(Twips::toPxX(kClientWidth), Twips::toPxY(kClientHeight));

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmTidingsSelColor::buildSwatches(QWidget* parent, int left, int top, QLabel* (&swatches)[kColors],
                                       QFrame* (&markers)[kColors],
                                       const std::function<QLabel*(QWidget*)>& make)
{
    for (int i = 0; i < kColors; ++i) {
        const int x = left + i * kSwatchStep;
        // The marker lies under its swatch and shows as a rim around it.
        markers[i] = new QFrame(parent);
        markers[i]->setObjectName(QStringLiteral("shpColor%1").arg(i));
        markers[i]->setFrameShape(QFrame::Box);
        markers[i]->setLineWidth(2);
        Twips::setGeometry(markers[i], x - (kMarkerWidth - kSwatchWidth) / 2,
                           top - (kMarkerHeight - kSwatchHeight) / 2, kMarkerWidth, kMarkerHeight);

        swatches[i] = make ? make(parent) : new QLabel(parent);
        swatches[i]->setObjectName(QStringLiteral("lblColor%1").arg(i));
        // The background fill with the palette's Window colour is what shows the swatch's colour.
        swatches[i]->setAutoFillBackground(true);
        QPalette pal = swatches[i]->palette();
        pal.setColor(QPalette::Window, paletteColor(i));
        swatches[i]->setPalette(pal);
        swatches[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        swatches[i]->setToolTip(QString::fromLatin1(kNames[i]));
        Twips::setGeometry(swatches[i], x, top, kSwatchWidth, kSwatchHeight);
    }
}

QColor frmTidingsSelColor::paletteColor(int index)
{
    if (index < 0 || index >= kColors)
        return QColor(0, 0, 0);
    return QColor(kPalette[index].r, kPalette[index].g, kPalette[index].b);
}

int frmTidingsSelColor::Run(modTidings& mod, QWidget* owner, Apply apply)
{
    // Run returns the number applyIndex stored last, even when the dialog was cancelled after a
    // click. Form_Unload after exec does nothing when OK or Cancel already unloaded.
    frmTidingsSelColor dialog(mod, std::move(apply), owner);
    dialog.Form_Load();
    dialog.exec();
    dialog.Form_Unload();
    return dialog.appliedNumber();
}

void frmTidingsSelColor::Form_Load()
{
    Pointer::hourglass();
    DialogSupport::centreOverMain(this, m);
    // No rim shows at first although m_chosen starts at 0, so OK without a click applies black.
    for (QFrame* marker : shpColor)
        marker->hide();
    Pointer::normal();
}

void frmTidingsSelColor::applyIndex(int index)
{
    // Stored before the callback runs, so appliedNumber holds the number whatever the editor does
    // with it.
    m_applied = ColorNumber::fromColor(paletteColor(index));
    if (m_apply)
        m_apply(m_applied);
}

void frmTidingsSelColor::lblColor_Click(int index)
{
    if (index < 0 || index >= kColors)
        return;
    m_chosen = static_cast<qint16>(index);
    for (int i = 0; i < kColors; ++i)
        shpColor[i]->setVisible(i == index);
    applyIndex(index);
}

void frmTidingsSelColor::lblColor_DblClick(int index)
{
    // The first click of the double click has chosen the swatch already.
    if (index >= 0 && index < kColors && index != m_chosen)
        lblColor_Click(index);
    cmdOK_Click();
}

void frmTidingsSelColor::cmdOK_Click()
{
    // The chosen colour is applied again even when its click already applied it.
    applyIndex(m_chosen);
    hide();
    QCoreApplication::processEvents();
    unload(QDialog::Accepted);
}

void frmTidingsSelColor::cmdCancel_Click()
{
    hide();
    unload(QDialog::Rejected);
}

void frmTidingsSelColor::unload(int result)
{
    // Form_Unload runs before done, so the hide and pointer handling happen once, whichever way
    // the dialog closed.
    Form_Unload();
    done(result);
}

void frmTidingsSelColor::reject()
{
    unload(QDialog::Rejected);
}

bool frmTidingsSelColor::eventFilter(QObject* watched, QEvent* event)
{
    // Finds the watched swatch. Events for any other object, and other event types on a swatch, go
    // to the base filter.
    for (int i = 0; i < kColors; ++i) {
        if (watched != lblColor[i])
            continue;
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                // For a double click, Qt sends press, release, double click, release. The first
                // release clicks, the double click chooses and presses OK, and the flag swallows
                // the final release. A release outside the swatch, after dragging off it, chooses
                // nothing.
                if (m_skipRelease)
                    m_skipRelease = false;
                else if (lblColor[i]->rect().contains(mouse->position().toPoint()))
                    lblColor_Click(i);
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                m_skipRelease = true;
                lblColor_DblClick(i);
                return true;
            }
        }
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void frmTidingsSelColor::afterShow()
{
    Pointer::normal();
}
