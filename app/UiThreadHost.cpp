#include "UiThreadHost.h"

#include <QCoreApplication>
#include <QThread>

namespace otdr {

void UiThreadHost::onWindowThread(const std::function<void(WorkerHost&)>& call) {
    auto apply = [&] {
        if (window_) call(windowHost_);
    };
    // The application object outlives the window, so the call is delivered
    // (and the worker released) even when the window has gone meanwhile.
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    if (QThread::currentThread() == application->thread()) {
        apply();
        return;
    }
    QMetaObject::invokeMethod(application, apply, Qt::BlockingQueuedConnection);
}

int UiThreadHost::selectedPortPosition() {
    int position = -1;
    onWindowThread([&](WorkerHost& host) { position = host.selectedPortPosition(); });
    return position;
}

int UiThreadHost::selectedLanguagePosition() {
    int position = -1;
    onWindowThread([&](WorkerHost& host) { position = host.selectedLanguagePosition(); });
    return position;
}

std::string UiThreadHost::selectedPortName() {
    std::string name;
    onWindowThread([&](WorkerHost& host) { name = host.selectedPortName(); });
    return name;
}

std::string UiThreadHost::firmwarePath() {
    std::string path;
    onWindowThread([&](WorkerHost& host) { path = host.firmwarePath(); });
    return path;
}

void UiThreadHost::setProgressRange32(ProgressBarId bar, std::uint32_t upper) {
    onWindowThread([&](WorkerHost& host) { host.setProgressRange32(bar, upper); });
}

void UiThreadHost::setProgressRange100(ProgressBarId bar) {
    onWindowThread([&](WorkerHost& host) { host.setProgressRange100(bar); });
}

void UiThreadHost::setProgressPosition(ProgressBarId bar, std::uint32_t position) {
    onWindowThread([&](WorkerHost& host) { host.setProgressPosition(bar, position); });
}

void UiThreadHost::setStatusText(StatusLineId line, const std::string& text) {
    onWindowThread([&](WorkerHost& host) { host.setStatusText(line, text); });
}

void UiThreadHost::showMessage(const std::string& text, const std::string& caption) {
    onWindowThread([&](WorkerHost& host) { host.showMessage(text, caption); });
}

}  // namespace otdr
