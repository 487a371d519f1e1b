#pragma once
// Helpers of the dialog tests: a Messages folder of our own, message files, a read-only folder that holds
// even for root, and the message-box seam.
#include "client/modTidings.h"
#include "common/rtf/rtfcodec.h"
#include "common/ui/msgbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <sys/stat.h>
#include <unistd.h>

namespace DialogTesting
{
// A program state whose Messages folder is a fresh temporary folder.
struct MessageFolder {
    QTemporaryDir root;
    modTidings mod;
    MessageFolder()
    {
        // Others may pass through, so that a test running as an ordinary user can reach the folder.
        ::chmod(QFile::encodeName(root.path()).constData(), 0755);
        mod.gsDataPath = root.path();
        mod.gsMsgPath = root.filePath(QStringLiteral("Messages"));
        QDir().mkpath(mod.gsMsgPath);
    }
    QString path(const QString& name) const { return QDir(mod.gsMsgPath).filePath(name); }
};

// Writes a message file with a bold first word.
inline void writeMessage(const QString& path, const QString& text)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    const int space = text.indexOf(QLatin1Char(' '));
    cursor.insertText(text.left(space), bold);
    cursor.insertText(text.mid(space), QTextCharFormat());
    QVERIFY2(Rtf::saveFile(path, &doc), qPrintable(path));
}

// While alive, folder cannot be written to: its permissions are taken away and, when the test runs as
// root (who ignores them), the test acts as the unprivileged user "nobody".
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& folder) : m_folder(QFile::encodeName(folder))
    {
        ::chmod(m_folder.constData(), 0555);
        if (::geteuid() == 0)
            m_dropped = ::seteuid(65534) == 0;
    }
    ~ReadOnlyFolder()
    {
        if (m_dropped && ::seteuid(0) != 0)
            qFatal("cannot return to root");
        ::chmod(m_folder.constData(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    QByteArray m_folder;
    bool m_dropped = false;
};

// A double click as the window system delivers it (press, release, press, double click, release), which
// the item views need; QTest's widget form leaves out the second press.
inline void doubleClick(QWidget* widget, const QPoint& at)
{
    QWidget* window = widget->window();
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, at));
}

// Message boxes answer at once; answer (1-3) is pressed in the next one, 0: closed without a button.
inline void answerBoxes(int answer = 0)
{
    MsgBox::Seam::setAnswering(true);
    MsgBox::Seam::clear();
    while (MsgBox::Seam::takeAnswer() != 0) {
    }
    if (answer != 0)
        MsgBox::Seam::setNextAnswer(answer);
}
} // namespace DialogTesting
