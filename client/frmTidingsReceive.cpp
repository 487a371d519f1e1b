// The receiving side of the main window: datagrams in, the message list, showing and paging through
// messages, and the remote commands.
#include "client/frmTidings.h"
#include "client/messagestore.h"
#include "client/modTidings.h"
#include "common/codepage.h"
#include "common/installlayout.h"
#include "common/net/lantransport.h"
#include "common/protocol/datagram.h"
#include "common/rtf/rtfcodec.h"
#include "common/security/signeddatagram.h"
#include "common/ui/keepminimised.h"
#include "common/ui/readablecolors.h"
#include "common/ui/remotemsgbox.h"
#include "common/ui/windowutils.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <cctype>

namespace
{
enum Column { ColStamp = 0, ColFile = 1, ColFrom = 2, ColTo = 3, ColGroup = 4 };

// Whether a message file holds a whole document: its outermost group is closed. A file still being
// written, or one whose new size this PC's view of the share does not show yet, reads shorter. Bytes
// that are not RTF at all have no end to wait for.
bool wholeDocument(const QByteArray& data)
{
    const QByteArray start = data.left(64).trimmed();
    if (!start.isEmpty() && !start.startsWith('{'))
        return true;
    int depth = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data.at(i);
        if (c == '\\') {
            // "\binN" is followed by N raw bytes, which may hold braces; any other escape is one
            // character of text or the start of a control word.
            if (data.mid(i + 1, 3) == "bin") {
                qsizetype n = 0, j = i + 4;
                while (j < data.size() && j < i + 14 && std::isdigit(static_cast<unsigned char>(data.at(j))))
                    n = n * 10 + (data.at(j++) - '0');
                i = (j < data.size() && data.at(j) == ' ' ? j + 1 : j) + n - 1;
            } else {
                ++i;
            }
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return true;
        }
    }
    return false;
}

// The wait after failed attempt `attempt` (from 1) to load a message file, or -1 when it was the last.
// The first three waits are the base (a file late by a moment shows as fast as ever), then they back
// off to 2.5 times it, for 25 base waits in all: 5 s and at most 13 reads of a file that never comes
// at the usual 200 ms, and a file that turns up meanwhile is shown within half a second.
int loadRetryWaitMs(int attempt, int baseMs)
{
    const auto tenths = [](int n) { return n <= 3 ? 10 : n == 4 ? 20 : 25; };
    int spent = 0;
    for (int n = 1; n < attempt; ++n)
        spent += tenths(n);
    if (spent + tenths(attempt) > 250)
        return -1;
    return baseMs * tenths(attempt) / 10;
}

// One datagram of the console's own burst heard while its operator left this PC out of the command.
void skipOwnControl(modTidings& m)
{
    if (--m.ownControlsToSkip <= 0) {
        m.ownControlsToSkip = 0;
        m.gbSkipOwnControl = false;
    }
}

// Whether this PC handles a datagram, and then what: the receive guard's answer (the plain datagram a
// signed one wraps, when it verifies). While this PC's console leaves it out of a command, every
// control datagram of the burst counts as one of it, plain or signed and whatever this PC trusts: the
// console counts every form it sends.
bool admitted(modTidings& m, QByteArray& bytes)
{
    if (!m.receiveGuard.loaded())
        m.receiveGuard.load(m.localIniPath(), QStringLiteral("Tidings"));
    const bool isSigned = SignedDatagram::isSigned(bytes);
    if (!isSigned && !m.receiveGuard.active())
        return true;
    if (m.gbSkipOwnControl) {
        const QByteArray plain = isSigned ? SignedDatagram::wrappedText(bytes) : bytes;
        const Datagram::Kind kind = Datagram::decode(Datagram::decodeBytes(plain)).kind;
        if (kind == Datagram::Kind::Ctg || kind == Datagram::Kind::Ctu) {
            skipOwnControl(m);
            return false;
        }
    }
    return m.receiveGuard.admit(bytes, m.clock->now().toSecsSinceEpoch());
}
} // namespace

