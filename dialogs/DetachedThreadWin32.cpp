#include "DetachedThread.h"

#include <windows.h>

#include <process.h>

#include <cstdint>
#include <memory>

namespace otdr {
namespace {

unsigned __stdcall runBody(void* argument) noexcept {
    const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(argument));
    (*body)();
    return 0;
}

}  // namespace

// Not std::thread: MinGW-w64's winpthreads (10.0) recycles a detached
// thread's record while a thread that is ending still uses it, so now and
// then a thread started beside one that ends never runs, or the process
// faults. A CRT thread whose handle is closed at once has no such record.
bool startDetachedThread(std::function<void()> body) {
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    const std::uintptr_t thread = _beginthreadex(nullptr, 0, runBody, owned.get(), 0, nullptr);
    if (thread == 0) return false;
    owned.release();
    CloseHandle(reinterpret_cast<HANDLE>(thread));
    return true;
}

}  // namespace otdr
