/*
 * Builds a fixed-size modal message box from layout constants in twips and fills it from a
 * MsgBoxRequest, which also receives the answer. The constructor creates every widget once. run()
 * resets Result, sets the topmost flag and calls Form_Load, which sets the icon, text and
 * captioned buttons and grows the box for long text. run() then either hands the box to the test
 * seam or runs exec(). A button, reject(), the close box and the end of run() all go through
 * Form_Unload, whose flag lets the request fields be cleared only once.
 */
#include "common/ui/systemmsgbox.h"

#include "common/ui/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace
{
constexpr int kClientWidth = 3435;
constexpr int kClientHeight = 1380;
constexpr int kLabelLeft = 750, kLabelTop = 120, kLabelWidth = 2595, kLabelHeight = 795;
constexpr int kButtonWidth = 870, kButtonHeight = 345, kButtonTop = 990;
// Indexed by button number, with slot 0 unused: button 1 is rightmost at 2520 twips and button 3
// leftmost at 780.
constexpr int kButtonLeft[4] = {0, 2520, 1650, 780};
constexpr int kIconLeft = 150, kIconTop = 180, kIconSize = 480;

// Kinds 1 to 4 pick the question, information, warning and critical pictures; any other kind gives
// a null pixmap, which means no icon.
QPixmap kindPicture(int kind)
{
    QStyle::StandardPixmap sp;
    switch (kind) {
    case 1:
        sp = QStyle::SP_MessageBoxQuestion;
        break;
    case 2:
        sp = QStyle::SP_MessageBoxInformation;
        break;
    case 3:
        sp = QStyle::SP_MessageBoxWarning;
        break;
    case 4:
        sp = QStyle::SP_MessageBoxCritical;
        break;
    default:
        return {};
    }
    const int size = Twips::toPxX(kIconSize);
    return QApplication::style()->standardIcon(sp).pixmap(size, size);
}
} // namespace

SystemMsgBoxWindow::SystemMsgBoxWindow(MsgBoxRequest& request, const QString& caption, QWidget* owner)
    : QDialog(MsgBox::ownerWindow(owner)), m_request(request)
{
    // A child would be deleted with its owner: leave first, unanswered.
    if (parentWidget())
        connect(parentWidget(), &QObject::destroyed, this, [this] {
            reject();
            // Passing the current flags to setParent keeps the box a dialog window after it loses
            // its owner.
            setParent(nullptr, windowFlags());
        });
    setObjectName(QStringLiteral("frmMsgBox"));
    setWindowTitle(caption);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    // Slot 0 is the label that is shown; slots 1 to 4 are hidden holders of each kind's picture,
    // which Form_Load copies from.
    for (int i = 0; i <= 4; ++i) {
        imgMsgBox[i] = new QLabel(this);
        imgMsgBox[i]->setObjectName(QStringLiteral("imgMsgBox%1").arg(i));
        imgMsgBox[i]->setGeometry(Twips::toPx(kIconLeft, kIconTop, kIconSize, kIconSize));
        if (i > 0) {
            imgMsgBox[i]->setPixmap(kindPicture(i));
            imgMsgBox[i]->hide();
        }
    }
    lblMsgBox = new QLabel(this);
    lblMsgBox->setObjectName(QStringLiteral("lblMsgBox"));
    lblMsgBox->setWordWrap(true);
    lblMsgBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblMsgBox->setTextFormat(Qt::PlainText);
    lblMsgBox->setGeometry(Twips::toPx(kLabelLeft, kLabelTop, kLabelWidth, kLabelHeight));

    for (int i = 1; i <= 3; ++i) {
        cmdMsgBox[i] = new QPushButton(this);
        cmdMsgBox[i]->setObjectName(QStringLiteral("cmdMsgBox%1").arg(i));
        // Auto-default is off, so a button that takes focus does not become the one that Enter
        // presses.
        cmdMsgBox[i]->setAutoDefault(false);
        cmdMsgBox[i]->setGeometry(Twips::toPx(kButtonLeft[i], kButtonTop, kButtonWidth, kButtonHeight));
        // i is captured by value, so each button reports its own number, 1 to 3.
        connect(cmdMsgBox[i], &QPushButton::clicked, this, [this, i] { cmdMsgBox_Click(i); });
    }
    // Below the visible area: holds the focus so that Enter does not press a button by accident.
    txtSetFocus = new QLineEdit(this);
    txtSetFocus->setObjectName(QStringLiteral("txtSetFocus"));
    // Placed 40 px below the client height, outside the fixed size set next, so it can hold focus
    // without being seen.
    txtSetFocus->setGeometry(0, Twips::toPxY(kClientHeight) + 40, 10, 10);

    setFixedSize(Twips::toPxX(kClientWidth), Twips::toPxY(kClientHeight));
}

