/*
 * Follows the instrument's flash progress byte by byte, moving the bar to each value until 100
 * arrives.
 */
#include "FlashProgress.h"

namespace otdr {

FlashOutcome followFlashProgress(PortConnection& port, WorkerHost& host, ProgressBarId bar,
                                 std::uint8_t& badByte) {
    for (;;) {
        std::uint8_t value = 0;
        std::size_t received = 0;
        if (!port.read(&value, 1, received)) return FlashOutcome::ReadFailed;
        // A read that succeeds with no byte means the port's read time-out ran out.
        if (received != 1) return FlashOutcome::TimedOut;
        if (value > kFlashDone) {
            badByte = value;
            return FlashOutcome::BadByte;
        }
        host.setProgressPosition(bar, value);
        if (value == kFlashDone) return FlashOutcome::Done;
    }
}

}  // namespace otdr
