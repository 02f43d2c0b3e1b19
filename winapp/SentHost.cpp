#include "SentHost.h"

#include "Utf16.h"

namespace otdr {

void SentHost::forward(const WorkerCall& call) {
    ::SendMessageW(window_, kWorkerCallMessage, 0, reinterpret_cast<LPARAM>(&call));
}

// The box runs in the worker's thread, owned by the window, so the window's
// thread goes on serving the other run's calls while it is open.
void SentHost::showMessage(const std::string& text, const std::string& caption) {
    ::MessageBoxW(::IsWindow(window_) ? window_ : nullptr, utf16(text).c_str(),
                  utf16(caption).c_str(), MB_OK);
}

}  // namespace otdr
