// "Text Color": the eight colours, the marker, and the colour the editor's selection and the font-size
// box are left with for each way of closing, applied once each time through the editor's routine.
#include "client/dialogs/frmTidingsSelColor.h"
#include "client/frmTidings.h"
#include "client/modTidings.h"
#include "common/ui/colornumber.h"
#include "common/ui/twips.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

// Each test builds an editor with "Hello world", selects "world" and colours it (1, 2, 3). The
// dialog is given a callback into the editor's setTextColor, so every colour it applies reaches
// the selection and the font-size box through the same routine as the editor's own button.
class TestSelColorDialog : public QObject
{
    Q_OBJECT

    modTidings mod;
    std::unique_ptr<frmTidings> w; // the editor whose routine the palette calls
    // Point into w's widgets and stay valid only until w is reset in cleanup.
    QTextEdit* txtMsgOut = nullptr;
    QComboBox* comFontSize = nullptr;
    std::unique_ptr<frmTidingsSelColor> dlg;
    QColor helloColor; // the colour of the unselected word before the dialog

    // The colour of the word "world" in the editor.
    QColor selectionColor() const
    {
        QTextCursor c(txtMsgOut->document());
        // charFormat returns the format of the character before the position. Position 8 reads
        // index 7, the "o" of "world", which starts at index 6.
        c.setPosition(8); // inside "world"
        return c.charFormat().foreground().color();
    }
    QColor otherTextColor() const
    {
        QTextCursor c(txtMsgOut->document());
        // Position 2 reads index 1, the "e" of "Hello", outside the selection.
        c.setPosition(2); // inside "Hello"
        return c.charFormat().foreground().color();
    }

private slots:
    void init()
    {
        w = std::make_unique<frmTidings>(mod);
        txtMsgOut = w->txtMsgOut;
        comFontSize = w->comFontSize;
        txtMsgOut->setPlainText(QStringLiteral("Hello world"));
        QTextCursor c = txtMsgOut->textCursor();
        // Anchor at 6 and position at 11 select exactly "world", five characters.
        c.setPosition(6);
        c.setPosition(11, QTextCursor::KeepAnchor);
        txtMsgOut->setTextCursor(c);
        // Something other than every palette colour, so that each application shows.
        w->setTextColor(ColorNumber::fromColor(QColor(1, 2, 3)));
        // Read after setTextColor, which acted on the selection only, so "Hello" keeps the
        // editor's starting colour.
        helloColor = otherTextColor();
        dlg = std::make_unique<frmTidingsSelColor>(mod, [this](qint32 number) { w->setTextColor(number); });
        dlg->Form_Load();
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    }
    // The dialog's callback uses w, so the dialog is destroyed first.
    void cleanup()
    {
        dlg.reset();
        w.reset();
        QVERIFY(!QApplication::overrideCursor());
    }

