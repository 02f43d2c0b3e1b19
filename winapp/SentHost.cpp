#include "SentHost.h"

#include "Utf16.h"

namespace otdr {

void SentHost::send(const WorkerCall& call) {
    ::SendMessageW(window_, kWorkerCallMessage, 0, reinterpret_cast<LPARAM>(&call));
}

int SentHost::selectedPortPosition() {
    int position = -1;
    send([&](WorkerHost& host) { position = host.selectedPortPosition(); });
    return position;
}

int SentHost::selectedLanguagePosition() {
    int position = -1;
    send([&](WorkerHost& host) { position = host.selectedLanguagePosition(); });
    return position;
}

std::string SentHost::selectedPortName() {
    std::string name;
    send([&](WorkerHost& host) { name = host.selectedPortName(); });
    return name;
}

std::string SentHost::firmwarePath() {
    std::string path;
    send([&](WorkerHost& host) { path = host.firmwarePath(); });
    return path;
}

void SentHost::setProgressRange32(ProgressBarId bar, std::uint32_t upper) {
    send([&](WorkerHost& host) { host.setProgressRange32(bar, upper); });
}

void SentHost::setProgressRange100(ProgressBarId bar) {
    send([&](WorkerHost& host) { host.setProgressRange100(bar); });
}

void SentHost::setProgressPosition(ProgressBarId bar, std::uint32_t position) {
    send([&](WorkerHost& host) { host.setProgressPosition(bar, position); });
}

void SentHost::setStatusText(StatusLineId line, const std::string& text) {
    send([&](WorkerHost& host) { host.setStatusText(line, text); });
}

// The box runs in the worker's thread, owned by the window, so the window's
// thread goes on serving the other run's calls while it is open.
void SentHost::showMessage(const std::string& text, const std::string& caption) {
    ::MessageBoxW(::IsWindow(window_) ? window_ : nullptr, utf16(text).c_str(),
                  utf16(caption).c_str(), MB_OK);
}

}  // namespace otdr
