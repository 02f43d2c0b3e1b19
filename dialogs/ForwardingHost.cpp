/*
 * Implements each WorkerHost call by wrapping it in a lambda and handing it to forward(), which
 * runs it against the window's own host. Readers capture a local by reference and fill it inside
 * the call. This works only because forward() returns once the call has run. The defaults, -1 and
 * an empty string, are what a caller gets when the call is not run.
 */
#include "ForwardingHost.h"

namespace otdr {

int ForwardingHost::selectedPortPosition() {
    // Stays -1, which means no selection, when forward() does not run the call.
    int position = -1;
    forward([&](WorkerHost& host) { position = host.selectedPortPosition(); });
    return position;
}

int ForwardingHost::selectedLanguagePosition() {
    int position = -1;
    forward([&](WorkerHost& host) { position = host.selectedLanguagePosition(); });
    return position;
}

std::string ForwardingHost::selectedPortName() {
    std::string name;
    // The name is copied into the worker's own string inside the call, so the worker owns the
    // answer after forward() returns.
    forward([&](WorkerHost& host) { name = host.selectedPortName(); });
    return name;
}

std::string ForwardingHost::firmwarePath() {
    std::string path;
    forward([&](WorkerHost& host) { path = host.firmwarePath(); });
    return path;
}

void ForwardingHost::setProgressRange32(ProgressBarId bar, std::uint32_t upper) {
    forward([&](WorkerHost& host) { host.setProgressRange32(bar, upper); });
}

void ForwardingHost::setProgressRange100(ProgressBarId bar) {
    forward([&](WorkerHost& host) { host.setProgressRange100(bar); });
}

void ForwardingHost::setProgressPosition(ProgressBarId bar, std::uint32_t position) {
    forward([&](WorkerHost& host) { host.setProgressPosition(bar, position); });
}

void ForwardingHost::setStatusText(StatusLineId line, const std::string& text) {
    // The lambda refers to the caller's text, which lasts long enough because forward() returns
    // only after running the call.
    forward([&](WorkerHost& host) { host.setStatusText(line, text); });
}

void ForwardingHost::showMessage(const std::string& text, const std::string& caption) {
    forward([&](WorkerHost& host) { host.showMessage(text, caption); });
}

}  // namespace otdr