void frmTidings::winSock_DataArrival()
{
    // A datagram that arrives while another is being presented is taken by the loop already running.
    if (m_receiving)
        return;
    m_receiving = true;
    QByteArray bytes;
    while (winSock->takeDatagram(bytes))
        handleDatagram(bytes.left(Datagram::MaxBytes));
    m_receiving = false;
}

void frmTidings::handleDatagram(const QByteArray& received)
{
    QByteArray bytes = received;
    if (!admitted(m, bytes))
        return;
    m.gsSockData = Datagram::decodeBytes(bytes);
    if (m.gsSockData.isEmpty())
        return;
    // The send state (kind, send list, control command) belongs to the sending side: a datagram handled
    // while the send dialog lets events run must leave it as it is.
    const Datagram::Decoded d = Datagram::decode(m.gsSockData);
    switch (d.kind) {
    case Datagram::Kind::Grp:
        m.gsMsgFrom = d.sender;
        if (Datagram::groupsMatch(d.mask, m.gsUserGroups))
            storeAndPresent(d.file, d.sender, QString(), d.mask);
        break;
    case Datagram::Kind::Usr:
        m.gsMsgTo = d.recipient;
        m.gsMsgFrom = d.sender;
        if (d.recipient == m.gsUserId)
            storeAndPresent(d.file, d.sender, d.recipient.trimmed(), QString());
        break;
    case Datagram::Kind::Ctg:
    case Datagram::Kind::Ctu:
        // The console's own broadcast, when its operator left this PC out: every datagram of the burst.
        if (m.gbSkipOwnControl) {
            skipOwnControl(m);
            break;
        }
        if (d.kind == Datagram::Kind::Ctu)
            m.gsMsgTo = d.recipient;
        if (Datagram::isAddressed(d, m.gsUserId, m.gsUserGroups))
            runCommand(d.command);
        break;
    case Datagram::Kind::Sch:
        if (m.gsSockData == QStringLiteral("schupd") + m.gsComputerName) {
            m.gsSockData.clear();
            if (m.onSchedulerAnswer)
                m.onSchedulerAnswer();
        }
        break;
    default:
        break;
    }
}

void frmTidings::selectOnly(int index)
{
    lvMsg->clearSelection();
    if (QTreeWidgetItem* item = lvMsg->topLevelItem(index)) {
        item->setSelected(true);
        lvMsg->setCurrentItem(item);
    }
}

void frmTidings::storeAndPresent(const QString& file, const QString& from, const QString& to,
                                 const QString& mask)
{
    const QString name = file.trimmed();
    if (!MessageStore::isMessageFileName(name) ||
        !lvMsg->findItems(name, Qt::MatchExactly, ColFile).isEmpty())
        return; // a repeat, or a name that would reach outside the message folder
    const QString stamp = MessageStore::Stamp(m.clock->now());
    auto* item = new QTreeWidgetItem(lvMsg, {stamp, name, from.trimmed(), to, mask});
    selectOnly(lvMsg->indexOfTopLevelItem(item));
    qInfo().noquote() << QStringLiteral("Tidings listed message %1 from %2").arg(name, from.trimmed());
    noteHeard(name, stamp);
    presentNewMessage(from);
}

