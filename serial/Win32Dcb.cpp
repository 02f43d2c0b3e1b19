/*
 * Maps the seam's line settings onto a Win32 device-control record and tells whether a record has
 * any handshake or XON/XOFF on.
 */
#include "Win32Dcb.h"

namespace otdr {

bool dcbHasFlowControl(const DCB& dcb) {
    // RTS or DTR merely enabled is not flow control; only the handshake modes and RTS toggle
    // count.
    return dcb.fOutxCtsFlow || dcb.fOutxDsrFlow || dcb.fDsrSensitivity || dcb.fOutX ||
           dcb.fInX || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE ||
           dcb.fRtsControl == RTS_CONTROL_TOGGLE || dcb.fDtrControl == DTR_CONTROL_HANDSHAKE;
}

DCB dcbWithLineSettings(const DCB& portRecord, const LineSettings& line) {
    DCB dcb = portRecord;
    dcb.BaudRate = line.baudRate;
    dcb.ByteSize = line.byteSize;
    // These casts rely on the enums following the Win32 constants, which Win32SerialDriver.cpp
    // checks by static_assert.
    dcb.Parity = static_cast<BYTE>(line.parity);
    dcb.StopBits = static_cast<BYTE>(line.stopBits);
    if (!line.flowControl) {
        dcb.fOutxCtsFlow = FALSE;
        dcb.fOutxDsrFlow = FALSE;
        dcb.fDsrSensitivity = FALSE;
        dcb.fOutX = FALSE;
        dcb.fInX = FALSE;
        dcb.fRtsControl = RTS_CONTROL_ENABLE;
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
    }
    return dcb;
}

}  // namespace otdr
