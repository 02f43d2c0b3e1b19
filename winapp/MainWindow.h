#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "AddedPorts.h"
#include "SerialDriver.h"
#include "UpgradeRoutines.h"
#include "WorkerHost.h"
#include "WorkerThreads.h"

namespace otdr {

// The program's one window, built from template 102: file, port and
// language choice, the two Download buttons and the bars and status lines
// the workers write. As a WorkerHost it is used on its own thread only;
// worker threads reach it through a SentHost.
class MainWindow final : public WorkerHost {
  public:
    // The port list offers what discovery finds below "COM1".."COM4", read
    // when the window opens and again each time the list drops down.
    MainWindow(std::shared_ptr<SerialDriver> driver, UpgradeRoutines routines,
               PortDiscovery discovery);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Shows the window and returns when it has ended.
    void run();

    int selectedPortPosition() override;
    int selectedLanguagePosition() override;
    std::string selectedPortName() override;
    std::string firmwarePath() override;
    void setProgressRange32(ProgressBarId bar, std::uint32_t upper) override;
    void setProgressRange100(ProgressBarId bar) override;
    void setProgressPosition(ProgressBarId bar, std::uint32_t position) override;
    void setStatusText(StatusLineId line, const std::string& text) override;
    void showMessage(const std::string& text, const std::string& caption) override;

  private:
    static INT_PTR CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR handle(UINT message, WPARAM wParam, LPARAM lParam);
    void initialise();
    void fillLists();
    void addPortEntries();
    void refreshPortList();
    void addAboutEntry();
    bool onCommand(int id);
    bool paintMinimised();

    void browse();
    void startUpgrade(const WorkerRoutine& routine);
    void close();

    int selectedPosition(int listId) const;
    std::wstring controlText(int id) const;

    HWND window_ = nullptr;
    HICON largeIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
    std::wstring firmwarePath_;
    AddedPorts addedPorts_;
    UpgradeRoutines routines_;
    WorkerThreads threads_;
};

}  // namespace otdr
