// The console over a shared folder it cannot write (mounted read-only) and over one that went away
// while the console was open: each action of each tab reports its routine's error, writes nothing,
// creates nothing, sends nothing it did not mean to, and the console stays open and usable; a profile or
// group file the console may not read.
#include "client/admin/consolepassword.h"
#include "client/admin/frmTidingsUsrDefaults.h"
#include "client/admin/globalconfigtab.h"
#include "client/admin/groupconfigtab.h"
#include "client/admin/lancontroltab.h"
#include "client/admin/passwordchangedialog.h"
#include "client/admin/userprofilestab.h"
#include "consoletesting.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using ConsoleTesting::Office;
using ConsoleTesting::shownTexts;
using ConsoleTesting::Wire;

namespace
{
// Every file of a folder (and below) with its bytes.
QMap<QString, QByteArray> contents(const QString& folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        out.insert(it.filePath(), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return out;
}

// While alive, the shared folder and its files cannot be written, as on a share mounted read-only:
// their permissions are taken away and a test running as root (who ignores them) acts as "nobody".
class ReadOnlyShare
{
public:
    explicit ReadOnlyShare(const QString& folder) : m_folder(folder)
    {
        for (const QString& file : contents(folder).keys())
            ::chmod(QFile::encodeName(file).constData(), 0444);
        ::chmod(QFile::encodeName(folder).constData(), 0555);
        if (::geteuid() == 0)
            m_dropped = ::seteuid(65534) == 0;
    }
    ~ReadOnlyShare()
    {
        if (m_dropped && ::seteuid(0) != 0)
            qFatal("cannot return to root");
        ::chmod(QFile::encodeName(m_folder).constData(), 0755);
        for (const QString& file : contents(m_folder).keys())
            ::chmod(QFile::encodeName(file).constData(), 0644);
    }
    ReadOnlyShare(const ReadOnlyShare&) = delete;
    ReadOnlyShare& operator=(const ReadOnlyShare&) = delete;

private:
    QString m_folder;
    bool m_dropped = false;
};

enum Action {
    GlobalUpdate,
    GroupUpdate,
    ProfileAdd,
    ProfileUpdate,
    ProfileDelete,
    Backup,
    PasswordChange,
    UserList
};
} // namespace

class TestConsoleFaults : public QObject
{
    Q_OBJECT

    std::unique_ptr<Office> office;
    std::unique_ptr<frmTidingsSystem> console;
    Wire wire;

