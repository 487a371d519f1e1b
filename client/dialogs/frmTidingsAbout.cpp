#include "client/dialogs/frmTidingsAbout.h"

#include "client/dialogs/dialogsupport.h"
#include "client/modTidings.h"
#include "common/ui/pointer.h"
#include "common/ui/twips.h"
#include "common/ui/windowutils.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVersionNumber>

namespace
{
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

    lblEmail = new QLabel(supportAddress(), this);
    lblEmail->setObjectName(QStringLiteral("lblEmail"));
    lblEmail->setToolTip(QStringLiteral("Double-click to write to support"));
    const int emailLeft = lblEmailSupportCaption->geometry().right() + 1 + Twips::toPxX(60);
    lblEmail->setGeometry(emailLeft, Twips::toPxY(1080), Twips::toPxX(kTextLeft + kTextWidth) - emailLeft,
                          Twips::toPxY(255));

    lblWebSite = new QLabel(webSiteAddress(), this);
    lblWebSite->setObjectName(QStringLiteral("lblWebSite"));
    lblWebSite->setToolTip(QStringLiteral("Double-click to open the web site"));
    Twips::setGeometry(lblWebSite, kTextLeft, 1380, kTextWidth, 255);

    for (QLabel* link : {lblEmail, lblWebSite}) {
        link->setTextFormat(Qt::PlainText);
        QPalette pal = link->palette();
        pal.setColor(QPalette::WindowText, pal.color(QPalette::Link));
        link->setPalette(pal);
        QFont f = link->font();
        f.setUnderline(true);
        link->setFont(f);
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    Twips::setGeometry(cmdOK, kClientWidth - 120 - 1095, kClientHeight - 120 - 345, 1095, 345);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });

    setFixedSize(Twips::toPxX(kClientWidth), Twips::toPxY(kClientHeight));
}

QString frmTidingsAbout::supportAddress()
{
    return QStringLiteral("support@tidings.example");
}

QString frmTidingsAbout::webSiteAddress()
{
    return QStringLiteral("https://tidings.example");
}

QString frmTidingsAbout::versionNumbers(const QString& version)
{
    const QVersionNumber number = QVersionNumber::fromString(version.trimmed());
    return QStringLiteral("%1.%2.%3")
        .arg(number.majorVersion())
        .arg(number.minorVersion())
        .arg(number.microVersion());
}

void frmTidingsAbout::Run(modTidings& mod, QWidget* owner)
{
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
    QCoreApplication::processEvents();
    Form_Unload();
    done(QDialog::Accepted);
}

void frmTidingsAbout::lblEmail_DblClick()
{
    Pointer::hourglass();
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
    cmdOK_Click();
}

bool frmTidingsAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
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
