/*
 * A modal picker for message files in gsMsgPath: it lists the .rtf files, can preview the selected
 * one, and opens or deletes it. Run clears gsMsgFile, checks the folder, then calls Form_Load,
 * exec and Form_Unload; the chosen name comes back in gsMsgFile, which cmdOpen_Click sets and
 * Cancel, Escape and the close box clear. The current choice is lblFileName's text, read by
 * chosenName, and Open and Delete are enabled by filMsgFile_Click and clearChoice from whether it
 * is empty. While it exists, the dialog registers itself in m.frmTidingsOpenFile, so message boxes
 * with Position "openfile" centre over it.
 */
#include "client/dialogs/frmTidingsOpenFile.h"

#include "client/dialogs/dialogsupport.h"
#include "client/modTidings.h"
#include "common/hiddenfiles.h"
#include "common/rtf/rtfcodec.h"
#include "common/ui/pointer.h"
#include "common/ui/twips.h"
#include "common/ui/windowutils.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>

namespace
{
// Sizes in twips; the outer width switches between kNarrowWidth and kWideWidth as the preview is
// turned on or off.
constexpr int kClientHeight = 4125;
constexpr int kListLeft = 120, kListWidth = 3300;
constexpr int kButtonTop = 3630, kButtonWidth = 1020, kButtonHeight = 345;
} // namespace

