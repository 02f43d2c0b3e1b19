/*
 * Builds the main window from its template, fills the port and language lists, and wires buttons
 * to commands. The Download buttons hand a routine to WorkerThreads together with a UiThreadHost
 * wrapping this dialog, so workers read choices and write bars, status lines and messages only
 * through the WorkerHost overrides, each asserted to run on the window's thread. The port list is
 * refilled from discovery just before it drops down, and closing is refused while any upgrade
 * runs.
 */
#include "UpgradeDialog.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include "AboutDialog.h"
#include "AppIcon.h"
#include "AppResources.h"
#include "ControlBehaviour.h"
#include "DropDownList.h"
#include "HelpDialog.h"
#include "OkMessage.h"
#include "RunGuard.h"
#include "TemplateBuilder.h"
#include "UiThreadHost.h"

namespace otdr {

UpgradeDialog::UpgradeDialog(std::shared_ptr<SerialDriver> driver, UpgradeRoutines routines,
                             std::unique_ptr<FileChooser> fileChooser, PortDiscovery discovery)
    : addedPorts_(std::move(discovery)),
      routines_(std::move(routines)),
      fileChooser_(std::move(fileChooser)),
      threads_(std::move(driver)) {
    // A window of its own with a caption but no close or minimise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The template must be built first: every later step finds controls by their id.
    buildFromTemplate(*this, mainDialogTemplate());
    fillLists();
    bindControls();
    setWindowIcon(appIcon());
    // After the lists are filled, so each shows its first entry.
    languageList_->setCurrentIndex(0);
    portList_->setCurrentIndex(0);
    connectCommands();
}

void UpgradeDialog::fillLists() {
    auto* ports = findControl<QComboBox>(*this, ids::kPortList);
    for (const char* entry : kPortEntries) ports->addItem(QString::fromUtf8(entry));
    // Discovered ports follow the fixed entries; refreshPortList relies on that order when
    // trimming.
    addedPorts_.refresh();
    for (const std::string& entry : addedPorts_.entryTexts()) {
        ports->addItem(QString::fromStdString(entry));
    }
    auto* languages = findControl<QComboBox>(*this, ids::kLanguageList);
    for (const char* entry : kLanguageEntries) languages->addItem(QString::fromUtf8(entry));
}

void UpgradeDialog::bindControls() {
    languageProgress_ = findControl<QProgressBar>(*this, ids::kLanguageProgress);
    firmwareProgress_ = findControl<QProgressBar>(*this, ids::kFirmwareProgress);
    portList_ = findControl<QComboBox>(*this, ids::kPortList);
    languageList_ = findControl<QComboBox>(*this, ids::kLanguageList);
    // firmwarePath_ is still empty here, so the field starts blank.
    findControl<QLineEdit>(*this, ids::kPathEdit)->setText(firmwarePath_);
}

void UpgradeDialog::connectCommands() {
    auto onClick = [this](int id, void (UpgradeDialog::*handler)()) {
        connect(findControl<QPushButton>(*this, id), &QPushButton::clicked, this, handler);
    };
    onClick(ids::kConfirm, &UpgradeDialog::showHelp);
    // Through reject, so Cancel is refused while an upgrade runs.
    onClick(ids::kCancel, &UpgradeDialog::reject);
    onClick(ids::kBrowse, &UpgradeDialog::browse);
    onClick(ids::kFirmwareDownload, &UpgradeDialog::startFirmwareUpgrade);
    onClick(ids::kLanguageDownload, &UpgradeDialog::startLanguageUpgrade);
    // Emitted before the popup opens, so the refreshed entries are what drops down.
    connect(findControl<DropDownList>(*this, ids::kPortList), &DropDownList::aboutToDropDown, this,
            &UpgradeDialog::refreshPortList);
}

void UpgradeDialog::refreshPortList() {
    // When refresh reports false the entries and selection are left untouched.
    if (!addedPorts_.refresh()) return;
    // Taken before trimming, since removing the current entry changes the index and the field
    // text.
    const int position = selectedPosition(*portList_);
    const QString fieldText = portList_->currentText();
    while (portList_->count() > static_cast<int>(kPortEntries.size())) {
        portList_->removeItem(portList_->count() - 1);
    }
    for (const std::string& entry : addedPorts_.entryTexts()) {
        portList_->addItem(QString::fromStdString(entry));
    }
    // A negative result means the old choice has no entry now; the previous field text is put back
    // instead.
    const int after = addedPorts_.positionAfterRefresh(position);
    if (after >= 0) {
        portList_->setCurrentIndex(after);
    } else {
        portList_->setEditText(fieldText);
    }
}

int UpgradeDialog::selectedPortPosition() {
    // Workers reach this through UiThreadHost, which runs it on this thread.
    Q_ASSERT(QThread::currentThread() == thread());
    return selectedPosition(*portList_);
}

int UpgradeDialog::selectedLanguagePosition() {
    Q_ASSERT(QThread::currentThread() == thread());
    return selectedPosition(*languageList_);
}

std::string UpgradeDialog::selectedPortName() {
    Q_ASSERT(QThread::currentThread() == thread());
    return otdr::selectedPortName(*portList_, addedPorts_.ports());
}

std::string UpgradeDialog::firmwarePath() {
    Q_ASSERT(QThread::currentThread() == thread());
    // Converted with the local file-name encoding so the worker can open the path as bytes.
    return QFile::encodeName(firmwarePath_).toStdString();
}

QProgressBar* UpgradeDialog::progressBar(ProgressBarId bar) const {
    // Any id other than Firmware selects the language bar.
    return bar == ProgressBarId::Firmware ? firmwareProgress_ : languageProgress_;
}

void UpgradeDialog::setProgressRange32(ProgressBarId bar, std::uint32_t upper) {
    Q_ASSERT(QThread::currentThread() == thread());
    setBarRange(*progressBar(bar), upper);
}

void UpgradeDialog::setProgressRange100(ProgressBarId bar) {
    Q_ASSERT(QThread::currentThread() == thread());
    setBarRange(*progressBar(bar), 100);
}

void UpgradeDialog::setProgressPosition(ProgressBarId bar, std::uint32_t position) {
    Q_ASSERT(QThread::currentThread() == thread());
    setBarPosition(*progressBar(bar), position);
}

void UpgradeDialog::setStatusText(StatusLineId line, const std::string& text) {
    Q_ASSERT(QThread::currentThread() == thread());
    // The StatusLineId value is the label's control id.
    findControl<QLabel>(*this, static_cast<int>(line))->setText(QString::fromStdString(text));
}

void UpgradeDialog::showMessage(const std::string& text, const std::string& caption) {
    Q_ASSERT(QThread::currentThread() == thread());
    showOkMessage(this, QString::fromStdString(text), QString::fromStdString(caption));
}

void UpgradeDialog::browse() {
    const std::optional<QString> chosen = fileChooser_->chooseFirmwareFile(this, firmwarePath_);
    // Cancelling keeps the previous path.
    if (!chosen) return;
    firmwarePath_ = *chosen;
    auto* pathEdit = findControl<QLineEdit>(*this, ids::kPathEdit);
    pathEdit->setText(firmwarePath_);
    // Scrolls a long path back to its start.
    pathEdit->setCursorPosition(0);
}

void UpgradeDialog::startUpgrade(const WorkerRoutine& routine) {
    // An empty routine, as in UpgradeRoutines{}, makes the Download button do nothing.
    if (!routine) return;
    // The dialog is passed twice: as the QObject the host watches for destruction and as the
    // WorkerHost it forwards to.
    threads_.start(routine, std::make_unique<UiThreadHost>(*this, *this));
}

void UpgradeDialog::startFirmwareUpgrade() { startUpgrade(routines_.firmware); }

void UpgradeDialog::startLanguageUpgrade() { startUpgrade(routines_.language); }

void UpgradeDialog::showHelp() {
    HelpDialog help(this);
    help.exec();
}

void UpgradeDialog::showAbout() {
    AboutDialog about(this);
    about.exec();
}

void UpgradeDialog::accept() { showHelp(); }

void UpgradeDialog::reject() {
    if (runningUpgrades() > 0) {
        showOkMessage(this, QString::fromUtf8(kCloseWhileRunningText),
                      QString::fromUtf8(RunGuard::kBusyCaption));
        return;
    }
    QDialog::reject();
}

void UpgradeDialog::keyPressEvent(QKeyEvent* event) {
    // A focused push button takes Enter itself; from anywhere else it is the
    // confirm command, which QDialog would drop because "Help" is hidden.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Keypad Enter arrives with KeypadModifier, so it counts as plain; Enter with Shift, Ctrl or
    // Alt goes on to QDialog.
    const bool plain = modifiers == Qt::NoModifier ||
                       (modifiers == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (enter && plain) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void UpgradeDialog::contextMenuEvent(QContextMenuEvent* event) {
    // Stands in for the window menu, which this platform does not offer.
    QMenu menu(this);
    menu.addAction(QString::fromUtf8(kAboutEntryText), this, &UpgradeDialog::showAbout);
    // Opens at the pointer and returns once the menu closes; choosing the About entry runs
    // showAbout, which is modal.
    menu.exec(event->globalPos());
}

}  // namespace otdr
