/*
 * Holds the scheduler's shared settings and routines: paths from the program and data folders,
 * settings read from TidingsSch.ini and TidingsSys.ini, the group table, sending, and message
 * boxes. gsDataPath from IniDataPath must be read before any other path is built, and gsPort from
 * IniWinSock before sending, since both ports derive from it. A send runs sendSchedule, then
 * broadcast, then the broadcastDatagram hook; a message box runs request, then showMsgBox, then
 * the msgBoxWindow hook, all through the one gMsgBox.
 */
#include "scheduler/modTidingsSch.h"

#include "common/config/configentry.h"
#include "common/identity.h"
#include "common/installlayout.h"
#include "common/protocol/datagram.h"
#include "common/records/grprec.h"
#include "common/ui/pointer.h"

#include <QDebug>
#include <QThread>

namespace
{
// The scheduler's own readings of the settings: no defaults, nothing written back.
const ConfigEntry kPort{"WinSock", "Port", 6, nullptr};
const ConfigEntry kTimeFormat{"Time", "Format", 4, nullptr};

// A burst of datagrams may fill the socket's send buffer; on a working network it drains in well under
// a millisecond per datagram. A network that refuses datagrams for this long refuses them for a reason
// (no route, no interface): the datagrams after it are tried once each until one goes out again.
constexpr int kSendAttempts = 50;
constexpr int kSendWaitMs = 2;
} // namespace

// The default broadcastDatagram captures this, so the object must outlive every copy of that
// function.
modTidingsSch::modTidingsSch() : computerSource(&Identity::GetComputer)
{
    for (int i = 0; i < GrpRec::Count; ++i) {
        GroupNumbers.append(QString());
        GroupNames.append(QString());
    }
    broadcastDatagram = [this](const QByteArray& bytes, quint16 port) {
        return transport.broadcast(bytes, port);
    };
}

QString modTidingsSch::localIniPath() const
{
    // Installed: /etc/tidings; anywhere else beside the program.
    return InstallLayout::forProgram(gsAppPath).settings + QStringLiteral("TidingsSch.ini");
}

QString modTidingsSch::systemIniPath() const
{
    return Text::joinPath(gsDataPath, QStringLiteral("TidingsSys.ini"));
}

QString modTidingsSch::msgPath() const
{
    return Text::joinPath(gsDataPath, QStringLiteral("Messages"));
}

void modTidingsSch::IniDataPath(const QString& op)
{
    if (op == QLatin1String("get"))
        gsDataPath = Config::get(localIniPath(), ConfigEntries::DataPath);
}

void modTidingsSch::IniScheduler(const QString& op)
{
    if (op != QLatin1String("get"))
        return;
    gsSchedulerPc = Config::get(systemIniPath(), ConfigEntries::SchedulerPcName);
    // A blank name becomes "None", so an unassigned scheduler never matches the computer name.
    if (gsSchedulerPc.trimmed().isEmpty())
        gsSchedulerPc = QStringLiteral("None");
}

void modTidingsSch::IniWinSock(const QString& op)
{
    if (op == QLatin1String("get"))
        gsPort = Config::get(systemIniPath(), kPort);
}

void modTidingsSch::IniTime(const QString& op)
{
    if (op == QLatin1String("get"))
        gsTimeFormat = Config::get(systemIniPath(), kTimeFormat);
}

void modTidingsSch::BuildGroups()
{
    FileError error;
    // A read error is reported and leaves the group table as it was.
    const QVector<QByteArray> records = RecordFile(GrpFile::path(gsDataPath), GrpRec::Length).readAll(&error);
    if (!error.ok()) {
        reportError(QStringLiteral("BuildGroups"), error);
        return;
    }
    // Record n fills slot n - 1; slots past the last record keep their earlier contents, and a
    // seventeenth record stops the loop after sixteen slots are filled.
    for (int n = 1; n <= records.size(); ++n) {
        if (n > GrpRec::Count) {
            reportError(QStringLiteral("BuildGroups"), 9, QStringLiteral("Subscript out of range"));
            return;
        }
        const GrpRec rec = GrpRec::fromBytes(records.at(n - 1));
        GroupNumbers[n - 1] = rec.grpNo;
        GroupNames[n - 1] = rec.grpName.trimmed();
    }
}

quint16 modTidingsSch::remotePort() const
{
    const QString port = gsPort.trimmed();
    const double value = Text::val(port);
    // Only a whole number from 1 to 65534 is usable, so P + 1 still fits a port: "6000" gives 6000
    // and local port 6001, while "6000.5", "0" and "65535" give 0.
    const bool usable =
        Text::isNumeric(port) && value == static_cast<int>(value) && value >= 1 && value <= 65534;
    return usable ? static_cast<quint16>(value) : 0;
}

