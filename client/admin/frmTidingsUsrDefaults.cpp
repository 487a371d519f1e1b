/*
 * Builds and runs the "User Defaults" dialog. The constructor lays out the controls at fixed twip
 * positions, and Run keeps the dialog on the stack for the sequence Form_Load, exec and
 * Form_Unload. Form_Load fills the controls from modTidings' gsUser* strings. Every change to
 * size, bold, italic or colour is previewed on lblExample, and the colour is held as a colour
 * number in m_color. OK copies the controls back into modTidings, stores the profile record and
 * sets gbReloadUser, while Cancel, Escape and the close box hide the dialog and unload it without
 * touching modTidings.
 */
#include "client/admin/frmTidingsUsrDefaults.h"

#include "client/dialogs/dialogsupport.h"
#include "client/dialogs/frmTidingsSelColor.h"
#include "client/modTidings.h"
#include "common/identity.h"
#include "common/installlayout.h"
#include "common/ui/colornumber.h"
#include "common/ui/pointer.h"
#include "common/ui/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <functional>

namespace
{
// Layout in twips.
constexpr int kLeft = 120, kWidth = 4560, kInnerLeft = 150, kInnerWidth = kWidth - 2 * kInnerLeft;
// Each frame starts 90 twips below the one before it: colour 60..1920, sound 2010..2730, send type
// 2820..3480, buttons at 3600..3975, all within the 4095-twip client height.
constexpr int kColorTop = 60, kColorHeight = 1860;
constexpr int kSwatchLeft = 1080, kSwatchTop = 780, kSwatchHeight = 285;
constexpr int kSoundTop = 2010, kSoundHeight = 720;
constexpr int kSendTop = 2820, kSendHeight = 660;
constexpr int kButtonTop = 3600, kButtonWidth = 1035, kButtonHeight = 375;
constexpr int kClientHeight = 4095;

// A colour swatch: a click chooses it, a double click also confirms.
class Swatch : public QLabel
{
public:
    using QLabel::QLabel;
    // Set by build(); a swatch with no callback ignores clicks.
    std::function<void()> clicked, doubleClicked;

protected:
    // A click counts only when the left button is released inside the swatch. Other buttons get
    // QLabel's default handling.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return QLabel::mouseReleaseEvent(event);
        // The release that ends a double click is not a further click.
        if (m_afterDouble)
            m_afterDouble = false;
        else if (rect().contains(event->position().toPoint()) && clicked)
            clicked();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return QLabel::mouseDoubleClickEvent(event);
        // Qt delivers press, release, double-click and release for a double click. The flag
        // swallows the last release, so the swatch sees one click and then one double click.
        m_afterDouble = true;
        if (doubleClicked)
            doubleClicked();
    }

private:
    bool m_afterDouble = false;
};

// A group box spanning the full content width at kLeft; only the top and height vary.
QGroupBox* frame(QWidget* parent, const char* name, const QString& caption, int top, int height)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    Twips::setGeometry(box, kLeft, top, kWidth, height);
    return box;
}
} // namespace

frmTidingsUsrDefaults::frmTidingsUsrDefaults(modTidings& mod, QWidget* parent)
    : PositionedDialog(parent), m(mod)
{
    setObjectName(QStringLiteral("frmTidingsUsrDefaults"));
    setWindowTitle(QStringLiteral("User Defaults"));
    setModal(true);
    // Only a title and a close box: no minimise or maximise, and the size cannot be changed.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    build();
    // Width is 120 + 4560 + 120 = 4800 twips.
    setFixedSize(Twips::toPxX(kLeft * 2 + kWidth), Twips::toPxY(kClientHeight));
}

