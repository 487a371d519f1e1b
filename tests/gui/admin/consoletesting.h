#pragma once
// Helpers of the console tests: an office's shared folder of our own (settings, groups, profiles), and a
// wire that records what the console broadcasts instead of sending it.
#include "client/admin/frmTidingsSystem.h"
#include "client/modTidings.h"
#include "common/records/grprec.h"
#include "common/records/usrrec.h"
#include "common/ui/msgbox.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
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

namespace Layout
{
inline QString nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(':') +
                                           w->property("text").toString()
                                     : w->objectName();
}

// The controls a window is made of below w, each with its parent: the pages of a tab strip, the
// controls inside frames and containers; the insides of a box, a list or a button are not looked into.
inline void collect(QWidget* w, QList<QWidget*>& out)
{
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        for (int i = 0; i < tabs->count(); ++i)
            collect(tabs->widget(i), out);
        return;
    }
    for (QObject* o : w->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        if (!child || child->isWindow() || child->isHidden())
            continue;
        out << child;
        const bool container = qobject_cast<QGroupBox*>(child) || qobject_cast<QTabWidget*>(child) ||
                               QByteArray(child->metaObject()->className()) == "QWidget";
        if (container)
            collect(child, out);
    }
}

// What is wrong with the look of a window as it is laid out: a control that does not lie wholly inside
// its parent (inside the caption of a frame), two controls of one parent on top of each other, a text
// that does not fit its label, button, check box or option. Empty when nothing is.
inline QStringList faults(QWidget* root)
{
    QStringList out;
    QList<QWidget*> controls;
    collect(root, controls);
    for (QWidget* w : controls) {
        QWidget* parent = w->parentWidget();
        const QRect inside = qobject_cast<QGroupBox*>(parent) ? parent->contentsRect() : parent->rect();
        if (!inside.contains(w->geometry()))
            out << nameOf(w) + QStringLiteral(" is cut off by ") + nameOf(parent) +
                       QStringLiteral(" (at %1, %2 in %3, %4 - %5, %6)")
                           .arg(w->x())
                           .arg(w->y())
                           .arg(inside.left())
                           .arg(inside.top())
                           .arg(inside.right())
                           .arg(inside.bottom());
        const QFontMetrics fm = w->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
            const int needed =
                label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
            if (needed > label->height() ||
                (!label->wordWrap() && label->sizeHint().width() > label->width()))
                out << nameOf(w) +
                           QStringLiteral(" does not show its whole text (needs %1 x %2, has %3 x %4)")
                               .arg(label->sizeHint().width())
                               .arg(needed)
                               .arg(w->width())
                               .arg(w->height());
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            // The text and the button's own margins and frame (a button may be narrower than the width
            // the style prefers for it).
            const int margins = w->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w) +
                                2 * w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
            const QSize needed = fm.size(Qt::TextShowMnemonic, button->text()) + QSize(margins, margins);
            if (needed.width() > button->width() || needed.height() > button->height())
                out << nameOf(w) +
                           QStringLiteral(" does not show its whole text (needs %1 x %2, has %3 x %4)")
                               .arg(needed.width())
                               .arg(needed.height())
                               .arg(w->width())
                               .arg(w->height());
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            if (w->sizeHint().width() > w->width() || fm.height() > w->height())
                out << nameOf(w) + QStringLiteral(" does not show its whole text (needs %1, has %2 x %3)")
                                       .arg(w->sizeHint().width())
                                       .arg(w->width())
                                       .arg(w->height());
        }
    }
    for (int i = 0; i < controls.size(); ++i) {
        for (int j = i + 1; j < controls.size(); ++j) {
            const QWidget *a = controls.at(i), *b = controls.at(j);
            // A frame without text marks the control it surrounds.
            const auto marker = [](const QWidget* w) {
                return QByteArray(w->metaObject()->className()) == "QFrame";
            };
            if (a->parentWidget() == b->parentWidget() && !marker(a) && !marker(b) &&
                a->geometry().intersects(b->geometry()))
                out << nameOf(a) + QStringLiteral(" overlaps ") + nameOf(b);
        }
    }
    return out;
}
} // namespace Layout

inline QStringList shownTexts()
{
    QStringList out;
    for (const ShownMsgBox& box : MsgBox::Seam::shown())
        out << box.text;
    return out;
}
} // namespace ConsoleTesting