quint16 modTidingsSch::localPort() const
{
    const quint16 p = remotePort();
    // 0 stays 0, so callers test one value for an unusable port.
    return p == 0 ? 0 : static_cast<quint16>(p + 1);
}

bool modTidingsSch::prepareSocket(QString* error)
{
    if (localPort() == 0) {
        if (error)
            *error = QStringLiteral("No UDP port is configured.");
        return false;
    }
    // It rebinds only when unbound or when the configured port changed, so calls after the first
    // cost no bind.
    if (!transport.isBound() || transport.localPort() != localPort()) {
        if (!transport.bind(localPort())) {
            if (error)
                *error = QStringLiteral("UDP port %1 cannot be used: %2")
                             .arg(localPort())
                             .arg(transport.errorString());
            qWarning().noquote() << QStringLiteral("TidingsSch cannot bind UDP port %1: %2")
                                        .arg(localPort())
                                        .arg(transport.errorString());
            return false;
        }
    }
    // Its result is not checked; only a failed bind returns false.
    broadcastDatagram(QByteArray(), remotePort());
    return true;
}

bool modTidingsSch::broadcast(const QString& text)
{
    const QByteArray bytes = Datagram::encode(text);
    // After a datagram has used up all its attempts, later datagrams get one try each until one
    // goes out, instead of up to 49 waits of 2 ms apiece.
    const int attempts = m_sendRefused ? 1 : kSendAttempts;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (broadcastDatagram(bytes, remotePort()) >= 0) {
            m_sendRefused = false;
            return true;
        }
        if (attempt < attempts)
            QThread::msleep(kSendWaitMs);
    }
    m_sendRefused = true;
    qWarning().noquote()
        << QStringLiteral("TidingsSch could not broadcast %1: %2").arg(text, transport.errorString());
    return false;
}

QString modTidingsSch::sendSchedule(const SchEntry& entry)
{
    // With no message file, nothing is built, sent or journalled.
    if (!Identity::FileExists(Text::joinPath(msgPath(), entry.msgFile)))
        return QLatin1String(SchDispatch::Status::Unavailable);
    QString status;
    // The builder sets the status and may return no text, and then nothing is sent. Sent text is
    // journalled with the clock's time; text that did not go out turns the status to NotSent.
    const QString text = SchDispatch::datagram(entry, GroupNames, &status);
    if (!text.isEmpty() && !broadcast(text))
        status = QLatin1String(SchDispatch::Status::NotSent);
    else if (!text.isEmpty())
        m_journal.record(gsDataPath, clock->now(), text);
    Pointer::normal();
    return status;
}

int modTidingsSch::showMsgBox()
{
    if (msgBoxWindow)
        return msgBoxWindow(gMsgBox);
    // Only a button answers: an earlier box's answer never counts for this one.
    gMsgBox.Result = 0;
    if (MsgBox::Seam::answering())
        MsgBox::Seam::answer(gMsgBox, QStringLiteral("Tidings Scheduler"), QString(), MsgBox::programOnTop());
    gMsgBox.clearFields();
    return gMsgBox.Result;
}

int modTidingsSch::request(qint16 kind, const QString& text, const QString& button1, const QString& button2)
{
    gMsgBox.Kind = kind;
    gMsgBox.Text = text;
    gMsgBox.Button1 = button1;
    gMsgBox.Button2 = button2;
    gMsgBox.Button3.clear();
    return showMsgBox();
}

bool modTidingsSch::ask(const QString& text)
{
    // &Yes is button 2; a box closed without a button (0) counts as no.
    return request(1, text, QStringLiteral("&No"), QStringLiteral("&Yes")) == 2;
}

void modTidingsSch::tell(const QString& text, qint16 kind)
{
    // The log gets one line, with each CR replaced by a blank, while the box keeps CR as its line
    // break.
    qInfo().noquote() << QStringLiteral("TidingsSch: ") +
                             QString(text).replace(QLatin1Char('\r'), QLatin1Char(' '));
    request(kind, text, QStringLiteral("&OK"), QString());
}

void modTidingsSch::reportError(const QString& routine, int number, const QString& description)
{
    Pointer::normal();
    // Number 9 gives "BuildGroups Error #  9" with two blanks; -1 gives "BuildGroups Error # -1".
    const QString numberText = (number >= 0 ? QStringLiteral(" ") : QString()) + QString::number(number);
    tell(routine + QStringLiteral(" Error # ") + numberText + QLatin1Char('\r') + description);
}

void modTidingsSch::reportError(const QString& routine, const FileError& error)
{
    reportError(routine, error.number, error.description);
}
