/*
 * Builds the About box at fixed twips positions, sets the version when it loads and the help
 * page's address each time it is shown, and makes the support and web-site labels act as links.
 * Run drives the order: Form_Load, a modal exec, then Form_Unload; OK, Escape and the close box
 * all end through cmdOK_Click. The labels have no click signal, so eventFilter opens a link on a
 * left release or double click, and m_opened, m_openedAt and m_skipRelease let one double click
 * open it only once.
 */
#include "client/dialogs/frmTidingsAbout.h"

#include "client/dialogs/dialogsupport.h"
#include "client/modTidings.h"
#include "common/ui/pointer.h"
#include "common/ui/readablecolors.h"
#include "common/ui/twips.h"
#include "common/ui/windowutils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVersionNumber>

#include <utility>

namespace
{
// Client-area size in twips; the OK button is placed from its bottom-right corner.
constexpr int kClientWidth = 5175, kClientHeight = 2550;
constexpr int kTextLeft = 1080, kTextWidth = 3975, kCaptionWidth = 1455;
} // namespace

frmTidingsAbout::frmTidingsAbout(modTidings& mod, QWidget* parent)
    : PositionedDialog(parent), version(QStringLiteral(TIDINGS_VERSION)), sendMail(&WindowUtils::SendMail),
      openBrowser(&WindowUtils::OpenBrowser), m(mod)
{
    setObjectName(QStringLiteral("frmTidingsAbout"));
    setWindowTitle(QStringLiteral("About Tidings"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("imgIcon"));
    const int iconSize = Twips::toPxX(720);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(iconSize, iconSize));
    Twips::setGeometry(icon, 180, 180, 720, 720);

    lblProgram = new QLabel(QStringLiteral("Tidings"), this);
    lblProgram->setObjectName(QStringLiteral("lblProgram"));
    QFont big = lblProgram->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    lblProgram->setFont(big);
    Twips::setGeometry(lblProgram, kTextLeft, 150, kTextWidth, 450);

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    Twips::setGeometry(lblVersion, kTextLeft, 630, kTextWidth, 255);

    lblEmailSupportCaption = new QLabel(QStringLiteral("eMail support:"), this);
    lblEmailSupportCaption->setObjectName(QStringLiteral("lblEmailSupportCaption"));
    Twips::setGeometry(lblEmailSupportCaption, kTextLeft, 1080, kCaptionWidth, 255);
    // The caption is never cut, whatever the font.
    lblEmailSupportCaption->resize(
        qMax(lblEmailSupportCaption->width(), lblEmailSupportCaption->sizeHint().width()),
        lblEmailSupportCaption->height());

    lblEmail = new QLabel(supportText(), this);
    lblEmail->setObjectName(QStringLiteral("lblEmail"));
    lblEmail->setToolTip(QStringLiteral("Click to write to support"));
    // The address starts 60 twips right of where the caption ends, after the caption may have
    // widened, and runs to the text column's right edge at 1080 + 3975 = 5055 twips.
    const int emailLeft = lblEmailSupportCaption->geometry().right() + 1 + Twips::toPxX(60);
    lblEmail->setGeometry(emailLeft, Twips::toPxY(1080), Twips::toPxX(kTextLeft + kTextWidth) - emailLeft,
                          Twips::toPxY(255));

    lblWebSite = new QLabel(this);
    lblWebSite->setObjectName(QStringLiteral("lblWebSite"));
    Twips::setGeometry(lblWebSite, kTextLeft, 1380, kTextWidth, 255);

    for (QLabel* link : {lblEmail, lblWebSite}) {
        link->setTextFormat(Qt::PlainText);
        QPalette pal = link->palette();
        // A link colour that hardly stands out from the box (a dark desktop's palette without its own
        // link colour) is lightened until it reads.
        QColor colour = pal.color(QPalette::Link);
        // Up to four 150% lightenings are tried while the contrast with the window background
        // stays under 3.0.
        for (int i = 0; i < 4 && ReadableColors::contrast(colour, pal.color(QPalette::Window)) < 3.0; ++i)
            colour = colour.lighter(150);
        // If lightening did not reach 3.0, the ordinary text colour is used instead.
        if (ReadableColors::contrast(colour, pal.color(QPalette::Window)) < 3.0)
            colour = pal.color(QPalette::WindowText);
        // The colour goes into WindowText because that is the role a QLabel draws plain text in.
        pal.setColor(QPalette::WindowText, colour);
        link->setPalette(pal);
        QFont f = link->font();
        f.setUnderline(true);
        link->setFont(f);
        link->setCursor(Qt::PointingHandCursor);
        // The dialog sees the label's mouse events first, which is how a plain label becomes
        // clickable.
        link->installEventFilter(this);
    }

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    // Worked: left 5175 - 120 - 1095 = 3960 and top 2550 - 120 - 345 = 2085 twips, leaving a
    // 120-twip margin at the right and bottom.
    Twips::setGeometry(cmdOK, kClientWidth - 120 - 1095, kClientHeight - 120 - 345, 1095, 345);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });

    setFixedSize(Twips::toPxX(kClientWidth), Twips::toPxY(kClientHeight));
}