    // What the console showed but its questions.
    static QStringList notices()
    {
        QStringList out;
        for (const ShownMsgBox& box : MsgBox::Seam::shown()) {
            if (box.kind != 1)
                out << box.text;
        }
        return out;
    }
    QString share() const { return office->path(QStringLiteral("share")); }
    void click(QPushButton* button, int answer)
    {
        while (MsgBox::Seam::takeAnswer() != 0) {
        }
        if (answer)
            MsgBox::Seam::setNextAnswer(answer);
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void showProfile(const QString& key)
    {
        UserProfilesTab* tab = console->userProfilesTab();
        console->TabStrip_Click(3);
        const QList<QTreeWidgetItem*> found = tab->lvUsr->findItems(key, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        QTest::mouseClick(tab->lvUsr->viewport(), Qt::LeftButton, {},
                          tab->lvUsr->visualItemRect(found.first()).center());
        QTRY_COMPARE(tab->txtUsr->text(), key);
    }
    // What the administrator did before the fault: the profile to change is shown.
    void prepare(Action action)
    {
        if (action == ProfileUpdate || action == ProfileDelete)
            showProfile(QStringLiteral("ben"));
    }
    // Runs the action as the administrator would, answering its question with "&Yes".
    void act(Action action)
    {
        GlobalConfigTab* global = console->globalConfigTab();
        UserProfilesTab* profiles = console->userProfilesTab();
        switch (action) {
        case GlobalUpdate:
            console->TabStrip_Click(1);
            global->txtAppPort->setText(QStringLiteral("5892"));
            click(global->cmdGlobalUpdate, 2);
            break;
        case GroupUpdate:
            console->TabStrip_Click(2);
            console->groupConfigTab()->txtGrp[3]->setText(QStringLiteral("Sales"));
            click(console->groupConfigTab()->cmdGroupUpdate, 2);
            break;
        case ProfileAdd:
            console->TabStrip_Click(3);
            profiles->txtUsr->setText(QStringLiteral("dora"));
            click(profiles->cmdUsrAdd, 2);
            break;
        case ProfileUpdate:
            profiles->txtDesc->setText(QStringLiteral("Ben at the front desk"));
            click(profiles->cmdUsrUpdate, 2);
            break;
        case ProfileDelete:
            click(profiles->cmdUsrDelete, 2);
            break;
        case Backup:
            console->TabStrip_Click(1);
            global->backupPauseMs = 0;
            click(global->cmdBackup, 0);
            break;
        case PasswordChange: {
            PasswordChangeDialog d(office->mod, console.get(), true);
            d.txtOld->setText(ConsolePassword::firstPassword());
            d.txtNew->setText(QStringLiteral("Open-Up-7"));
            d.txtConfirm->setText(QStringLiteral("Open-Up-7"));
            d.cmdAccept_Click();
            break;
        }
        case UserList: {
            LanControlTab* control = console->lanControlTab();
            console->TabStrip_Click(4);
            QTest::keyClicks(control->txtPassword, LanControlTab::controlPassword());
            QVERIFY(control->unlocked());
            MsgBox::Seam::clear(); // the group list of the unlocking
            QTest::mouseClick(control->optSndType[1], Qt::LeftButton);
            break;
        }
        }
    }

private slots:
    void initTestCase() { MsgBox::Seam::setAnswering(true); }
    void init()
    {
        MsgBox::Seam::clear();
        office = std::make_unique<Office>();
        // The shared folder is a folder of its own inside the test's, so that it can go away.
        QVERIFY(QDir().mkdir(share()));
        ::chmod(QFile::encodeName(share()).constData(), 0755);
        QVERIFY(QFile::rename(office->path(QStringLiteral("TidingsSys.ini")),
                              share() + QStringLiteral("/TidingsSys.ini")));
        office->mod.gsDataPath = share();
        office->groups({"All Users", "Front Desk"});
        office->users({"anna", "ben"});
    }
    void cleanup()
    {
        console.reset();
        office.reset();
    }

    void actions_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("gone"); // false: the folder is read-only
        QTest::addColumn<QString>("error");
        const struct {
            Action action;
            const char* name;
            const char* readOnly;
            const char* gone;
        } rows[] = {
            {GlobalUpdate, "global update", "GlobalUpd Error # 75\r", "GlobalUpd Error # 75\r"},
            {GroupUpdate, "group update", "GrpRecUpd Error # 75\r", "GrpRecUpd Error # 75\r"},
            {ProfileAdd, "profile add", "UsrRecAdd Error # 75\r", "UsrRecAdd Error # 75\r"},
            {ProfileUpdate, "profile update", "UsrRecUpd Error # 75\r", "UsrRecUpd Error # 75\r"},
            {ProfileDelete, "profile delete", "UsrRecDel Error # 75\r", "UsrRecDel Error # 75\r"},
            {Backup, "backup", "BackupFiles Error # 75\r", "BackupFiles Error # 75\r"},
            {PasswordChange, "password change", "ConsolePassword Error # 75\r", "cmdAccept Error # 53\r"},
            {UserList, "user list", "", "ShowUsers Error # 76\r"}};
        for (const auto& r : rows) {
            QTest::addRow("%s, read-only folder", r.name) << int(r.action) << false << r.readOnly;
            QTest::addRow("%s, folder gone", r.name) << int(r.action) << true << r.gone;
        }
    }
    void actions()
    {
        QFETCH(int, action);
        QFETCH(bool, gone);
        QFETCH(QString, error);
        std::unique_ptr<ReadOnlyShare> readOnly;
        if (!gone)
            readOnly = std::make_unique<ReadOnlyShare>(share());
        ConsoleTesting::openConsole(*office, console, wire);
        // Opening a read-only share reports nothing: the console only reads.
        QCOMPARE(shownTexts(), QStringList());
        const QMap<QString, QByteArray> before = contents(share());
        prepare(Action(action));
        const QString moved = office->path(QStringLiteral("share.away"));
        if (gone)
            QVERIFY(QFile::rename(share(), moved));
        const QString port = office->mod.gsPort;

        act(Action(action));

        // The routine's error and nothing else besides the question.
        const QStringList shown = notices();
        if (error.isEmpty()) {
            QCOMPARE(shown, QStringList());
        } else {
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.first().startsWith(error), qPrintable(shown.first()));
        }
        // Nothing written, nothing made, nothing told to the LAN, the setting not taken.
        QVERIFY(console->isVisible());
        QCOMPARE(office->mod.gsPort, port);
        QVERIFY(wire.datagrams.isEmpty());
        readOnly.reset();
        if (gone) {
            QVERIFY(!QFileInfo::exists(share()));
            QVERIFY(QFile::rename(moved, share()));
        }
        QCOMPARE(contents(share()), before);

        // The console stays usable: with the folder back, the same action goes through.
        MsgBox::Seam::clear();
        if (action == UserList) {
            QTest::mouseClick(console->lanControlTab()->optSndType[0], Qt::LeftButton);
            QTest::mouseClick(console->lanControlTab()->optSndType[1], Qt::LeftButton);
            QCOMPARE(ConsoleTesting::columnTexts(console->lanControlTab()->lvSend),
                     QStringList({"anna", "ben"}));
            return;
        }
        if (action == ProfileUpdate || action == ProfileDelete)
            console->userProfilesTab()->cmdUsrCancel->click();
        prepare(Action(action));
        act(Action(action));
        for (const QString& text : notices())
            QVERIFY2(!text.contains(QLatin1String("Error # ")), qPrintable(text));
        QVERIFY(contents(share()) != before);
    }

