/*
 * Runs a modal open-file dialog preset with the firmware filter and default suffix, and returns
 * its first selected path.
 */
#include "FileChooser.h"

#include <QFileDialog>
#include <QStringList>

#include "AppResources.h"

namespace otdr {

std::optional<QString> DialogFileChooser::chooseFirmwareFile(QWidget* owner,
                                                             const QString& startPath) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile accepts names of files that do not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromUtf8(kFirmwareFilter));
    dialog.setDefaultSuffix(QString::fromUtf8(kFirmwareSuffix));
    if (!startPath.isEmpty()) dialog.selectFile(startPath);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    // An accepted dialog with no selection counts as cancelled.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.first();
}

}  // namespace otdr
