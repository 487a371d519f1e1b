/*
 * Shared helpers for the client's dialogs: a window's width from an outer width in twips, centring
 * over the main window or the screen, a list of the message folder's .rtf files, and checks that
 * the folder exists and takes new files. folderWritable relies on folderExists. listMessageFiles
 * hides both files the system marks hidden and names HiddenFiles records for the folder.
 */
#include "client/dialogs/dialogsupport.h"

#include "client/modTidings.h"
#include "common/hiddenfiles.h"
#include "common/ui/twips.h"
#include "common/ui/windowutils.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QSet>
#include <QTemporaryFile>

namespace DialogSupport
{
void setOuterWidth(QWidget* window, int twips)
{
    // The frame is the gap between the outer and inner widths; a window with no frame yet gives 0,
    // so the whole width goes to the client area.
    const int frame = window->frameGeometry().width() - window->width();
    // qMax keeps the width at 1 pixel or more even when the frame is wider than the width asked
    // for.
    window->setFixedWidth(qMax(1, Twips::toPxX(twips) - frame));
}

void centreOverMain(QWidget* dialog, const modTidings& mod)
{
    const QWidget* main = mod.frmTidings;
    if (main && main->isVisible() && !main->isMinimized())
        WindowUtils::CenterForm(dialog, QStringLiteral("Form"), main);
    else
        WindowUtils::CenterForm(dialog, QStringLiteral("Screen"));
}

void listMessageFiles(QListWidget* list, const QString& folder, bool showHidden)
{
    // Signals stay blocked while the list is rebuilt, so selection handlers never see a
    // half-filled list; the earlier blocking state is put back at the end.
    const bool blocked = list->blockSignals(true);
    list->clear();
    QDir dir(folder);
    QDir::Filters filters = QDir::Files;
    if (showHidden)
        filters |= QDir::Hidden;
    const QStringList names =
        dir.entryList({QStringLiteral("*.rtf")}, filters, QDir::Name | QDir::IgnoreCase);
    QSet<QString> hidden;
    if (!showHidden) {
        const QStringList listed = HiddenFiles::hiddenNames(folder);
        hidden = QSet<QString>(listed.cbegin(), listed.cend());
    }
    for (const QString& name : names) {
        // Without showHidden, a name is dropped when the folder's hidden list has it or it starts
        // with a dot.
        if (!showHidden && (hidden.contains(name) || name.startsWith(QLatin1Char('.'))))
            continue;
        list->addItem(name);
    }
    list->setCurrentRow(-1);
    list->blockSignals(blocked);
}

bool folderExists(const QString& folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

bool folderWritable(const QString& folder)
{
    if (!folderExists(folder))
        return false;
    // The probe gets a random suffix, so it cannot clash with a real file, and QTemporaryFile
    // removes it when probe goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".tidings-XXXXXX")));
    return probe.open();
}
} // namespace DialogSupport
