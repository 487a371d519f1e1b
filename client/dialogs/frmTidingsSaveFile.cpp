/*
 * Asks for the name under which a message is saved in the Messages folder, and hands it back in
 * gsMsgFile. Run checks that the folder exists and can be written to, then shows the dialog
 * modally. Save cleans the typed name with cleanFileName, adds the extension with withExtension,
 * checks the folder again and only then stores the name. Cancel, Escape and the close box clear
 * gsMsgFile, so a non-empty gsMsgFile after exec means Save succeeded.
 */
#include "client/dialogs/frmTidingsSaveFile.h"

#include "client/dialogs/dialogsupport.h"
#include "client/modTidings.h"
#include "common/ui/pointer.h"
#include "common/ui/twips.h"
#include "common/ui/windowutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace
{
constexpr int kClientWidth = 3540, kClientHeight = 3600;
constexpr int kLeft = 120, kWidth = 3300;
constexpr int kButtonTop = 3135, kButtonWidth = 1020, kButtonHeight = 345;
// Upper bound, in UTF-8 bytes, on the whole file name including the extension; withExtension cuts
// the name down to it.
constexpr int kNameMaxBytes = 255;
const QString kExtension = QStringLiteral(".rtf");
} // namespace

frmTidingsSaveFile::frmTidingsSaveFile(modTidings& mod, QWidget* parent) : PositionedDialog(parent), m(mod)
{
    setObjectName(QStringLiteral("frmTidingsSaveFile"));
    setWindowTitle(QStringLiteral("Save File"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    lblFile = new QLabel(QStringLiteral("Save file as:"), this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    Twips::setGeometry(lblFile, kLeft, 120, kWidth, 255);

    txtFileName = new QLineEdit(this);
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    Twips::setGeometry(txtFileName, kLeft, 390, kWidth, 315);

    filMsgFile = new QListWidget(this);
    filMsgFile->setObjectName(QStringLiteral("filMsgFile"));
    filMsgFile->setSelectionMode(QAbstractItemView::SingleSelection);
    Twips::setGeometry(filMsgFile, kLeft, 810, kWidth, 2205);

    cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    Twips::setGeometry(cmdSave, 1260, kButtonTop, kButtonWidth, kButtonHeight);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    Twips::setGeometry(cmdCancel, 2400, kButtonTop, kButtonWidth, kButtonHeight);
    // Auto-default is off on both buttons and Save is the default, so Enter presses Save even
    // while Cancel has the focus, once Save is enabled.
    cmdSave->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    cmdSave->setDefault(true);
    // Save stays disabled until txtFileName_Change sees text in the name box.
    cmdSave->setEnabled(false);

    setFixedSize(Twips::toPxX(kClientWidth), Twips::toPxY(kClientHeight));

    connect(txtFileName, &QLineEdit::textChanged, this, [this] { txtFileName_Change(); });
    // Both a selection change and a plain click copy the name. Clicking the already-selected file
    // again therefore restores its name after the box was edited.
    connect(filMsgFile, &QListWidget::itemSelectionChanged, this, [this] { filMsgFile_Click(); });
    connect(filMsgFile, &QListWidget::itemClicked, this, [this] { filMsgFile_Click(); });
    connect(filMsgFile, &QListWidget::itemDoubleClicked, this, [this] { filMsgFile_DblClick(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // Message boxes with Position "openfile" are centred over whichever message file dialog is open.
    m.frmTidingsOpenFile = this;
}

frmTidingsSaveFile::~frmTidingsSaveFile()
{
    // Clears the shared pointer only while it still points at this dialog, so a dialog registered
    // later is not unhooked.
    if (m.frmTidingsOpenFile == this)
        m.frmTidingsOpenFile = nullptr;
}

bool frmTidingsSaveFile::Run(modTidings& mod, QWidget* owner)
{
    // Cleared first, so every early return leaves gsMsgFile empty.
    mod.gsMsgFile.clear();
    QString problem;
    if (!DialogSupport::folderExists(mod.gsMsgPath))
        problem = QStringLiteral("The message folder cannot be found...\r\r");
    else if (!DialogSupport::folderWritable(mod.gsMsgPath))
        problem = QStringLiteral("The message folder is read-only...\r\r");
    if (!problem.isEmpty()) {
        Pointer::normal();
        mod.tell(QStringLiteral("popup"), problem + mod.gsMsgPath, 3);
        return false;
    }
    frmTidingsSaveFile dialog(mod, owner);
    dialog.Form_Load();
    dialog.exec();
    // Form_Unload acts only once, so this does nothing when Save or Cancel already unloaded the
    // dialog.
    dialog.Form_Unload();
    return !mod.gsMsgFile.isEmpty();
}

// Worked example: in "  .a:b?.rtf " the ':' and '?' become '_', giving "  .a_b_.rtf ". Trimming
// gives ".a_b_.rtf", and dropping the dot gives "a_b_.rtf". The second trim removes blanks that
// were behind the dots, as in ". x".
QString frmTidingsSaveFile::cleanFileName(const QString& typed)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString name = typed;
    for (QChar& c : name) {
        if (c.unicode() < 32 || c.unicode() == 127 || refused.contains(c))
            c = QLatin1Char('_');
    }
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.trimmed();
}

QString frmTidingsSaveFile::withExtension(const QString& name)
{
    QString stem = name;
    // The match is exact and case-sensitive, so "Note.RTF" becomes "Note.RTF.rtf".
    if (stem.right(4) == kExtension)
        stem.chop(4);
    // Drops one character at a time until the stem plus ".rtf" fits in 255 UTF-8 bytes; a
    // 300-letter ASCII stem keeps 251 letters. A high surrogate left at the end is dropped as
    // well, so a surrogate pair is never split.
    while (!stem.isEmpty() && (stem + kExtension).toUtf8().size() > kNameMaxBytes) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem + kExtension;
}

void frmTidingsSaveFile::Form_Load()
{
    Pointer::hourglass();
    DialogSupport::centreOverMain(this, m);
    DialogSupport::listMessageFiles(filMsgFile, m.gsMsgPath, false);
    Pointer::normal();
}

void frmTidingsSaveFile::Form_Activate()
{
    txtFileName->setFocus();
    Pointer::normal();
}

void frmTidingsSaveFile::txtFileName_Change()
{
    cmdSave->setEnabled(!txtFileName->text().isEmpty());
}

void frmTidingsSaveFile::filMsgFile_Click()
{
    // An existing file is saved over without a question.
    const QList<QListWidgetItem*> selected = filMsgFile->selectedItems();
    if (!selected.isEmpty())
        txtFileName->setText(selected.first()->text());
}

void frmTidingsSaveFile::filMsgFile_DblClick()
{
    // The first click of the double click has already copied the file's name into the box.
    if (!txtFileName->text().isEmpty())
        cmdSave_Click();
}

// The checks run in order: the name must survive cleaning, must not name a folder in Messages, and
// the folder must still exist and be writable, because it may have changed since Run. Example:
// "a/b" becomes "a_b.rtf".
void frmTidingsSaveFile::cmdSave_Click()
{
    const QString typed = txtFileName->text();
    if (typed.isEmpty())
        return;
    const QString clean = cleanFileName(typed);
    const QString name = clean.isEmpty() ? QString() : withExtension(clean);
    // The typed text stays in the box after each of these, so nothing is lost.
    if (name.isEmpty() || QFileInfo(QDir(m.gsMsgPath).filePath(name)).isDir()) {
        m.tell(QStringLiteral("openfile"),
               QStringLiteral("This name cannot be used for a message file...\r\r") + typed);
        return;
    }
    if (!DialogSupport::folderExists(m.gsMsgPath)) {
        m.tell(QStringLiteral("openfile"),
               QStringLiteral("The message folder cannot be found...\r\r") + m.gsMsgPath, 3);
        return;
    }
    if (!DialogSupport::folderWritable(m.gsMsgPath)) {
        m.tell(QStringLiteral("openfile"),
               QStringLiteral("The message folder is read-only...\r\r") + m.gsMsgPath, 3);
        return;
    }
    txtFileName->setText(name);
    m.gsMsgFile = name;
    hide();
    // Lets the hidden window leave the screen before the main window goes on to write the file.
    QCoreApplication::processEvents();
    Form_Unload();
    done(QDialog::Accepted);
}

void frmTidingsSaveFile::cmdCancel_Click()
{
    closeWithoutName();
}

void frmTidingsSaveFile::closeWithoutName()
{
    // Hides the dialog and clears gsMsgFile, so Run returns false. QDialog::reject is called
    // directly because this class's own reject would call back here.
    hide();
    m.gsMsgFile.clear();
    Form_Unload();
    QDialog::reject();
}

void frmTidingsSaveFile::reject()
{
    closeWithoutName();
}

void frmTidingsSaveFile::afterShow()
{
    Form_Activate();
}

void frmTidingsSaveFile::closeEvent(QCloseEvent* event)
{
    m.gsMsgFile.clear();
    PositionedDialog::closeEvent(event);
}