    // Each number equals red + 256 × green + 65536 × blue. For example, orange is 255 + 128 × 256
    // = 33023, and teal is 128 × 256 + 128 × 65536 = 8421376.
    void palette_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("number");
        QTest::newRow("black") << 0 << QColor(0, 0, 0) << 0;
        QTest::newRow("dark red") << 1 << QColor(128, 0, 0) << 128;
        QTest::newRow("red") << 2 << QColor(192, 0, 0) << 192;
        QTest::newRow("orange") << 3 << QColor(255, 128, 0) << 33023;
        QTest::newRow("green") << 4 << QColor(0, 192, 0) << 49152;
        QTest::newRow("teal") << 5 << QColor(0, 128, 128) << 8421376;
        QTest::newRow("blue") << 6 << QColor(0, 0, 192) << 12582912;
        QTest::newRow("purple") << 7 << QColor(192, 0, 192) << 12583104;
    }
    void palette()
    {
        QFETCH(int, index);
        QFETCH(QColor, color);
        QFETCH(int, number);
        QCOMPARE(frmTidingsSelColor::paletteColor(index), color);
        QCOMPARE(ColorNumber::fromColor(color), number);
        QCOMPARE(ColorNumber::toColor(number), color);
        QLabel* swatch = dlg->lblColor[index];
        QCOMPARE(swatch->objectName(), QStringLiteral("lblColor%1").arg(index));
        QCOMPARE(swatch->parentWidget(), dlg->fraColor);
        // The swatches sit in one row, 420 twips apart from a left edge of 150, so index 3 starts
        // at 1410 twips.
        QCOMPARE(swatch->geometry(), Twips::toPx(150 + 420 * index, 270, 315, 285));
        QCOMPARE(swatch->palette().color(QPalette::Window), color);
        // Grabbing the widget checks that the colour is actually painted, not only set in the
        // palette.
        QCOMPARE(swatch->grab().toImage().pixelColor(swatch->rect().center()), color);
        QFrame* marker = dlg->shpColor[index];
        // The marker is 375 × 345 twips around a 315 × 285 swatch, so it frames the swatch.
        QCOMPARE(marker->size(), QSize(Twips::toPxX(375), Twips::toPxY(345)));
        QVERIFY(marker->geometry().contains(swatch->geometry()));

        // A click applies the colour at once and marks only its swatch.
        QTest::mouseClick(swatch, Qt::LeftButton);
        QCOMPARE(int(dlg->ChosenIndex()), index);
        for (int i = 0; i < frmTidingsSelColor::kColors; ++i)
            QCOMPARE(dlg->shpColor[i]->isVisible(), i == index);
        QCOMPARE(selectionColor(), color);
        QCOMPARE(otherTextColor(), helloColor); // only the selection changes
        // The font-size box takes the colour in both palette roles, button text and text.
        QCOMPARE(comFontSize->palette().color(QPalette::ButtonText), color);
        QCOMPARE(comFontSize->palette().color(QPalette::Text), color);
        // appliedNumber is the last number handed to the callback.
        QCOMPARE(dlg->appliedNumber(), number);
        QVERIFY(dlg->isVisible());
    }

    // ChosenIndex is 0 at load while no marker shows and appliedNumber is -1, so opening applies
    // nothing.
    void stateAtLoad()
    {
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Text Color"));
        QCOMPARE(dlg->cmdOK->text(), QStringLiteral("&OK"));
        QCOMPARE(dlg->cmdCancel->text(), QStringLiteral("&Cancel"));
        QCOMPARE(dlg->cmdOK->size(), QSize(Twips::toPxX(870), Twips::toPxY(345)));
        QCOMPARE(dlg->cmdCancel->size(), QSize(Twips::toPxX(870), Twips::toPxY(345)));
        for (QFrame* marker : dlg->shpColor)
            QVERIFY(!marker->isVisible());
        QCOMPARE(int(dlg->ChosenIndex()), 0);
        QCOMPARE(dlg->appliedNumber(), -1);
        QCOMPARE(selectionColor(), QColor(1, 2, 3)); // nothing applied by opening
    }

    // click: swatch clicked first (-1: none); how: the way the dialog closes.
    void closing_data()
    {
        // expected is the selection's colour after closing, and applied is the dialog's last
        // applied number, -1 when none.
        QTest::addColumn<int>("click");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QColor>("expected");
        QTest::addColumn<int>("applied");
        // OK with no click applies index 0, black.
        QTest::newRow("OK without a click: black") << -1 << "ok" << QColor(0, 0, 0) << 0;
        QTest::newRow("orange, OK") << 3 << "ok" << QColor(255, 128, 0) << 33023;
        // Cancel and Escape do not undo a colour already applied by a click.
        QTest::newRow("orange, Cancel: stays orange") << 3 << "cancel" << QColor(255, 128, 0) << 33023;
        QTest::newRow("orange, Escape: stays orange") << 3 << "escape" << QColor(255, 128, 0) << 33023;
        QTest::newRow("teal, close box") << 5 << "close" << QColor(0, 128, 128) << 8421376;
        // Without a click, Cancel and Alt+F4 apply nothing: the text keeps (1, 2, 3) and
        // appliedNumber stays -1.
        QTest::newRow("Cancel without a click") << -1 << "cancel" << QColor(1, 2, 3) << -1;
        QTest::newRow("Alt+F4 without a click") << -1 << "altf4" << QColor(1, 2, 3) << -1;
        QTest::newRow("double click on blue") << -1 << "dblclick6" << QColor(0, 0, 192) << 12582912;
        // A double click applies its own swatch and closes accepted, replacing the red applied by
        // the earlier click.
        QTest::newRow("red, double click on purple") << 2 << "dblclick7" << QColor(192, 0, 192) << 12583104;
    }
    void closing()
    {
        QFETCH(int, click);
        QFETCH(QString, how);
        QFETCH(QColor, expected);
        QFETCH(int, applied);
        if (click >= 0)
            QTest::mouseClick(dlg->lblColor[click], Qt::LeftButton);
        if (how == QLatin1String("ok"))
            QTest::mouseClick(dlg->cmdOK, Qt::LeftButton);
        else if (how == QLatin1String("cancel"))
            QTest::mouseClick(dlg->cmdCancel, Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dlg.get(), Qt::Key_Escape);
        else if (how == QLatin1String("altf4"))
            QTest::keyClick(dlg.get(), Qt::Key_F4, Qt::AltModifier);
        else if (how == QLatin1String("close"))
            dlg->close();
        else {
            // The last character of how is the swatch index, so "dblclick7" gives 7. The double
            // click goes to the window at the swatch centre, mapped to dialog coordinates.
            QLabel* swatch = dlg->lblColor[how.right(1).toInt()];
            QTest::mouseDClick(dlg->windowHandle(), Qt::LeftButton, {},
                               swatch->mapTo(dlg.get(), swatch->rect().center()));
        }
        QVERIFY(!dlg->isVisible());
        QCOMPARE(selectionColor(), expected);
        QCOMPARE(comFontSize->palette().color(QPalette::ButtonText), expected);
        QCOMPARE(dlg->appliedNumber(), applied);
        // Only OK and a double click accept; every other way of closing rejects, whatever was
        // applied before.
        QCOMPARE(dlg->result(), int(how == QLatin1String("ok") || how.startsWith(QLatin1String("dblclick"))
                                        ? QDialog::Accepted
                                        : QDialog::Rejected));
    }

    // Run returns the applied number even when Cancel closes the palette after a click: orange,
    // 33023.
    void runReturnsAppliedNumber()
    {
        dlg.reset();
        QTimer::singleShot(0, this, [] {
            auto* pick = qobject_cast<frmTidingsSelColor*>(QApplication::activeModalWidget());
            QVERIFY(pick);
            QTest::mouseClick(pick->lblColor[3], Qt::LeftButton);
            pick->cmdCancel->click();
        });
        QCOMPARE(frmTidingsSelColor::Run(mod, nullptr, [this](qint32 number) { w->setTextColor(number); }),
                 33023);
        QCOMPARE(selectionColor(), QColor(255, 128, 0));
    }

    // The editor's colour button: every colour the palette gives is applied once (one step to undo),
    // never a second time when the palette closes.
    void appliedOnce_data()
    {
        QTest::addColumn<int>("click"); // swatch clicked first (-1: none)
        QTest::addColumn<bool>("ok");   // OK, else Cancel
        QTest::addColumn<int>("steps");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("OK without a click: black") << -1 << true << 1 << QColor(0, 0, 0);
        QTest::newRow("orange, Cancel") << 3 << false << 1 << QColor(255, 128, 0);
        QTest::newRow("Cancel without a click") << -1 << false << 0 << QColor(1, 2, 3);
    }
    // The undo steps are counted around cmdColor_Click, which runs the palette modally. One step
    // per applied colour shows the colour was applied once, with no second application on closing;
    // Cancel without a click adds none.
    void appliedOnce()
    {
        QFETCH(int, click);
        QFETCH(bool, ok);
        QFETCH(int, steps);
        QFETCH(QColor, expected);
        dlg.reset();
        // Counted after the earlier dialog is gone, so only steps from the editor's own palette
        // are counted.
        const int before = txtMsgOut->document()->availableUndoSteps();
        // click and ok are captured by value, since the lambda runs later inside the modal loop.
        QTimer::singleShot(0, this, [click, ok] {
            auto* pick = qobject_cast<frmTidingsSelColor*>(QApplication::activeModalWidget());
            QVERIFY(pick);
            if (click >= 0)
                QTest::mouseClick(pick->lblColor[click], Qt::LeftButton);
            (ok ? pick->cmdOK : pick->cmdCancel)->click();
        });
        // Blocks until the single shot has closed the palette.
        w->cmdColor_Click();
        QCOMPARE(txtMsgOut->document()->availableUndoSteps() - before, steps);
        QCOMPARE(selectionColor(), expected);
        QCOMPARE(otherTextColor(), helloColor);
        QCOMPARE(comFontSize->palette().color(QPalette::ButtonText), expected);
        QCOMPARE(comFontSize->palette().color(QPalette::Text), expected);
    }
};

// QTEST_MAIN creates the QApplication. The moc include is required for the Q_OBJECT class in this
// .cpp file.
QTEST_MAIN(TestSelColorDialog)
#include "tst_dialog_selcolor.moc"
