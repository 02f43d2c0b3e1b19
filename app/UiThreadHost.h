#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "WorkerHost.h"

namespace otdr {

// What a worker thread holds of the window: each call is carried out by the
// window's thread, in order, while the worker waits; it also gets through
// while a nested modal loop runs there. Once the window is gone every call
// does nothing and the readers answer "no selection" and an empty path.
class UiThreadHost final : public WorkerHost {
  public:
    // window is the QObject side of windowHost; create on the window's thread.
    UiThreadHost(QObject& window, WorkerHost& windowHost)
        : window_(&window), windowHost_(windowHost) {}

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
    void onWindowThread(const std::function<void(WorkerHost&)>& call);

    // Only read on the window's thread.
    QPointer<QObject> window_;
    WorkerHost& windowHost_;
};

}  // namespace otdr
