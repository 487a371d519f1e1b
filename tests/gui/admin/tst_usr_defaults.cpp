// "User Defaults": what the dialog shows for the user's defaults, what OK writes into the user's own
// profile record (fields 9-14 at its place, nothing else in the file), Cancel and Escape storing nothing,
// the sound list of the program folder, the swatches, and the menu entry of the main window.
#include "client/admin/frmTidingsUsrDefaults.h"
#include "client/frmTidings.h"
#include "client/modTidings.h"
#include "common/ui/colornumber.h"
#include "common/ui/msgbox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace
{
// The six profile fields the dialog edits, kept as the raw bytes that record() writes: sound type,
// sound file, font size, colour number, bold flag and italic flag. The tests use "t" and "f" for
// the two flags.
struct Defaults {
    QByteArray sndType, wav, size, color, bold, italic;
};

// A profile record as the file holds it, byte for byte.
QByteArray record(int n, const QByteArray& login, const Defaults& d)
{
    // The fixed widths add up to 147 bytes. Number 3, "ap" 2, group string 16, "y" 1, space 1,
    // login 24 and desk 40 reach 87. Then come sound type 1 at 87, sound file 16 at 88, size 2 at
    // 104, colour 8 at 106, bold at 114 and italic at 115, with 30 spaces and the carriage return
    // at the end. Only the sound file and the size are cut to width, so every other field must
    // already fit.
    QByteArray r = QByteArray::number(n).rightJustified(3, '0') + "ap" + "xoxooooooooooooo" + "y" + " " +
                   login.leftJustified(24, ' ') + QByteArray("Desk of " + login).leftJustified(40, ' ') +
                   d.sndType.leftJustified(1, ' ') + d.wav.leftJustified(16, ' ', true) +
                   d.size.leftJustified(2, ' ', true) + d.color.leftJustified(8, ' ') + d.bold + d.italic +
                   QByteArray(30, ' ') + '\r';
    // This holds only when the sound type is one byte, the colour is at most eight bytes, and bold
    // and italic are one byte each; Q_ASSERT checks it in debug builds only.
    Q_ASSERT(r.size() == 147);
    return r;
}

// The profile of "ada", the user under test; loadShowsTheDefaults expects exactly these values
// back in the controls.
const Defaults kStored{"u", "chimes.wav", "14", "192", "t", "f"}; // colour 192: red (192, 0, 0)
// Differs from kStored in sound type, sound file, size, colour and bold, so a write that landed in
// a neighbour's record would show in the bytes.
const Defaults kOther{"g", "None", "10", "0", "f", "f"};
} // namespace

