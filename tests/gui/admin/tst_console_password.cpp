// The console password: kept as a salted, slow hash and never as its text; the first password while none
// is set; the exact comparison; each attempt costing the hash time; the "System Password" dialog (wrong
// text selected again without a message, Enter accepts, twelve characters as "*"); the change and
// first-password dialogs; files that cannot be read or hold a damaged entry.
#include "client/admin/consolepassword.h"
#include "client/admin/frmTidingsPassword.h"
#include "client/admin/lancontroltab.h"
#include "client/admin/passwordchangedialog.h"
#include "consoletesting.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using ConsoleTesting::Office;
using ConsoleTesting::shownTexts;
using Check = ConsolePassword::Check;

// Registers the enum with Qt's meta-type system so QTest can hold it in a data column and QFETCH
// can read it back.
Q_DECLARE_METATYPE(ConsolePassword::Check)

namespace
{
// The password most rows store. Its mixed case, hyphen and digits let the rows build distinct
// wrong guesses from it: all lower case, all capitals, and one character short.
const QString kOffice = QStringLiteral("Sesame-42");

// Splits on '\n' only, so each line keeps its trailing '\r' from the CRLF file. For an appended
// "[Console]\r\nSalt=…\r\nIterations=…\r\nHash=…\r\n", index 1 is the Salt= line, index 3 is the
// Hash= line, and the last element is empty.
QByteArrayList iniLines(const QByteArray& bytes)
{
    return bytes.split('\n');
}
} // namespace

class TestConsolePassword : public QObject
{
    Q_OBJECT

    std::unique_ptr<Office> office;

    // The system ini file that ConsolePassword reads and writes. Every test asks the Office for it
    // again, because each test gets a fresh Office.
    QString ini() const { return office->mod.systemIniPath(); }
    // Stores through the real routine and fails the running test with the routine's own error
    // description when the store reports failure.
    void store(const QString& password)
    {
        FileError error;
        QVERIFY2(ConsolePassword::store(ini(), password, &error), qPrintable(error.description));
    }
    // Every file of the shared folder, searched for the text in the ways it could be written.
    void verifyNowhere(const QString& password)
    {
        // Four spellings of the password's UTF-8 bytes: as typed, lower-cased, hex and base64.
        // Finding any of them in any file fails the test.
        const QByteArrayList forms = {password.toUtf8(), password.toLower().toUtf8(),
                                      password.toUtf8().toHex(), password.toUtf8().toBase64()};
        // Walks the whole test folder, hidden files and subfolders included, and not only the ini
        // file.
        QDirIterator it(office->root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            // A file that cannot be opened fails the check rather than being skipped, so no file
            // goes unsearched.
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            for (const QByteArray& form : forms)
                QVERIFY2(!bytes.contains(form), qPrintable(f.fileName() + " holds " + form));
        }
    }

private slots:
    // Set once for the whole run. Each test clears the record of shown message boxes in init, so
    // every check sees only its own messages.
    void initTestCase() { MsgBox::Seam::setAnswering(true); }
    // A new Office per test function and per data row. A password stored by one row therefore
    // never reaches the next.
    void init()
    {
        MsgBox::Seam::clear();
        office = std::make_unique<Office>();
    }
    void cleanup() { office.reset(); }

