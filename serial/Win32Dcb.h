#pragma once

#include <windows.h>

#include "SerialDriver.h"

namespace otdr {

// Whether a port's device-control record has any flow control on.
bool dcbHasFlowControl(const DCB& dcb);

// The record to apply: the port's own, with the line settings put in. With
// flow control off, no handshake or XON/XOFF is left and RTS and DTR are
// held up, as a three-wire cable needs; every other field stays as read.
DCB dcbWithLineSettings(const DCB& portRecord, const LineSettings& line);

}  // namespace otdr
