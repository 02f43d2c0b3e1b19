#pragma once

#include <functional>

namespace otdr {

// Runs body on a new thread that nobody joins. Returns false, and runs
// nothing, if no thread could be started.
bool startDetachedThread(std::function<void()> body);

}  // namespace otdr