void frmTidings::presentNewMessage(const QString& from)
{
    // 1. With "False" the message on screen stays; the first one of a run is always shown.
    if (m.gsShowRecent == QLatin1String("False")) {
        if (m.giMsgCount == 0)
            ShowMsg();
        UpdateMsgNav();
    } else {
        ShowMsg();
        UpdateMsgNav();
    }
    // 2. Sound.
    if (m.gsUserWav != QLatin1String("None"))
        m.PlayWav(m.gsUserWav.left(qMax(0, m.gsUserWav.size() - 4)), QStringLiteral("async"));
    else
        m.beep();
    // 3. Visible, keeping its state (minimised while resident). A window manager would map the window
    // restored and give it the keyboard: only Pop-up mode brings it up.
    if (!isVisible()) {
        if (isMinimized())
            m_keepMinimised->showMinimised();
        else
            show();
    }
    // 4. Flash or pop up. A flash nobody sees (the window in the tray) is told by the tray icon and a
    // desktop notification too.
    if (m.gsNotifyType == QLatin1String("f")) {
        if (isMinimized())
            timFlash->start();
        else
            timFlash->stop();
        if (!windowInUse())
            markUnread(from);
    } else if (m.gsNotifyType == QLatin1String("p")) {
        timFlash->stop();
        ShowMainWindow();
    }
    UpdateMsgNav();
}

void frmTidings::ShowMsg()
{
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < lvMsg->topLevelItemCount() && !item; ++i) {
        if (lvMsg->topLevelItem(i)->isSelected())
            item = lvMsg->topLevelItem(i);
    }
    if (item) {
        m.giMsgIndex = static_cast<qint16>(lvMsg->indexOfTopLevelItem(item) + 1);
        const QString stamp = item->text(ColStamp).trimmed();
        m.gsMsgFrom = item->text(ColFrom);
        m.gsMsgTo = item->text(ColTo);
        fraIncMsg->setTitle(MessageStore::heading(m.gsMsgFrom, stamp, m.gsTimeFormat));
        ++m_loadGeneration;
        loadShownMessage(item->text(ColFile).trimmed(), 1, m_loadGeneration);
    }
    UpdateMsgNav();
}

void frmTidings::loadShownMessage(const QString& file, int attempt, int generation)
{
    // Another message was chosen meanwhile: this one is no longer wanted.
    if (generation != m_loadGeneration)
        return;
    QFile source(m.gsMsgPath + QLatin1Char('/') + file);
    const bool opened = source.open(QIODevice::ReadOnly);
    const QByteArray data = opened ? source.readAll() : QByteArray();
    const bool read = opened && source.error() == QFileDevice::NoError && !data.isEmpty();
    source.close();
    // Missing, empty or cut short: a file still being written or copied, or one that the share shows
    // this PC later than the PC that wrote it (attribute and directory caching can take a second or
    // more). Retry, backing off, without holding up the datagrams that arrive meanwhile.
    if (!read || !wholeDocument(data)) {
        const int wait = loadRetryWaitMs(attempt, loadRetryMs);
        if (wait >= 0) {
            txtMsgIn->clear();
            QTimer::singleShot(wait, this, [this, file, attempt, generation] {
                loadShownMessage(file, attempt + 1, generation);
            });
            return;
        }
    }
    if (read) {
        // A document still cut short at the end shows what it holds.
        Rtf::read(data, txtMsgIn->document());
        ReadableColors::fitToBackground(txtMsgIn->document(), txtMsgIn->palette());
        qInfo().noquote() << QStringLiteral("Tidings showed message %1").arg(file);
        return;
    }
    txtMsgIn->setPlainText(QStringLiteral("\nThis message has expired or is unreachable..."));
    qInfo().noquote() << QStringLiteral("Tidings could not load message %1").arg(file);
}

void frmTidings::UpdateMsgNav()
{
    m.giMsgCount = static_cast<qint16>(lvMsg->topLevelItemCount());
    if (m.giMsgCount > 0) {
        lblMsgCnt->setText(QStringLiteral(" Message %1 of %2").arg(m.giMsgIndex).arg(m.giMsgCount));
        cmdMsgDelete->setEnabled(true);
        if (m.giMsgCount < 2) {
            cmdMsgBwd->setEnabled(false);
            cmdMsgFwd->setEnabled(false);
        } else {
            cmdMsgBwd->setEnabled(m.giMsgIndex != 1);
            cmdMsgFwd->setEnabled(m.giMsgIndex != m.giMsgCount);
        }
    } else {
        lblMsgCnt->clear();
        cmdMsgBwd->setEnabled(false);
        cmdMsgFwd->setEnabled(false);
        cmdMsgDelete->setEnabled(false);
    }
}

