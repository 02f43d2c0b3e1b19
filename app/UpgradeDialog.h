#pragma once

#include <QDialog>
#include <QString>
#include <memory>

#include "AddedPorts.h"
#include "FileChooser.h"
#include "SerialDriver.h"
#include "UpgradeRoutines.h"
#include "WorkerHost.h"
#include "WorkerThreads.h"

class QComboBox;
class QProgressBar;

namespace otdr {

// The program's one window: file, port and language choice, the two
// Download buttons and the bars and status lines the workers write.
// As a WorkerHost it is used on its own thread only; worker threads reach it
// through a UiThreadHost.
class UpgradeDialog final : public QDialog, public WorkerHost {
    Q_OBJECT

  public:
    // The port list offers what discovery finds below "COM1".."COM4", read
    // now and again each time the list drops down.
    UpgradeDialog(std::shared_ptr<SerialDriver> driver, UpgradeRoutines routines,
                  std::unique_ptr<FileChooser> fileChooser, PortDiscovery discovery);

    int selectedPortPosition() override;
    int selectedLanguagePosition() override;
    std::string selectedPortName() override;
    std::string firmwarePath() override;
    void setProgressRange32(ProgressBarId bar, std::uint32_t upper) override;
    void setProgressRange100(ProgressBarId bar) override;
    void setProgressPosition(ProgressBarId bar, std::uint32_t position) override;
    void setStatusText(StatusLineId line, const std::string& text) override;
    void showMessage(const std::string& text, const std::string& caption) override;

    void browse();
    void startFirmwareUpgrade();
    void startLanguageUpgrade();
    void showHelp();
    void showAbout();
    void refreshPortList();

    // Upgrades started here that have not ended yet.
    int runningUpgrades() const { return threads_.running(); }
    // The window's one port slot, held by the run that is going on.
    std::shared_ptr<const RunSlot> runSlot() const { return threads_.slot(); }

    // The confirm command (Enter) opens the help and never ends the dialog.
    void accept() override;
    // Ends the dialog unless an upgrade is running; then says why not.
    void reject() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void bindControls();
    void fillLists();
    void addPortEntries();
    void connectCommands();
    void startUpgrade(const WorkerRoutine& routine);
    QProgressBar* progressBar(ProgressBarId bar) const;

    QProgressBar* languageProgress_ = nullptr;
    QProgressBar* firmwareProgress_ = nullptr;
    QComboBox* portList_ = nullptr;
    QComboBox* languageList_ = nullptr;
    QString firmwarePath_;
    AddedPorts addedPorts_;

    UpgradeRoutines routines_;
    std::unique_ptr<FileChooser> fileChooser_;
    WorkerThreads threads_;
};

}  // namespace otdr