// Each test gets a fresh temporary folder with "app" for the sound files and "data" for the
// profile file, a new program state and, once open() runs, a new dialog.
class TestUsrDefaults : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<modTidings> mod;
    // Built from *mod in open(); cleanup resets it before mod.
    std::unique_ptr<frmTidingsUsrDefaults> dlg;
    QByteArray before; // the profile file as the test wrote it

    QString usrFile() const { return dir->filePath(QStringLiteral("data/TidingsUsr.dat")); }
    // Yields "<missing>" when the file cannot be opened, so a comparison with expected bytes fails
    // visibly instead of matching an empty array.
    QByteArray usrBytes() const
    {
        QFile f(usrFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // An empty file is enough, because the dialog lists sound files only by their names in the app
    // folder.
    void touch(const QString& name) const
    {
        QFile f(dir->filePath(QStringLiteral("app/") + name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The office: "ada" is record 2, between two other users; the program state holds her profile.
    void office(const QString& userId = QStringLiteral("ada"))
    {
        // Ada's record takes bytes 147 to 293, so the tests splice at before.left(147) and
        // before.mid(294) and read her fields at 147 plus the field's offset.
        before = record(1, "bob", kOther) + record(2, "ada", kStored) + record(3, "cy", kOther);
        QFile f(usrFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
        f.close();
        // Set before gsUserData("get"), which fills mod's gsUser* fields from the matching record.
        // A test that wants a different value must set it after this call, as colourOfNoSwatch
        // does.
        mod->gsLoginName = userId;
        mod->gsUserId = userId;
        mod->gsUserData(QStringLiteral("get"));
    }
    void open()
    {
        // Form_Load is called by hand and fills the controls from mod without showing the dialog;
        // tests that need key or mouse events show it themselves.
        dlg = std::make_unique<frmTidingsUsrDefaults>(*mod);
        dlg->Form_Load();
    }
    QStringList wavItems() const
    {
        QStringList items;
        for (int i = 0; i < dlg->comWavFil->count(); ++i)
            items << dlg->comWavFil->itemText(i);
        return items;
    }
    // Returns the index of the one visible marker, -1 when none is visible and -2 when more than
    // one is. For example, visible markers 2 and 5 give 2 after the first and -2 after the second,
    // so no single expected index can pass.
    int markedSwatch() const
    {
        int marked = -1;
        for (int i = 0; i < frmTidingsUsrDefaults::kColors; ++i) {
            if (!dlg->shpColor[i]->isHidden())
                marked = marked == -1 ? i : -2;
        }
        return marked;
    }
    // The dialog shows the chosen colour as the example label's text colour, so this reads
    // WindowText from that label's palette.
    QColor exampleColor() const { return dlg->lblExample->palette().color(QPalette::WindowText); }

private slots:
    // Message boxes are answered through the seam for the whole run instead of waiting; cleanup
    // then requires that none was shown at all.
    void initTestCase() { MsgBox::Seam::setAnswering(true); }
    void init()
    {
        MsgBox::Seam::clear();
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("app"))));
        QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("data"))));
        mod = std::make_unique<modTidings>();
        mod->gsAppPath = dir->filePath(QStringLiteral("app/"));
        mod->gsDataPath = dir->filePath(QStringLiteral("data"));
        // Two sound files with different case of extension, and a text file that must stay out of
        // the sound list.
        touch(QStringLiteral("chimes.wav"));
        touch(QStringLiteral("Alert.WAV"));
        touch(QStringLiteral("notes.txt"));
    }
    void cleanup()
    {
        // The dialog goes before the program state it was built from. Checking for an empty list
        // of shown boxes makes every test also prove that no message box came up.
        dlg.reset();
        mod.reset();
        QVERIFY(MsgBox::Seam::shown().isEmpty());
    }

    void loadShowsTheDefaults()
    {
        office();
        open();
        QCOMPARE(dlg->windowTitle(), QStringLiteral("User Defaults"));
        QCOMPARE(dlg->comFontSize->currentText(), QStringLiteral("14"));
        QVERIFY(dlg->chkBold->isChecked());
        QVERIFY(!dlg->chkItalic->isChecked());
        // Colour 192 matches swatch 2, so exactly that marker is visible and the example takes
        // (192, 0, 0).
        QCOMPARE(markedSwatch(), 2);
        QCOMPARE(exampleColor(), QColor(192, 0, 0));
        QCOMPARE(dlg->lblExample->font().pointSizeF(), 14.0);
        QVERIFY(dlg->lblExample->font().bold());
        QVERIFY(!dlg->lblExample->font().italic());
        // "None" comes first, then the .wav files; notes.txt is left out.
        QCOMPARE(wavItems(), QStringList({"None", "Alert.WAV", "chimes.wav"}));
        QCOMPARE(dlg->comWavFil->currentText(), QStringLiteral("chimes.wav"));
        // Sound type "u" selects the second option; "g" is the first, as okStoresTheChoices and
        // userWithoutProfile show.
        QVERIFY(dlg->optSndType[1]->isChecked());
    }

    // A colour that matches no swatch marks none, leaves the example's colour alone, and is kept by OK.
    void colourOfNoSwatch()
    {
        office();
        // Set after office() has loaded the record and before open(), so only the dialog sees the
        // odd value.
        mod->gsUserColor = QStringLiteral("12345");
        open();
        // A fresh label's palette gives the text colour that the example keeps when no swatch
        // matches.
        const QColor plain = QLabel().palette().color(QPalette::WindowText);
        QCOMPARE(markedSwatch(), -1);
        QCOMPARE(exampleColor(), plain);
        dlg->cmdOK_Click();
        QCOMPARE(mod->gsUserColor, QStringLiteral("12345"));
        // Her colour field is at record start 147 plus offset 106, eight bytes padded with spaces.
        QCOMPARE(usrBytes().mid(147 + 106, 8), QByteArray("12345   "));
    }

    void okUntouchedStoresTheSameRecord()
    {
        office();
        open();
        dlg->cmdOK_Click();
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        // OK rewrites the record even when nothing changed, and the whole file comes back byte for
        // byte, neighbours and unedited fields included.
        QCOMPARE(usrBytes(), before);
        // OK sets the reload flag whether or not any value changed.
        QVERIFY(mod->gbReloadUser);
    }

    // Every control changed: the user's record gets fields 9-14, the other records and fields stay.
    void okStoresTheChoices()
    {
        office();
        open();
        dlg->comFontSize->setCurrentText(QStringLiteral("7")); // typed, not in the list
        dlg->chkBold->click();
        dlg->chkItalic->click();
        // Swatch 6 is blue (0, 0, 192). Its number 12582912 is 192 × 65536, with red in the low
        // byte as colour 192 shows, and its eight digits fill the colour field exactly.
        dlg->lblColor_Click(6);
        dlg->comWavFil->setCurrentText(QStringLiteral("Alert.WAV"));
        dlg->optSndType[0]->click();
        dlg->cmdOK_Click();

        // Record 2 is rebuilt with new fields 9-14 while its number, groups, login and desk stay;
        // record() pads the size "7" to "7 ".
        const QByteArray after = before.left(147) +
                                 record(2, "ada", {"g", "Alert.WAV", "7", "12582912", "f", "t"}) +
                                 before.mid(294);
        QCOMPARE(usrBytes(), after);
        QCOMPARE(mod->gsUserFontSize, QStringLiteral("7"));
        QCOMPARE(mod->gsUserColor, QStringLiteral("12582912")); // blue (0, 0, 192)
        QCOMPARE(mod->glUserColor, 12582912);
        QCOMPARE(mod->gsUserSndType, QStringLiteral("g"));
        QVERIFY(mod->gbReloadUser);
    }

    // The size box takes no more than the record's field holds; a long sound name is cut by the record.
    void widthsOfTheFields()
    {
        office();
        touch(QStringLiteral("a-very-long-sound-name.wav"));
        open();
        // The box is emptied first so the typed keys do not add to the "14" already there.
        dlg->comFontSize->setCurrentText(QString());
        QTest::keyClicks(dlg->comFontSize->lineEdit(), QStringLiteral("100"));
        // The size field holds two bytes, so the third digit is refused and "100" shows as "10".
        QCOMPARE(dlg->comFontSize->currentText(), QStringLiteral("10"));
        dlg->comWavFil->setCurrentText(QStringLiteral("a-very-long-sound-name.wav"));
        dlg->cmdOK_Click();
        // The name has 26 characters; the 16-byte sound field at offset 88 keeps the first 16.
        QCOMPARE(usrBytes().mid(147 + 88, 16), QByteArray("a-very-long-soun"));
    }

    // The size box takes a size of points only: digits, not beginning with 0.
    void fontSizeTakesDigitsOnly_data()
    {
        // Each row gives the keys typed into an empty size box and what the box shows afterwards.
        // Refused keys are dropped one at a time, so "07" loses the 0 but keeps the 7, and "-8"
        // loses the sign.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letters") << "ab"
                                 << "";
        QTest::newRow("a digit and a letter") << "1a"
                                              << "1";
        QTest::newRow("zero") << "0"
                              << "";
        QTest::newRow("leading zero") << "07"
                                      << "7";
        QTest::newRow("a sign") << "-8"
                                << "8";
        QTest::newRow("a size not in the list") << "16"
                                                << "16";
    }
    void fontSizeTakesDigitsOnly()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        office();
        open();
        // Emptied first, as in widthsOfTheFields, so only the typed keys count.
        dlg->comFontSize->setCurrentText(QString());
        QTest::keyClicks(dlg->comFontSize->lineEdit(), typed);
        QCOMPARE(dlg->comFontSize->currentText(), shown);
    }

    void cancelAndEscapeStoreNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }
    void cancelAndEscapeStoreNothing()
    {
        QFETCH(bool, escape);
        office();
        open();
        // Shown and exposed so that the Escape key reaches a visible dialog.
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        // Two changes, italic and swatch 0, that must reach neither the file nor mod.
        dlg->chkItalic->click();
        dlg->lblColor_Click(0);
        if (escape)
            QTest::keyClick(dlg.get(), Qt::Key_Escape);
        else
            dlg->cmdCancel->click();
        QCOMPARE(dlg->result(), int(QDialog::Rejected));
        QVERIFY(!dlg->isVisible());
        QCOMPARE(usrBytes(), before);
        // mod keeps the loaded values: italic "f", colour "192" and no reload request.
        QCOMPARE(mod->gsUserItalic, QStringLiteral("f"));
        QCOMPARE(mod->gsUserColor, QStringLiteral("192"));
        QVERIFY(!mod->gbReloadUser);
    }

    // A user without a profile: OK writes nothing, and the values become those of no profile.
    void userWithoutProfile()
    {
        // No record has the login "nobody", so gsUserData finds nothing to load.
        office(QStringLiteral("nobody"));
        open();
        // The values of no profile: size 10, sound "None" and the first sound option.
        QCOMPARE(dlg->comFontSize->currentText(), QStringLiteral("10"));
        QCOMPARE(dlg->comWavFil->currentText(), QStringLiteral("None"));
        QVERIFY(dlg->optSndType[0]->isChecked());
        dlg->chkBold->click();
        dlg->cmdOK_Click();
        QCOMPARE(usrBytes(), before);
        // Bold was clicked and OK pressed, yet bold stays "f" and the file is unchanged.
        QCOMPARE(mod->gsUserBold, QStringLiteral("f"));
        QCOMPARE(mod->gsUserWav, QStringLiteral("None"));
    }

    void soundList_data()
    {
        // The files put in the app folder, the user's chosen sound, the expected list and the
        // expected current entry.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("userWav");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no sound files")
            << QStringList{"readme.txt"} << "None" << QStringList{"None"} << "None";
        // "c.wave" is not a .wav file and stays out, while "A.WAV" counts and sorts before
        // "b.wav".
        QTest::newRow("sorted, any case of extension") << QStringList{"b.wav", "A.WAV", "c.wave"} << "b.wav"
                                                       << QStringList{"None", "A.WAV", "b.wav"} << "b.wav";
        // A sound the user chose that is no longer beside the program stays the choice.
        QTest::newRow("chosen sound gone")
            << QStringList{"b.wav"} << "old.wav" << QStringList{"None", "b.wav", "old.wav"} << "old.wav";
    }
    void soundList()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, userWav);
        QFETCH(QStringList, items);
        QFETCH(QString, shown);
        // Empties the app folder made in init so that only the row's files are present; no
        // office() runs here, and gsUserWav is set directly.
        QVERIFY(QDir(dir->filePath(QStringLiteral("app"))).removeRecursively());
        QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("app"))));
        for (const QString& f : files)
            touch(f);
        mod->gsUserWav = userWav;
        open();
        QCOMPARE(wavItems(), items);
        QCOMPARE(dlg->comWavFil->currentText(), shown);
    }

    // A click on a swatch moves the mark and colours the example; a double click stores and closes.
    void swatches()
    {
        office();
        open();
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        // A single click on swatch 4 marks it, colours the example green and sets chosenColor, but
        // nothing is written before OK.
        QTest::mouseClick(dlg->lblColor[4], Qt::LeftButton);
        QCOMPARE(markedSwatch(), 4);
        QCOMPARE(exampleColor(), QColor(0, 192, 0));
        // Compared through ColorNumber, so the expectation does not hand-code the number encoding.
        QCOMPARE(dlg->chosenColor(), ColorNumber::fromColor(QColor(0, 192, 0)));
        QCOMPARE(usrBytes(), before);
        // Swatch 7 is (192, 0, 192); the double click stores the colour and closes the dialog as
        // accepted.
        QTest::mouseClick(dlg->lblColor[7], Qt::LeftButton);
        QTest::mouseDClick(dlg->lblColor[7], Qt::LeftButton);
        QVERIFY(!dlg->isVisible());
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QCOMPARE(mod->gsUserColor, QString::number(ColorNumber::fromColor(QColor(192, 0, 192))));
        QCOMPARE(usrBytes().mid(147 + 106, 8),
                 QByteArray::number(ColorNumber::fromColor(QColor(192, 0, 192))).leftJustified(8, ' '));
    }

    // The main window's "&User Defaults" opens the dialog; after OK its size box shows the new size at
    // once and the next activation applies the profile again.
    void menuEntryOfTheMainWindow()
    {
        office();
        // Administrator mode, in which SetUsrForm and SetUsrDefaults leave the menu entry enabled
        // and visible.
        mod->gsUserMode = QStringLiteral("a");
        frmTidings w(*mod);
        w.SetUsrForm();
        w.SetUsrDefaults();
        QVERIFY(w.mnuDefault->isEnabled());
        QVERIFY(w.mnuDefault->isVisible());
        QCOMPARE(w.mnuDefault->text(), QStringLiteral("&User Defaults"));
        bool seen = false;
        // The dialog runs modally inside trigger(), so a zero-delay timer queued beforehand fires
        // within its event loop. The timer finds the dialog as the active modal widget, sets size
        // 18 and presses OK.
        QTimer::singleShot(0, this, [&seen] {
            auto* d = qobject_cast<frmTidingsUsrDefaults*>(QApplication::activeModalWidget());
            QVERIFY(d);
            seen = true;
            d->comFontSize->setCurrentText(QStringLiteral("18"));
            d->cmdOK->click();
        });
        w.mnuDefault->trigger();
        // seen proves that the timer ran and found the dialog before trigger() returned.
        QVERIFY(seen);
        QCOMPARE(w.comFontSize->currentText(), QStringLiteral("18"));
        // The size field of ada's record is at 147 + 104.
        QCOMPARE(usrBytes().mid(147 + 104, 2), QByteArray("18"));
        QVERIFY(mod->gbReloadUser);
        // Activation applies the profile again and clears the reload flag, leaving size 18 in mod.
        w.Form_Activate();
        QVERIFY(!mod->gbReloadUser);
        QCOMPARE(mod->gsUserFontSize, QStringLiteral("18"));
    }
};

// Creates the application and runs the private slots in order, with init and cleanup around each
// test.
QTEST_MAIN(TestUsrDefaults)
#include "tst_usr_defaults.moc"
