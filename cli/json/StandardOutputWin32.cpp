#include <windows.h>

#include "StandardOutput.h"

namespace otdr {

// Past the C run-time, which would turn \n into CR LF.
void writeStandardOutput(const char* text, std::size_t length) noexcept {
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    while (length > 0) {
        DWORD written = 0;
        if (!::WriteFile(out, text, static_cast<DWORD>(length), &written, nullptr) ||
            written == 0) {
            return;
        }
        text += written;
        length -= written;
    }
}

}  // namespace otdr