void frmTidings::cmdMsgFwd_Click()
{
    const int count = lvMsg->topLevelItemCount();
    if (count == 0)
        return;
    m.giMsgIndex = static_cast<qint16>(qMin(m.giMsgIndex + 1, count));
    selectOnly(m.giMsgIndex - 1);
    ShowMsg();
    UpdateMsgNav();
}

void frmTidings::cmdMsgBwd_Click()
{
    if (lvMsg->topLevelItemCount() == 0)
        return;
    m.giMsgIndex = static_cast<qint16>(qMax(m.giMsgIndex - 1, 1));
    selectOnly(m.giMsgIndex - 1);
    ShowMsg();
    UpdateMsgNav();
}

void frmTidings::cmdMsgDelete_Click()
{
    timFlash->stop();
    fraIncMsg->setTitle(QStringLiteral("Incoming Message"));
    txtMsgIn->clear();
    const int count = lvMsg->topLevelItemCount();
    if (count > 0) {
        const int at = qBound(1, static_cast<int>(m.giMsgIndex), count);
        delete lvMsg->takeTopLevelItem(at - 1); // the file stays in the folder
        const int left = lvMsg->topLevelItemCount();
        if (left == 0) {
            m.giMsgIndex = 0;
            UpdateMsgNav();
        } else {
            // The message that followed the removed one, or the one before it when it was the last.
            m.giMsgIndex = static_cast<qint16>(qMin(at, left));
            selectOnly(m.giMsgIndex - 1);
            ShowMsg();
            UpdateMsgNav();
        }
    }
    if (lvMsg->topLevelItemCount() == 0) {
        lblPopUpMsg->clear();
        if (m.gsUserMode == QLatin1String("c"))
            hideMainWindow();
        else if (m.gsUserMode == QLatin1String("a"))
            txtMsgOut->setFocus();
    }
}

void frmTidings::runCommand(const QString& command)
{
    const Datagram::Command c = Datagram::parseCommand(command);
    qInfo().noquote() << QStringLiteral("Tidings runs command %1").arg(command.left(7));
    switch (c.kind) {
    case Datagram::CommandKind::DwnApp:
        exitProgram();
        break;
    case Datagram::CommandKind::LogOff:
        m.ShellLogoff();
        break;
    case Datagram::CommandKind::Reboot:
        m.ShellReboot();
        break;
    case Datagram::CommandKind::ShtDwn:
        m.ShellShutdown();
        break;
    case Datagram::CommandKind::UpdUsr:
        // The identity routine reads the profile record; reading it once reports a read error once.
        m.userIdentity();
        lblMsgUser->setText(QStringLiteral("User Name: ") + m.gsUserId);
        SetUsrForm();
        if (m.gsUserMode == QLatin1String("a"))
            SetUsrDefaults();
        update();
        qInfo().noquote() << QStringLiteral("Tidings profile: user %1, mode %2, groups %3")
                                 .arg(m.gsUserId, m.gsUserMode, m.gsUserGroups);
        break;
    case Datagram::CommandKind::Shella:
        if (m.platform.shell)
            m.platform.shell->startDetached(c.argument, InstallLayout::forProgram(m.gsAppPath).work);
        break;
    case Datagram::CommandKind::PlyWav: {
        QString name = c.argument;
        if (name.endsWith(QLatin1String(".wav")))
            name.chop(4);
        m.PlayWav(name, QStringLiteral("async"));
        break;
    }
    case Datagram::CommandKind::MsgBox:
        if (c.icon >= 0 && c.icon <= 3)
            RemoteMsgBox::show(QChar(static_cast<char16_t>(u'0' + c.icon)), c.text);
        break;
    case Datagram::CommandKind::None:
        break;
    }
}
