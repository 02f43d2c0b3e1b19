/*
 * Builds the line that ends an interrupted trace: elapsed milliseconds right-aligned in ten
 * columns, then a fixed closing text. Both are copied into the caller's fixed array, and the
 * length is returned with no terminating null.
 */
#include "TraceClosing.h"

namespace otdr {
namespace {

constexpr char kClosing[] =
    " interrupted by the user: the run ends here, the port is closed with its input discarded, "
    "exit code 1\n";

// "%10.3f" of a millisecond count given in microseconds, without printf.
std::size_t formatMs(std::int64_t micros, char* out) {
    if (micros < 0) micros = 0;
    char digits[24];
    std::size_t n = 0;
    for (int i = 0; i < 3; ++i, micros /= 10) digits[n++] = static_cast<char>('0' + micros % 10);
    digits[n++] = '.';
    do {
        digits[n++] = static_cast<char>('0' + micros % 10);
        micros /= 10;
    } while (micros > 0);
    std::size_t length = 0;
    // Short numbers are padded to ten columns: 1234567 microseconds give 8 characters, so two
    // spaces lead "  1234.567".
    for (std::size_t pad = n; pad < 10; ++pad) out[length++] = ' ';
    while (n > 0) out[length++] = digits[--n];
    return length;
}

}  // namespace

std::size_t traceClosingLine(std::int64_t micros, char (&out)[kTraceClosingBytes]) noexcept {
    static_assert(sizeof kClosing + 32 <= kTraceClosingBytes);
    std::size_t length = formatMs(micros, out);
    for (const char c : kClosing) {
        if (c != '\0') out[length++] = c;
    }
    return length;
}

}  // namespace otdr