QString frmTidingsAbout::supportAddress()
{
    return QString();
}

QString frmTidingsAbout::supportText()
{
    return QStringLiteral("your administrator");
}

QString frmTidingsAbout::webSiteAddress() const
{
    // The shared folder's page comes first; the emptiness check stops an empty gsDataPath from
    // looking for the page in the current directory.
    const QString page = QDir(m.gsDataPath).filePath(QStringLiteral("Tidings.htm"));
    if (!m.gsDataPath.isEmpty() && QFileInfo::exists(page))
        return page;
    return installedDocs;
}

void frmTidingsAbout::showEvent(QShowEvent* event)
{
    // The address as it is when the box comes up, cut to the line with the whole of it in the tool tip.
    const QString address = webSiteAddress();
    // Eliding in the middle keeps both the start and the end of a long path visible within the
    // label's width.
    lblWebSite->setText(lblWebSite->fontMetrics().elidedText(address, Qt::ElideMiddle, lblWebSite->width()));
    lblWebSite->setToolTip(address + QStringLiteral("\nClick to open it"));
    lblWebSite->setAccessibleName(address);
    PositionedDialog::showEvent(event);
}

QString frmTidingsAbout::versionNumbers(const QString& version)
{
    // Only the leading numeric parts are read, and missing ones come back as 0: "2" gives "2.0.0"
    // and "1.4.2-beta" gives "1.4.2".
    const QVersionNumber number = QVersionNumber::fromString(version.trimmed());
    return QStringLiteral("%1.%2.%3")
        .arg(number.majorVersion())
        .arg(number.minorVersion())
        .arg(number.microVersion());
}

void frmTidingsAbout::Run(modTidings& mod, QWidget* owner)
{
    // The box lives on the stack, so it is destroyed when Run returns.
    frmTidingsAbout box(mod, owner);
    box.Form_Load();
    box.exec();
    box.Form_Unload();
}

void frmTidingsAbout::Form_Load()
{
    Pointer::hourglass();
    DialogSupport::centreOverMain(this, m);
    lblVersion->setText(QStringLiteral("Version ") + versionNumbers(version));
    Pointer::normal();
}

void frmTidingsAbout::Form_Activate()
{
    cmdOK->setFocus();
}

void frmTidingsAbout::cmdOK_Click()
{
    hide();
    // Lets the hide reach the screen before the unload work and the end of exec.
    QCoreApplication::processEvents();
    Form_Unload();
    done(QDialog::Accepted);
}

void frmTidingsAbout::lblEmail_DblClick()
{
    Pointer::hourglass();
    // With no sendMail set, nothing is sent; the pointer goes back to normal either way.
    if (sendMail)
        sendMail(supportAddress(), QStringLiteral("Tidings Support, Version: ") + versionNumbers(version),
                 QString());
    Pointer::normal();
}

void frmTidingsAbout::lblWebSite_DblClick()
{
    if (openBrowser)
        openBrowser(this, webSiteAddress());
}

void frmTidingsAbout::reject()
{
    // Escape, Alt+F4 and the close box end the box the way OK does, so exec returns Accepted.
    cmdOK_Click();
}

bool frmTidingsAbout::eventFilter(QObject* watched, QEvent* event)
{
    // A link opens at the end of a click, and on a double click unless its first click has just opened it.
    const bool dbl = event->type() == QEvent::MouseButtonDblClick;
    // Only left-button releases and double clicks on the two link labels are handled; everything
    // else goes to the base filter.
    const bool left = (dbl || event->type() == QEvent::MouseButtonRelease) &&
                      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                      (watched == lblEmail || watched == lblWebSite);
    if (left) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // A link counts as just opened when this same label opened it within the desktop's
        // double-click interval.
        const bool justOpened =
            m_opened == watched && now - m_openedAt <= QApplication::doubleClickInterval();
        // A double click is skipped when its first click has just opened the link; a release is
        // skipped once after a double click, std::exchange reading and clearing that flag
        // together. Sequence: release (opens), double click (skipped), release (skipped).
        const bool skip = dbl ? justOpened : std::exchange(m_skipRelease, false);
        // The release that ends a double click is always marked for skipping, whether or not the
        // double click opened the link.
        m_skipRelease = m_skipRelease || dbl;
        // A release outside the label, after the pointer was dragged off, opens nothing, but the
        // event is still taken.
        const bool inside = static_cast<QWidget*>(watched)->rect().contains(
            static_cast<QMouseEvent*>(event)->position().toPoint());
        if (skip || !inside)
            return true;
        // Recorded before opening, so the double click that may follow this click is recognised as
        // its second half.
        m_opened = watched;
        m_openedAt = now;
        if (watched == lblEmail) {
            lblEmail_DblClick();
            return true;
        }
        if (watched == lblWebSite) {
            lblWebSite_DblClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmTidingsAbout::afterShow()
{
    Form_Activate();
}
