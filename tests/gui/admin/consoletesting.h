#pragma once
// Helpers of the console tests: an office's shared folder of our own (settings, groups, profiles), and a
// wire that records what the console broadcasts instead of sending it.
#include "client/admin/frmTidingsSystem.h"
#include "client/modTidings.h"
#include "common/records/grprec.h"
#include "common/records/usrrec.h"
#include "common/ui/msgbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include <sys/stat.h>

namespace ConsoleTesting
{
// A program state over a fresh shared folder holding TidingsSys.ini and Messages.
struct Office {
    QTemporaryDir root;
    modTidings mod;
    Office()
    {
        ::chmod(QFile::encodeName(root.path()).constData(), 0755);
        mod.gsDataPath = root.path();
        mod.gsMsgPath = root.filePath(QStringLiteral("Messages"));
        QDir().mkpath(mod.gsMsgPath);
        mod.gsPort = QStringLiteral("5891");
        mod.gsProfileType = QStringLiteral("login");
        mod.gsUserId = QStringLiteral("ada");
        mod.gsUserMode = QStringLiteral("a");
        write(QStringLiteral("TidingsSys.ini"), "; the office's settings\r\n[WinSock]\r\nPort=5891\r\n"
                                                "[Profile]\r\nType=login\r\n");
    }
    QString path(const QString& name) const { return root.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    QByteArray read(const QString& name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Group i + 1 gets names[i]; an empty name leaves the group unused.
    void groups(const QStringList& names) const
    {
        FileError error;
        for (int i = 0; i < GrpRec::Count; ++i)
            QVERIFY(GrpFile::writeGroup(mod.gsDataPath, i + 1, names.value(i), &error));
    }
    // One profile per login, offered in the send lists, in file order.
    void users(const QStringList& logins) const
    {
        for (const QString& login : logins) {
            UsrRec rec;
            rec.mode = QStringLiteral("c");
            rec.notify = QStringLiteral("p");
            rec.grpMask = QStringLiteral("xooooooooooooooo");
            rec.inSendList = QStringLiteral("y");
            rec.login = login;
            rec.desc = QStringLiteral("Desk of ") + login;
            FileError error;
            QVERIFY(UsrFile::UsrRecAdd(mod.gsDataPath, rec, &error) > 0);
        }
    }
};

// Stands in for the transport: records the preparations and the datagrams, or fails on request.
struct Wire {
    int prepared = 0;
    QList<QByteArray> datagrams; // without the empty datagram of the preparation
    QList<quint16> ports;
    bool failPrepare = false;
    int failAt = -1; // the datagram (from 0) that is refused
    void attach(frmTidingsSystem& console)
    {
        console.prepareSocket = [this](quint16, QString* error) {
            ++prepared;
            if (failPrepare && error)
                *error = QStringLiteral("UDP port 5891 cannot be used");
            return !failPrepare;
        };
        console.broadcastDatagram = [this](const QByteArray& bytes, quint16 port) -> qint64 {
            if (failAt == datagrams.size())
                return -1;
            datagrams << bytes;
            ports << port;
            return bytes.size();
        };
    }
};

// Builds the console over the office with the wire standing in for the transport, loads and shows it.
inline void openConsole(Office& office, std::unique_ptr<frmTidingsSystem>& console, Wire& wire)
{
    console = std::make_unique<frmTidingsSystem>(office.mod);
    wire = Wire();
    wire.attach(*console);
    QVERIFY(console->Form_Load());
    console->show();
    QVERIFY(QTest::qWaitForWindowExposed(console.get()));
}

// The texts of a list's items in one column, top to bottom.
inline QStringList columnTexts(const QTreeWidget* list, int column = 0)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(column);
    return out;
}

inline QStringList shownTexts()
{
    QStringList out;
    for (const ShownMsgBox& box : MsgBox::Seam::shown())
        out << box.text;
    return out;
}
} // namespace ConsoleTesting
