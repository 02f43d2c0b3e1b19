#pragma once

namespace otdr::testing {

// The platform steps of opening a port, each of which can be made to fail.
enum class FailStep {
    None,
    Open,
    GetLineSettings,
    SetLineSettings,
    QueueSizes,
    Properties,
    NoTotalTimeouts,
    Timeouts
};

}  // namespace otdr::testing