    // A profile or group file the console may not read: the list routine's error when the console
    // opens, the other tabs load, the group table is not written over, and a profile is not added to
    // a file whose keys could not be checked.
    void unreadableFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("TidingsUsr.dat")
            << "TidingsUsr.dat" << QStringList{"UsrRecLst Error # 75\r", "UsrRecChkExist Error # 75\r"};
        QTest::newRow("TidingsGrp.dat") << "TidingsGrp.dat" << QStringList{"GrpRecLst Error # 75\r"};
    }
    void unreadableFile()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, errors);
        const QString path = share() + QLatin1Char('/') + file;
        ::chmod(QFile::encodeName(path).constData(), 0);
        bool dropped = ::geteuid() == 0 && ::seteuid(65534) == 0;
        const auto restore = [&] {
            if (dropped && ::seteuid(0) != 0)
                qFatal("cannot return to root");
            dropped = false;
            ::chmod(QFile::encodeName(path).constData(), 0644);
        };
        auto back = qScopeGuard(restore);
        ConsoleTesting::openConsole(*office, console, wire);
        QStringList shown = notices();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(errors.first()), qPrintable(shown.first()));
        UserProfilesTab* profiles = console->userProfilesTab();
        GroupConfigTab* groups = console->groupConfigTab();
        const bool usr = file == QLatin1String("TidingsUsr.dat");
        // What could be read is shown.
        QCOMPARE(ConsoleTesting::columnTexts(profiles->lvUsr),
                 usr ? QStringList() : QStringList({"anna", "ben"}));
        QCOMPARE(groups->txtGrp[1]->text(), usr ? QStringLiteral("All Users") : QString());
        MsgBox::Seam::clear();
        if (usr) {
            profiles->txtUsr->setText(QStringLiteral("dora"));
            click(profiles->cmdUsrAdd, 2);
            shown = notices();
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.first().startsWith(errors.at(1)), qPrintable(shown.first()));
            QCOMPARE(profiles->txtUsr->text(), QStringLiteral("dora"));
        }
        QVERIFY(console->isVisible());
        QVERIFY(wire.datagrams.isEmpty());
        back.dismiss();
        restore();
        // Not written over, not added to.
        FileError error;
        QCOMPARE(GrpFile::names(share(), &error).mid(0, 2), QStringList({"All Users", "Front Desk"}));
        QCOMPARE(UsrFile::UsrRecLst(share(), &error).size(), 2);
    }

    // The user's own defaults cannot be stored: the error says so and the profile file stays as it was.
    void userDefaultsNotStored_data()
    {
        QTest::addColumn<bool>("gone");
        QTest::newRow("read-only folder") << false;
        QTest::newRow("folder gone") << true;
    }
    void userDefaultsNotStored()
    {
        QFETCH(bool, gone);
        modTidings& m = office->mod;
        m.gsUserId = QStringLiteral("anna");
        m.gsUserData(QStringLiteral("get"));
        const QMap<QString, QByteArray> before = contents(share());
        std::unique_ptr<ReadOnlyShare> readOnly;
        if (!gone)
            readOnly = std::make_unique<ReadOnlyShare>(share());
        frmTidingsUsrDefaults dialog(m);
        dialog.Form_Load();
        const QString moved = office->path(QStringLiteral("share.away"));
        if (gone)
            QVERIFY(QFile::rename(share(), moved));
        dialog.chkBold->click();
        dialog.cmdOK_Click();
        const QStringList shown = notices();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(QStringLiteral("gsUserData Path Error # ")),
                 qPrintable(shown.first()));
        if (gone) {
            // Nor does the main window's reading of the profile when it is next activated make the user
            // one without a profile: the values stay and the error says why.
            MsgBox::Seam::clear();
            const QString mode = m.gsUserMode;
            m.gsUserData(QStringLiteral("get"));
            QCOMPARE(m.gsUserMode, mode);
            QCOMPARE(m.gsUserBold, QStringLiteral("t"));
            QCOMPARE(notices().size(), 1);
            QVERIFY2(notices().first().startsWith(QStringLiteral("gsUserData Path Error # 76\r")),
                     qPrintable(notices().first()));
        }
        readOnly.reset();
        if (gone) {
            QVERIFY(!QFileInfo::exists(share()));
            QVERIFY(QFile::rename(moved, share()));
        }
        QCOMPARE(contents(share()), before);
    }
};

QTEST_MAIN(TestConsoleFaults)
#include "tst_console_faults.moc"