frmTidingsOpenFile::frmTidingsOpenFile(modTidings& mod, QWidget* parent) : PositionedDialog(parent), m(mod)
{
    setObjectName(QStringLiteral("frmTidingsOpenFile"));
    setWindowTitle(QStringLiteral("Open File"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    lblFile = new QLabel(QStringLiteral("Selected file:"), this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    Twips::setGeometry(lblFile, kListLeft, 120, kListWidth, 255);

    lblFileName = new QLabel(this);
    lblFileName->setObjectName(QStringLiteral("lblFileName"));
    lblFileName->setTextFormat(Qt::PlainText);
    lblFileName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Twips::setGeometry(lblFileName, kListLeft, 390, kListWidth, 285);

    filMsgFile = new QListWidget(this);
    filMsgFile->setObjectName(QStringLiteral("filMsgFile"));
    filMsgFile->setSelectionMode(QAbstractItemView::SingleSelection);
    Twips::setGeometry(filMsgFile, kListLeft, 735, kListWidth, 2160);

    chkPreview = new QCheckBox(QStringLiteral("Preview"), this);
    chkPreview->setObjectName(QStringLiteral("chkPreview"));
    Twips::setGeometry(chkPreview, kListLeft, 2970, kListWidth, 255);

    chkHidden = new QCheckBox(QStringLiteral("Show instant message files"), this);
    chkHidden->setObjectName(QStringLiteral("chkHidden"));
    Twips::setGeometry(chkHidden, kListLeft, 3255, kListWidth, 255);

    cmdOpen = new QPushButton(QStringLiteral("&Open"), this);
    cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    Twips::setGeometry(cmdOpen, 120, kButtonTop, kButtonWidth, kButtonHeight);
    cmdDelete = new QPushButton(QStringLiteral("&Delete"), this);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    Twips::setGeometry(cmdDelete, 1260, kButtonTop, kButtonWidth, kButtonHeight);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    Twips::setGeometry(cmdCancel, 2400, kButtonTop, kButtonWidth, kButtonHeight);
    // No button becomes the default just by taking focus; cmdOpen is the only default, so Enter
    // opens.
    for (QPushButton* b : {cmdOpen, cmdDelete, cmdCancel})
        b->setAutoDefault(false);
    cmdOpen->setDefault(true);

    txtPreview = new QTextEdit(this);
    txtPreview->setObjectName(QStringLiteral("txtPreview"));
    txtPreview->setReadOnly(true);
    // The preview sits right of the list, from 120 twips down to the buttons' bottom edge: 3630 +
    // 345 - 120 = 3855 twips high.
    Twips::setGeometry(txtPreview, 3555, 120, 3465, kButtonTop + kButtonHeight - 120);
    txtPreview->hide();

    // Nothing is chosen at the start, so Open and Delete begin disabled.
    setChoiceButtons(false);
    setFixedHeight(Twips::toPxY(kClientHeight));
    DialogSupport::setOuterWidth(this, kNarrowWidth);

    // A file is chosen when it is selected; the focus alone (which makes the first row current) chooses none.
    connect(filMsgFile, &QListWidget::itemSelectionChanged, this, [this] { filMsgFile_Click(); });
    connect(filMsgFile, &QListWidget::itemDoubleClicked, this, [this] { filMsgFile_DblClick(); });
    connect(chkPreview, &QCheckBox::toggled, this, [this] { chkPreview_Click(); });
    connect(chkHidden, &QCheckBox::toggled, this, [this] { chkHidden_Click(); });
    connect(cmdOpen, &QPushButton::clicked, this, [this] { cmdOpen_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // Message boxes with Position "openfile" are centred over this dialog.
    m.frmTidingsOpenFile = this;
}

frmTidingsOpenFile::~frmTidingsOpenFile()
{
    // The registration is cleared only while it is still this dialog's, so a dialog registered
    // after this one keeps its entry.
    if (m.frmTidingsOpenFile == this)
        m.frmTidingsOpenFile = nullptr;
}

bool frmTidingsOpenFile::Run(modTidings& mod, QWidget* owner)
{
    // Cleared first, so a true result means a name was chosen during this run.
    mod.gsMsgFile.clear();
    // Without the folder there is nothing to list, so the user is told and Run returns false
    // without building the dialog.
    if (!DialogSupport::folderExists(mod.gsMsgPath)) {
        Pointer::normal();
        mod.tell(QStringLiteral("popup"),
                 QStringLiteral("The message folder cannot be found...\r\r") + mod.gsMsgPath, 3);
        return false;
    }
    frmTidingsOpenFile dialog(mod, owner);
    dialog.Form_Load();
    dialog.exec();
    dialog.Form_Unload();
    // True when a name was stored; Cancel, Escape and the close box leave gsMsgFile empty.
    return !mod.gsMsgFile.isEmpty();
}

void frmTidingsOpenFile::Form_Load()
{
    Pointer::hourglass();
    // The width is set again before centring, so the centring uses the narrow size.
    DialogSupport::setOuterWidth(this, kNarrowWidth);
    DialogSupport::centreOverMain(this, m);
    // The list shows or hides the hidden files according to chkHidden.
    DialogSupport::listMessageFiles(filMsgFile, m.gsMsgPath, chkHidden->isChecked());
    Pointer::normal();
}

void frmTidingsOpenFile::Form_Activate()
{
    Pointer::normal();
}

QString frmTidingsOpenFile::chosenName() const
{
    return lblFileName->text();
}

void frmTidingsOpenFile::setChoiceButtons(bool enabled)
{
    // Each button's state is changed only when it differs from the state wanted.
    if (cmdOpen->isEnabled() != enabled)
        cmdOpen->setEnabled(enabled);
    if (cmdDelete->isEnabled() != enabled)
        cmdDelete->setEnabled(enabled);
}

void frmTidingsOpenFile::clearChoice()
{
    // Signals are blocked, so clearing the row and the selection does not run filMsgFile_Click
    // again.
    const bool blocked = filMsgFile->blockSignals(true);
    filMsgFile->setCurrentRow(-1);
    filMsgFile->clearSelection();
    filMsgFile->blockSignals(blocked);
    lblFileName->clear();
    txtPreview->clear();
    setChoiceButtons(false);
}

void frmTidingsOpenFile::filMsgFile_Click()
{
    const QList<QListWidgetItem*> selected = filMsgFile->selectedItems();
    // With no selection the name is empty, which disables Open and Delete and skips the preview.
    const QString name = selected.isEmpty() ? QString() : selected.first()->text();
    lblFileName->setText(name);
    lblFileName->setToolTip(name);
    setChoiceButtons(!name.isEmpty());
    if (!chkPreview->isChecked() || name.isEmpty())
        return;
    // A file that cannot be read leaves the preview as it was.
    auto* doc = new QTextDocument(txtPreview);
    if (!Rtf::loadFile(QDir(m.gsMsgPath).filePath(name), doc)) {
        delete doc;
        return;
    }
    // The editor moves to the new document first, and only then is the previous one, kept in
    // m_previewDoc, deleted, so the editor never shows a freed document.
    txtPreview->setDocument(doc);
    delete m_previewDoc;
    m_previewDoc = doc;
}

void frmTidingsOpenFile::filMsgFile_DblClick()
{
    if (!chosenName().isEmpty())
        cmdOpen_Click();
}

void frmTidingsOpenFile::chkPreview_Click()
{
    if (chkPreview->isChecked()) {
        // The wider window makes room for the preview to the right of the list.
        DialogSupport::setOuterWidth(this, kWideWidth);
        txtPreview->show();
    } else {
        DialogSupport::setOuterWidth(this, kNarrowWidth);
        txtPreview->clear();
        txtPreview->hide();
    }
    // Lets the resize and the show or hide take effect before the preview is filled again.
    QCoreApplication::processEvents();
    // Reading the selection again loads the current file into the preview when the preview has
    // just been turned on.
    filMsgFile_Click();
}

void frmTidingsOpenFile::chkHidden_Click()
{
    refreshFileList();
}

void frmTidingsOpenFile::refreshFileList()
{
    // The choice is read before the rebuild, which empties the list and its selection.
    const QString chosen = chosenName();
    DialogSupport::listMessageFiles(filMsgFile, m.gsMsgPath, chkHidden->isChecked());
    if (chosen.isEmpty())
        return;
    // If the name is still listed, its row is made current again with signals blocked, so the
    // label and preview stay as they were; if not, the choice is cleared.
    for (int row = 0; row < filMsgFile->count(); ++row) {
        if (filMsgFile->item(row)->text() == chosen) {
            const bool blocked = filMsgFile->blockSignals(true);
            filMsgFile->setCurrentRow(row);
            filMsgFile->blockSignals(blocked);
            return;
        }
    }
    clearChoice();
}

void frmTidingsOpenFile::cmdOpen_Click()
{
    // The name goes back exactly as the folder lists it: it names a real file, whatever its characters.
    const QString name = chosenName();
    if (name.isEmpty())
        return;
    // The file is checked again when it is opened, because it may have gone since it was listed.
    if (!QFileInfo(QDir(m.gsMsgPath).filePath(name)).isFile()) {
        // Deleted (or the folder lost) since it was listed: say so and stay open.
        m.tell(QStringLiteral("openfile"), QStringLiteral("This file no longer exists...\r\r") + name);
        // The rebuild drops the missing name, and refreshFileList clears the choice once the name
        // is no longer listed.
        refreshFileList();
        if (!DialogSupport::folderExists(m.gsMsgPath))
            clearChoice();
        return;
    }
    // The dialog is hidden and the screen repainted before the name is stored and the dialog ends.
    hide();
    QCoreApplication::processEvents();
    m.gsMsgFile = name;
    m.gbMsgNotSent = true;
    Form_Unload();
    done(QDialog::Accepted);
}

void frmTidingsOpenFile::cmdDelete_Click()
{
    const QString name = chosenName();
    if (name.isEmpty())
        return;
    // Only "&Yes" deletes; a box closed without a button does not.
    if (!m.ask(QStringLiteral("openfile"), QStringLiteral("Delete this file...\r\r") + name))
        return;

    QFile file(QDir(m.gsMsgPath).filePath(name));
    // After a successful remove, the name also leaves the folder's hidden list, so no entry is
    // left for a missing file.
    if (file.remove()) {
        HiddenFiles::setHidden(m.gsMsgPath, name, false); // keeps the folder's list of hidden names tidy
    } else if (file.exists()) {
        m.tell(QStringLiteral("openfile"),
               QStringLiteral("This file could not be deleted...\r\r") + name + QLatin1Char('\r') +
                   file.errorString(),
               3);
    }
    // After any delete attempt the list is rebuilt and the choice cleared, so Open and Delete are
    // disabled again.
    refreshFileList();
    clearChoice();
}

void frmTidingsOpenFile::cmdCancel_Click()
{
    closeWithoutName();
}

// Shared by Cancel and Escape: no name goes back and the dialog ends rejected.
void frmTidingsOpenFile::closeWithoutName()
{
    m.gsMsgFile.clear();
    Form_Unload();
    QDialog::reject();
}

// Escape ends here; the base reject is reached through closeWithoutName.
void frmTidingsOpenFile::reject()
{
    closeWithoutName();
}

void frmTidingsOpenFile::beforePlace()
{
    // The frame is known once the window is shown.
    DialogSupport::setOuterWidth(this, chkPreview->isChecked() ? kWideWidth : kNarrowWidth);
}

void frmTidingsOpenFile::afterShow()
{
    Form_Activate();
}

void frmTidingsOpenFile::closeEvent(QCloseEvent* event)
{
    // The close box: as Cancel.
    m.gsMsgFile.clear();
    // Clearing gsMsgFile before the base handler means the close box can never hand back a name.
    PositionedDialog::closeEvent(event);
}
