#pragma once

#include <windows.h>

#include "ForwardingHost.h"

namespace otdr {

// The message that carries a worker's call to the window's thread; its
// LPARAM points to a WorkerCall.
inline constexpr UINT kWorkerCallMessage = WM_APP + 1;
using WorkerCall = ForwardingHost::Call;

// What a worker thread holds of the window: each call is sent to the window
// and returns once the window's thread has carried it out, also while that
// thread runs a nested modal loop; a message box is shown by the worker's
// thread itself, owned by the window, and returns when dismissed. A window
// that is gone answers nothing: no selection and an empty path.
class SentHost final : public ForwardingHost {
  public:
    explicit SentHost(HWND window) : window_(window) {}

    void showMessage(const std::string& text, const std::string& caption) override;

  private:
    void forward(const WorkerCall& call) override;

    HWND window_;
};

}  // namespace otdr