    // With none set, only the exact lower-case first password gives FirstPassword: capitals, a
    // trailing blank and empty text are Wrong. Once a password is set, the first password is Wrong
    // like any other guess. The last row checks that non-ASCII letters hash and compare alike.
    void verify_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<ConsolePassword::Check>("expected");
        QTest::newRow("none set, the first password") << ""
                                                      << "tidings" << Check::FirstPassword;
        QTest::newRow("none set, in capitals") << ""
                                               << "Tidings" << Check::Wrong;
        QTest::newRow("none set, with a blank") << ""
                                                << "tidings " << Check::Wrong;
        QTest::newRow("none set, nothing typed") << ""
                                                 << "" << Check::Wrong;
        QTest::newRow("set, the password") << kOffice << kOffice << Check::Accepted;
        QTest::newRow("set, another case") << kOffice << "sesame-42" << Check::Wrong;
        QTest::newRow("set, one short") << kOffice << "Sesame-4" << Check::Wrong;
        QTest::newRow("set, the first password") << kOffice << "tidings" << Check::Wrong;
        QTest::newRow("set, nothing typed") << kOffice << "" << Check::Wrong;
        QTest::newRow("set, 8-bit letters") << QString::fromUtf8("Gr\u00fc\u00dfe-12")
                                            << QString::fromUtf8("Gr\u00fc\u00dfe-12") << Check::Accepted;
    }
    void verify()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(ConsolePassword::Check, expected);
        // An empty stored value means leaving the ini without a password, so isSet must then
        // report false.
        if (!stored.isEmpty())
            store(stored);
        QCOMPARE(ConsolePassword::isSet(ini()), !stored.isEmpty());
        QCOMPARE(ConsolePassword::verify(ini(), typed), expected);
    }

    // The salt pattern is 32 hex digits (16 bytes) and the hash pattern 64 hex digits (32 bytes).
    // The iteration count is only required to be digits.
    void keptAsAHashOnly()
    {
        const QByteArray before = office->read("TidingsSys.ini");
        store(kOffice);
        verifyNowhere(kOffice);
        const QByteArray after = office->read("TidingsSys.ini");
        // Every line of the file stays; the section comes at the end.
        QVERIFY(after.startsWith(before));
        const QByteArray added = after.mid(before.size());
        // Anchored at both ends and applied to the appended bytes alone, so an extra line or a
        // missing CRLF fails the match.
        const QRegularExpression form(
            "^\\[Console\\]\r\nSalt=[0-9a-f]{32}\r\nIterations=[0-9]+\r\nHash=[0-9a-f]{64}\r\n$");
        QVERIFY2(form.match(QString::fromLatin1(added)).hasMatch(), added.constData());
        // Another installation gets another salt, so the same password gives another hash.
        Office other;
        FileError error;
        QVERIFY(ConsolePassword::store(other.mod.systemIniPath(), kOffice, &error));
        const QByteArray otherAdded = other.read("TidingsSys.ini").mid(before.size());
        QVERIFY(iniLines(added).at(1) != iniLines(otherAdded).at(1));
        QVERIFY(iniLines(added).at(3) != iniLines(otherAdded).at(3));
    }

    // Changing an existing password keeps the line count and changes exactly one line, the Hash=
    // line. For example, with N lines before and after, differing must end as 1, which shows the
    // salt and iterations are reused.
    void aChangeWritesTheHashOnly()
    {
        store(kOffice);
        const QByteArrayList first = iniLines(office->read("TidingsSys.ini"));
        store(QStringLiteral("Open-Up-7"));
        const QByteArrayList second = iniLines(office->read("TidingsSys.ini"));
        QCOMPARE(second.size(), first.size());
        int differing = 0;
        for (int i = 0; i < first.size(); ++i) {
            if (first.at(i) != second.at(i)) {
                ++differing;
                QVERIFY(second.at(i).startsWith("Hash="));
            }
        }
        QCOMPARE(differing, 1);
        // The new password now opens the console and the old one is refused.
        QCOMPARE(ConsolePassword::verify(ini(), "Open-Up-7"), Check::Accepted);
        QCOMPARE(ConsolePassword::verify(ini(), kOffice), Check::Wrong);
    }

    // The iteration count is calibrated at run time and must come to at least 10000.
    void eachAttemptCostsTheHashTime()
    {
        const int iterations = ConsolePassword::calibratedIterations();
        QVERIFY(iterations >= 10000);
        // A wrong password, with and without one set, takes about as long as deriving the key.
        for (bool set : {false, true}) {
            if (set)
                store(kOffice);
            QElapsedTimer t;
            t.start();
            QCOMPARE(ConsolePassword::verify(ini(), "guess"), Check::Wrong);
            const qint64 ms = t.elapsed();
            // A lower bound of two fifths of the target, computed in integers. For instance, a
            // target of 250 ms would require at least 100 ms.
            QVERIFY2(ms >= ConsolePassword::TargetMs * 2 / 5, qPrintable(QString::number(ms)));
        }
    }

    // The sentinel "missing" leaves no ini file and "folder" puts a directory at its path. Any
    // other value becomes the body of a [Console] section written after a [WinSock] section.
    void unreadableOrDamaged_data()
    {
        QTest::addColumn<QByteArray>("console"); // the [Console] section, or "missing" / "folder"
        QTest::addColumn<ConsolePassword::Check>("expected");
        QTest::addColumn<int>("number");
        QTest::newRow("no file") << QByteArray("missing") << Check::Unreadable << 53;
        QTest::newRow("not a file") << QByteArray("folder") << Check::Unreadable << 75;
        QTest::newRow("hash not hex")
            << QByteArray("Salt=00112233445566778899aabbccddeeff\r\nIterations=20000\r\nHash=zz\r\n")
            << Check::Damaged << 13;
        QTest::newRow("no salt") << QByteArray("Iterations=20000\r\nHash=" + QByteArray(64, 'a') + "\r\n")
                                 << Check::Damaged << 13;
        QTest::newRow("rounds out of bounds")
            << QByteArray("Salt=00112233445566778899aabbccddeeff\r\nIterations=99\r\nHash=" +
                          QByteArray(64, 'a') + "\r\n")
            << Check::Damaged << 13;
        // A salt and an iteration count without a Hash line count as no password set. The result
        // is then the first-password case with error number 0.
        QTest::newRow("salt and rounds without a hash")
            << QByteArray("Salt=00112233445566778899aabbccddeeff\r\nIterations=20000\r\n")
            << Check::FirstPassword << 0;
    }
    void unreadableOrDamaged()
    {
        QFETCH(QByteArray, console);
        QFETCH(ConsolePassword::Check, expected);
        QFETCH(int, number);
        // Removed first, so the "missing" row really has no file and the other rows write the file
        // from scratch.
        QFile::remove(ini());
        if (console == "folder")
            QVERIFY(QDir().mkpath(ini()));
        else if (console != "missing")
            office->write("TidingsSys.ini", "[WinSock]\r\nPort=5891\r\n[Console]\r\n" + console);
        FileError error;
        QCOMPARE(ConsolePassword::verify(ini(), "tidings", &error), expected);
        QCOMPARE(error.number, number);
        // Every reported error must name the ini path in its description.
        if (number != 0)
            QVERIFY(error.description.contains(ini()));
        // Nothing is stored over a file that cannot be read.
        if (expected == Check::Unreadable)
            QVERIFY(!ConsolePassword::store(ini(), kOffice, &error));
    }

    // ---- the "System Password" dialog -----------------------------------------------------------------

    void passwordDialog_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how"); // "click", "enter", "enter on cancel"
        QTest::addColumn<int>("opened");  // -1 not opened, 0 opened, 1 opened for a new password first
        QTest::newRow("right, Accept") << kOffice << kOffice << "click" << 0;
        QTest::newRow("right, Enter") << kOffice << kOffice << "enter" << 0;
        QTest::newRow("right, Enter on Cancel") << kOffice << kOffice << "enter on cancel" << 0;
        QTest::newRow("wrong case") << kOffice << "SESAME-42"
                                    << "enter" << -1;
        QTest::newRow("the first password, none set") << ""
                                                      << "tidings"
                                                      << "click" << 1;
        QTest::newRow("the first password, one set") << kOffice << "tidings"
                                                     << "click" << -1;
    }
    // The dialog's openConsole hook is replaced by a recorder. The dialog therefore never opens a
    // real console, and the test sees each call's newFirst flag and whether the dialog was hidden
    // at that moment.
    void passwordDialog()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(int, opened);
        if (!stored.isEmpty())
            store(stored);
        frmTidingsPassword d(office->mod, nullptr);
        QCOMPARE(d.windowTitle(), QStringLiteral("System Password"));
        QCOMPARE(d.lblPassword->text(), QStringLiteral("Password"));
        QCOMPARE(d.cmdAccept->text(), QStringLiteral("&Accept"));
        QCOMPARE(d.cmdCancel->text(), QStringLiteral("&Cancel"));
        QCOMPARE(d.txtPassword->echoMode(), QLineEdit::Password);
        QList<int> calls;
        bool hiddenWhileOpen = false;
        // Captures by reference. Both the list and the dialog outlive every call, because the
        // dialog is destroyed at the end of this function.
        d.openConsole = [&](bool newFirst) {
            calls << (newFirst ? 1 : 0);
            hiddenWhileOpen = !d.isVisible();
        };
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.focusWidget(), d.txtPassword);
        QTest::keyClicks(d.txtPassword, typed);
        if (how == "click")
            QTest::mouseClick(d.cmdAccept, Qt::LeftButton);
        else if (how == "enter")
            QTest::keyClick(d.txtPassword, Qt::Key_Return);
        else {
            d.cmdCancel->setFocus();
            // Enter while Cancel has focus still accepts: the row expects opened 0, not a
            // rejection.
            QTest::keyClick(d.cmdCancel, Qt::Key_Return);
        }
        // A refused password opens nothing and shows no message. The typed text is left selected,
        // with focus in the box, so retyping replaces it.
        if (opened < 0) {
            // Left open, the text selected for typing again, no message.
            QVERIFY(calls.isEmpty());
            QVERIFY(d.isVisible());
            QCOMPARE(d.txtPassword->selectedText(), typed);
            QCOMPARE(d.focusWidget(), d.txtPassword);
            QVERIFY(shownTexts().isEmpty());
        } else {
            // Exactly one call carrying the row's flag. The dialog hid itself before the call and
            // has been accepted by the time control returns here.
            QCOMPARE(calls, QList<int>{opened});
            QVERIFY(hiddenWhileOpen);
            // Unloaded once the console has closed.
            QVERIFY(!d.isVisible());
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
    }

    // Every password box of the console takes twelve characters and shows each as "*".
    void twelveCharacters_data()
    {
        // Each row name is a key of the boxes table in twelveCharacters.
        QTest::addColumn<QString>("box");
        for (const char* box :
             {"System Password", "old", "new", "confirm", "first: new", "first: confirm", "Control Password"})
            QTest::newRow(box) << box;
    }
    void twelveCharacters()
    {
        QFETCH(QString, box);
        frmTidingsPassword password(office->mod, nullptr);
        // Constructed with true, the change dialog has an old-password box; with false it has
        // none, as firstPasswordFlow shows by its null txtOld.
        PasswordChangeDialog change(office->mod, nullptr, true), first(office->mod, nullptr, false);
        // A full console, built only to reach the password box of its LAN control tab.
        frmTidingsSystem console(office->mod);
        const QHash<QString, QLineEdit*> boxes = {{"System Password", password.txtPassword},
                                                  {"old", change.txtOld},
                                                  {"new", change.txtNew},
                                                  {"confirm", change.txtConfirm},
                                                  {"first: new", first.txtNew},
                                                  {"first: confirm", first.txtConfirm},
                                                  {"Control Password", console.lanControlTab()->txtPassword}};
        // QHash::value returns a null pointer for an unknown key, so a misspelt row name fails at
        // the QVERIFY instead of crashing.
        QLineEdit* edit = boxes.value(box);
        QVERIFY(edit);
        // Sixteen characters are typed, but only the first twelve, "abcdefghijkl", are kept, and
        // they are shown as twelve asterisks.
        QTest::keyClicks(edit, "abcdefghijklmnop");
        QCOMPARE(edit->text(), QStringLiteral("abcdefghijkl"));
        QCOMPARE(edit->displayText(), QString(12, QLatin1Char('*')));
    }

    // With the ini removed, even the first password is not taken as FirstPassword. The same error
    // number 53 as the "no file" row is shown, the dialog stays open, and Cancel then closes it as
    // rejected.
    void cancelAndUnreadable()
    {
        QFile::remove(ini());
        frmTidingsPassword d(office->mod, nullptr);
        d.openConsole = [](bool) { QFAIL("the console opened"); };
        d.show();
        QTest::keyClicks(d.txtPassword, "tidings");
        QTest::keyClick(d.txtPassword, Qt::Key_Return);
        const QStringList shown = shownTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith("cmdAccept Error # 53\r"), qPrintable(shown.first()));
        QVERIFY(d.isVisible());
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    // ---- changing it --------------------------------------------------------------------------------

    void change_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("oldTyped");
        QTest::addColumn<QString>("newTyped");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("changed");
        // The success notice, shared by the rows that change the password. Every other row must
        // leave the ini byte for byte.
        const QString done = "The system password has been changed...";
        QTest::newRow("changed") << kOffice << kOffice << "Open-Up-7"
                                 << "Open-Up-7" << done << true;
        QTest::newRow("from the first password") << ""
                                                 << "tidings"
                                                 << "Open-Up-7"
                                                 << "Open-Up-7" << done << true;
        QTest::newRow("wrong old one") << kOffice << "sesame-42"
                                       << "Open-Up-7"
                                       << "Open-Up-7"
                                       << "The old password is not correct..." << false;
        QTest::newRow("no new one") << kOffice << kOffice << ""
                                    << ""
                                    << "A new password is required..." << false;
        QTest::newRow("confirmation differs") << kOffice << kOffice << "Open-Up-7"
                                              << "Open-up-7"
                                              << "The new password and its confirmation differ..." << false;
        // Keeping the first password as the new one is refused, even though the old password was
        // typed correctly.
        QTest::newRow("the first password again")
            << ""
            << "tidings"
            << "tidings"
            << "tidings"
            << "The first password cannot be kept as the system password..." << false;
    }
    void change()
    {
        QFETCH(QString, stored);
        QFETCH(QString, oldTyped);
        QFETCH(QString, newTyped);
        QFETCH(QString, confirm);
        QFETCH(QString, notice);
        QFETCH(bool, changed);
        if (!stored.isEmpty())
            store(stored);
        const QByteArray before = office->read("TidingsSys.ini");
        PasswordChangeDialog d(office->mod, nullptr, true);
        QCOMPARE(d.windowTitle(), QStringLiteral("Change System Password"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.focusWidget(), d.txtOld);
        QTest::keyClicks(d.txtOld, oldTyped);
        QTest::keyClicks(d.txtNew, newTyped);
        QTest::keyClicks(d.txtConfirm, confirm);
        // Enter in the confirmation box submits the whole form.
        QTest::keyClick(d.txtConfirm, Qt::Key_Return);
        // Exactly one message, with the row's text, and the first recorded box must have position
        // "system".
        QCOMPARE(shownTexts(), QStringList{notice});
        QCOMPARE(MsgBox::Seam::shown().first().position, QStringLiteral("system"));
        // The dialog closes only when the change succeeds and stays open for correction otherwise.
        QCOMPARE(d.isVisible(), !changed);
        if (changed) {
            QCOMPARE(ConsolePassword::verify(ini(), newTyped), Check::Accepted);
            verifyNowhere(newTyped);
        } else {
            // A refused change leaves the file exactly as it was.
            QCOMPARE(office->read("TidingsSys.ini"), before);
        }
    }

    void firstPasswordFlow()
    {
        // Opened with the first password: only the new one, twice; afterwards the first one is refused.
        PasswordChangeDialog d(office->mod, nullptr, false);
        // The first-password form has no old-password box, and focus starts in the new-password
        // box.
        QCOMPARE(d.windowTitle(), QStringLiteral("New System Password"));
        QVERIFY(!d.txtOld);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.focusWidget(), d.txtNew);
        QTest::keyClicks(d.txtNew, kOffice);
        QTest::keyClicks(d.txtConfirm, kOffice);
        QTest::mouseClick(d.cmdAccept, Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // Once the form is accepted, a password is set and "tidings" becomes a wrong guess like
        // any other.
        QVERIFY(ConsolePassword::isSet(ini()));
        QCOMPARE(ConsolePassword::verify(ini(), kOffice), Check::Accepted);
        QCOMPARE(ConsolePassword::verify(ini(), "tidings"), Check::Wrong);
        verifyNowhere(kOffice);
    }
};

// QTEST_MAIN supplies main() and runs every private slot in turn. The .moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestConsolePassword)
#include "tst_console_password.moc"