void SystemMsgBoxWindow::Form_Load()
{
    // Every button is hidden first, so a reused window shows only the buttons that have captions
    // in this request.
    for (int i = 1; i <= 3; ++i)
        cmdMsgBox[i]->hide();
    // A Kind outside 1 to 4 clears the picture.
    imgMsgBox[0]->setPixmap(m_request.Kind >= 1 && m_request.Kind <= 4 ? imgMsgBox[m_request.Kind]->pixmap()
                                                                       : QPixmap());
    // Carriage returns separate lines in the callers' texts.
    QString text = m_request.Text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // After each \r\n is joined into \n, any lone \r becomes a line break as well; for example,
    // "a\rb\r\nc" ends as "a\nb\nc".
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lblMsgBox->setText(text);

    // A long text makes the box taller instead of being cut off.
    const int labelHeight = Twips::toPxY(kLabelHeight);
    // heightForWidth gives a real value because word wrap is on. For example, a needed 80 px
    // against a 53 px label gives an extra 27, which moves the buttons down and makes the box 27
    // px taller.
    const int needed = lblMsgBox->heightForWidth(lblMsgBox->width());
    const int extra = qMax(0, needed - labelHeight);
    lblMsgBox->resize(lblMsgBox->width(), labelHeight + extra);
    const QString captions[4] = {{}, m_request.Button1, m_request.Button2, m_request.Button3};
    for (int i = 1; i <= 3; ++i) {
        cmdMsgBox[i]->move(cmdMsgBox[i]->x(), Twips::toPxY(kButtonTop) + extra);
        if (!captions[i].isEmpty()) {
            cmdMsgBox[i]->setText(captions[i]);
            cmdMsgBox[i]->show();
        }
    }
    int height = Twips::toPxY(kClientHeight) + extra;
    if (fixedHeightTwips() > 0)
        height = qMax(height, Twips::toPxY(fixedHeightTwips()) - (frameGeometry().height() - this->height()));
    setFixedSize(Twips::toPxX(kClientWidth), height);
    // Keeps the focus sink just below the new height, out of sight.
    txtSetFocus->move(txtSetFocus->x(), height + 40);
    // Called only after the final size is set, so the placement sees the box's real size.
    placeWindow();
}

void SystemMsgBoxWindow::Form_Activate()
{
    // Pops one override cursor, such as an hourglass the caller pushed while it worked.
    QApplication::restoreOverrideCursor();
    QApplication::beep();
    txtSetFocus->setFocus();
}

void SystemMsgBoxWindow::cmdMsgBox_Click(int index)
{
    // Result becomes the button number, 1 to 3.
    m_request.Result = static_cast<qint16>(index);
    hide();
    // Lets the hide take effect before the request is cleared and exec() is ended.
    QCoreApplication::processEvents();
    Form_Unload();
    // Ends exec() with the button number as its return code.
    done(index);
}

void SystemMsgBoxWindow::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    // Reached once, whichever exit path comes first.
    m_request.clearFields();
    hide();
}

int SystemMsgBoxWindow::run()
{
    // Only a button answers: an earlier box's answer never counts for this one.
    m_request.Result = 0;
    // Before the placement: changing the flags resets the position.
    setWindowFlag(Qt::WindowStaysOnTopHint, MsgBox::programOnTop(this));
    Form_Load();
    // While the seam answers, no event loop runs. The seam gets the request together with the
    // caption, the owner's object name and the topmost flag, and Result is read right afterwards.
    if (MsgBox::Seam::answering()) {
        MsgBox::Seam::answer(m_request, windowTitle(),
                             parentWidget() ? parentWidget()->objectName() : QString(),
                             windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        Form_Unload();
        return m_request.Result;
    }
    exec();
    // A second Form_Unload after exec() does nothing if a button or reject() has already unloaded.
    Form_Unload();
    return m_request.Result;
}

void SystemMsgBoxWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Brought to the front and activated before the beep and focus in Form_Activate.
    raise();
    activateWindow();
    Form_Activate();
}

void SystemMsgBoxWindow::closeEvent(QCloseEvent* event)
{
    // Unloading comes before QDialog's own close handling; the m_unloaded flag makes any later
    // Form_Unload from reject() or run() do nothing.
    Form_Unload();
    QDialog::closeEvent(event);
}

void SystemMsgBoxWindow::reject()
{
    Form_Unload();
    QDialog::reject();
}