void frmTidingsUsrDefaults::build()
{
    fraColor = frame(this, "fraColor", QStringLiteral("Default Message Text"), kColorTop, kColorHeight);
    lblOpt[1] = new QLabel(QStringLiteral("Font Size"), fraColor);
    lblOpt[1]->setObjectName(QStringLiteral("lblOpt1"));
    Twips::setGeometry(lblOpt[1], kInnerLeft, 345, 900, 285);
    comFontSize = new QComboBox(fraColor);
    comFontSize->setObjectName(QStringLiteral("comFontSize"));
    // The box is editable, but typed sizes are never added to the list.
    comFontSize->setEditable(true);
    comFontSize->setInsertPolicy(QComboBox::NoInsert);
    comFontSize->addItems({QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("14"),
                           QStringLiteral("18"), QStringLiteral("24")});
    comFontSize->lineEdit()->setMaxLength(2); // the width of the profile's field
    // A size of points: what the main window can apply.
    comFontSize->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9][0-9]?")), comFontSize));
    Twips::setGeometry(comFontSize, kSwatchLeft, 315, 900, 345);
    chkBold = new QCheckBox(QStringLiteral("Bold"), fraColor);
    chkBold->setObjectName(QStringLiteral("chkBold"));
    Twips::setGeometry(chkBold, 2220, 345, 945, 285);
    chkItalic = new QCheckBox(QStringLiteral("Italic"), fraColor);
    chkItalic->setObjectName(QStringLiteral("chkItalic"));
    Twips::setGeometry(chkItalic, 3240, 345, 1005, 285);

    lblOpt[0] = new QLabel(QStringLiteral("Color"), fraColor);
    lblOpt[0]->setObjectName(QStringLiteral("lblOpt0"));
    Twips::setGeometry(lblOpt[0], kInnerLeft, kSwatchTop, 900, kSwatchHeight);
    // buildSwatches fills lblColor and shpColor. The static_cast below relies on each label being
    // made by the factory given here.
    frmTidingsSelColor::buildSwatches(fraColor, kSwatchLeft, kSwatchTop, lblColor, shpColor,
                                      [](QWidget* parent) { return new Swatch(parent); });
    for (int i = 0; i < kColors; ++i) {
        auto* swatch = static_cast<Swatch*>(lblColor[i]);
        // i is captured by value, so each swatch reports its own index.
        swatch->clicked = [this, i] { lblColor_Click(i); };
        swatch->doubleClicked = [this, i] { lblColor_DblClick(i); };
    }
    lblExample = new QLabel(QStringLiteral("Example"), fraColor);
    lblExample->setObjectName(QStringLiteral("lblExample"));
    lblExample->setAlignment(Qt::AlignCenter);
    Twips::setGeometry(lblExample, kInnerLeft, 1200, kInnerWidth, 570);

    fraSound = frame(this, "fraSound", QStringLiteral("Incoming Message Sound"), kSoundTop, kSoundHeight);
    comWavFil = new QComboBox(fraSound);
    comWavFil->setObjectName(QStringLiteral("comWavFil"));
    Twips::setGeometry(comWavFil, kInnerLeft, 300, kInnerWidth, 345);

    fraSendType = frame(this, "fraSendType", QStringLiteral("Default Send Type"), kSendTop, kSendHeight);
    const QString sendTypes[2] = {QStringLiteral("Groups"), QStringLiteral("Users")};
    for (int i = 0; i < 2; ++i) {
        optSndType[i] = new QRadioButton(sendTypes[i], fraSendType);
        optSndType[i]->setObjectName(QStringLiteral("optSndType%1").arg(i));
        Twips::setGeometry(optSndType[i], kInnerLeft + i * 1500, 300, 1350, 285);
    }

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    Twips::setGeometry(cmdOK, kLeft + kWidth - 2 * kButtonWidth - 90, kButtonTop, kButtonWidth,
                       kButtonHeight);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    Twips::setGeometry(cmdCancel, kLeft + kWidth - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight);
    // With autoDefault off on both buttons and OK as default, Enter presses OK whichever button
    // has focus.
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    cmdOK->setDefault(true);

    // The swatches are left out of this keyboard chain and are chosen with the mouse.
    QWidget* order[] = {comFontSize,   chkBold,       chkItalic, comWavFil,
                        optSndType[0], optSndType[1], cmdOK,     cmdCancel};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    connect(comFontSize, &QComboBox::activated, this, [this] { comFontSize_Click(); });
    connect(chkBold, &QCheckBox::clicked, this, [this] { chkBold_Click(); });
    connect(chkItalic, &QCheckBox::clicked, this, [this] { chkItalic_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

bool frmTidingsUsrDefaults::Run(modTidings& mod, QWidget* owner)
{
    frmTidingsUsrDefaults dialog(mod, owner);
    dialog.Form_Load();
    // exec returns the result passed to done() by unload().
    const int result = dialog.exec();
    dialog.Form_Unload();
    return result == QDialog::Accepted;
}

void frmTidingsUsrDefaults::Form_Load()
{
    Pointer::hourglass();
    DialogSupport::centreOverMain(this, m);
    for (QLabel* label : lblOpt)
        label->setFrameShape(QFrame::NoFrame);

    // An empty size becomes "10" in modTidings itself, so OK stores "10" even when the box is left
    // untouched.
    if (m.gsUserFontSize.isEmpty())
        m.gsUserFontSize = QStringLiteral("10");
    comFontSize->setCurrentText(m.gsUserFontSize);
    showSize(m.gsUserFontSize);

    // Only "t" means on; any other text, empty included, is off.
    const bool bold = m.gsUserBold == QLatin1String("t");
    const bool italic = m.gsUserItalic == QLatin1String("t");
    chkBold->setChecked(bold);
    chkItalic->setChecked(italic);
    QFont font = lblExample->font();
    font.setBold(bold);
    font.setItalic(italic);
    lblExample->setFont(font);

    // When no palette colour matches the stored number, no mark is shown and the example keeps its
    // colour, while OK writes the same number back.
    m_color = static_cast<qint32>(Text::val(m.gsUserColor));
    for (int i = 0; i < kColors; ++i) {
        const bool chosen = ColorNumber::fromColor(frmTidingsSelColor::paletteColor(i)) == m_color;
        shpColor[i]->setVisible(chosen);
        if (chosen) {
            QPalette pal = lblExample->palette();
            pal.setColor(QPalette::WindowText, frmTidingsSelColor::paletteColor(i));
            lblExample->setPalette(pal);
        }
    }

    // ListWavFiles appends to the combo box without clearing it, so it must run only once per
    // dialog.
    ListWavFiles();
    // A sound that is not (or no longer) beside the program is kept as the user's choice.
    if (comWavFil->findText(m.gsUserWav) < 0 && !m.gsUserWav.isEmpty())
        comWavFil->addItem(m.gsUserWav);
    // An empty choice matches no item, so qMax selects index 0, "None". A kept sound not in the
    // program's folders sits after the sorted names.
    comWavFil->setCurrentIndex(qMax(0, comWavFil->findText(m.gsUserWav)));

    // Any value but "u" starts on Groups.
    optSndType[m.gsUserSndType == QLatin1String("u") ? 1 : 0]->setChecked(true);
    Pointer::normal();
}

void frmTidingsUsrDefaults::ListWavFiles()
{
    comWavFil->addItem(QStringLiteral("None"));
    // The program's sound folders (one beside the program, or those of its installation): a name found
    // in two of them is one sound, the one played.
    QStringList names;
    // The folders are scanned in the order InstallLayout gives them. The first folder to list a
    // name keeps its place, and later duplicates are skipped.
    for (const QString& folder : InstallLayout::forProgram(m.gsAppPath).sounds) {
        const QStringList found = QDir(folder).entryList({QStringLiteral("*.wav")}, QDir::Files);
        for (const QString& listed : found) {
            const QString name = Identity::StripNull(listed);
            // The duplicate test is case-sensitive, while the sort below ignores case.
            if (!names.contains(name))
                names.append(name);
        }
    }
    names.sort(Qt::CaseInsensitive);
    comWavFil->addItems(names);
}

void frmTidingsUsrDefaults::showSize(const QString& size)
{
    // Text::val reads the size as a number; the check below leaves the example alone for zero or
    // less.
    const double points = Text::val(size);
    if (points <= 0)
        return;
    QFont font = lblExample->font();
    font.setPointSizeF(points);
    lblExample->setFont(font);
}

void frmTidingsUsrDefaults::comFontSize_Click()
{
    showSize(comFontSize->currentText());
}

void frmTidingsUsrDefaults::chkBold_Click()
{
    // Only the preview changes; modTidings is updated by OK.
    QFont font = lblExample->font();
    font.setBold(chkBold->isChecked());
    lblExample->setFont(font);
}

void frmTidingsUsrDefaults::chkItalic_Click()
{
    QFont font = lblExample->font();
    font.setItalic(chkItalic->isChecked());
    lblExample->setFont(font);
}

void frmTidingsUsrDefaults::lblColor_Click(int index)
{
    // An index outside the palette is ignored.
    if (index < 0 || index >= kColors)
        return;
    // Exactly one mark, the chosen swatch's, stays visible.
    for (int i = 0; i < kColors; ++i)
        shpColor[i]->setVisible(i == index);
    const QColor color = frmTidingsSelColor::paletteColor(index);
    // m_color takes the colour number of the palette entry, which is what OK stores.
    m_color = ColorNumber::fromColor(color);
    QPalette pal = lblExample->palette();
    pal.setColor(QPalette::WindowText, color);
    lblExample->setPalette(pal);
}

void frmTidingsUsrDefaults::lblColor_DblClick(int index)
{
    // The click before the double click has chosen the swatch.
    if (index >= 0 && index < kColors &&
        m_color != ColorNumber::fromColor(frmTidingsSelColor::paletteColor(index)))
        lblColor_Click(index);
    // A double click both chooses the colour and confirms, closing the dialog as OK does.
    cmdOK_Click();
}

void frmTidingsUsrDefaults::cmdOK_Click()
{
    // The size is stored as its text, as the validator let it be typed.
    m.gsUserFontSize = comFontSize->currentText();
    m.gsUserBold = chkBold->isChecked() ? QStringLiteral("t") : QStringLiteral("f");
    m.gsUserItalic = chkItalic->isChecked() ? QStringLiteral("t") : QStringLiteral("f");
    // The colour is kept both as text for the profile record and as a number for the main window.
    m.gsUserColor = QString::number(m_color);
    m.glUserColor = m_color;
    m.gsUserWav = comWavFil->currentText();
    // "g" when Groups is chosen, otherwise "u", matching what Form_Load reads.
    m.gsUserSndType = optSndType[0]->isChecked() ? QStringLiteral("g") : QStringLiteral("u");
    // Writes the user's profile record from the gsUser* values set above.
    m.gsUserData(QStringLiteral("set"));
    // The main window re-reads the profile and applies the defaults when it is next activated.
    m.gbReloadUser = true;
    // Pending events run before the dialog unloads.
    QCoreApplication::processEvents();
    unload(QDialog::Accepted);
}

void frmTidingsUsrDefaults::cmdCancel_Click()
{
    // The dialog is hidden before unloading, so it leaves the screen at once.
    hide();
    unload(QDialog::Rejected);
}

void frmTidingsUsrDefaults::reject()
{
    // Escape, Alt+F4 and the close box reach here and take the same hide-and-unload path as
    // Cancel.
    cmdCancel_Click();
}

void frmTidingsUsrDefaults::unload(int result)
{
    // Form_Unload runs before done() ends exec().
    Form_Unload();
    done(result);
}

void frmTidingsUsrDefaults::afterShow()
{
    // Form_Load's hourglass is also cleared once the dialog is on screen.
    Pointer::normal();
}
