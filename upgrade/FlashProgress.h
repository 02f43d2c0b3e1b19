#pragma once

#include <cstdint>

#include "PortConnection.h"
#include "WorkerHost.h"

namespace otdr {

// A progress byte of this value means the instrument has finished.
inline constexpr std::uint8_t kFlashDone = 100;

enum class FlashOutcome { Done, ReadFailed, TimedOut, BadByte };

// Reads the instrument's flash-progress bytes one at a time and shows each
// on the bar until 100 arrives or something goes wrong. badByte receives a
// value above 100.
FlashOutcome followFlashProgress(PortConnection& port, WorkerHost& host, ProgressBarId bar,
                                 std::uint8_t& badByte);

}  // namespace otdr
