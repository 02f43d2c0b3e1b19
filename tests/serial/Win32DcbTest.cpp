/*
 * Checks the two helpers that turn a Windows DCB into the tool's line settings. A DCB filled as a
 * terminal program would leave a port is passed through dcbWithLineSettings with kLink. The tests
 * expect baud and framing to be replaced, every handshake cleared and RTS and DTR held on, with
 * all other fields kept as read. dcbHasFlowControl must report each handshake on its own, and must
 * report none once the settings are applied.
 */
#include <gtest/gtest.h>

#include "Win32Dcb.h"

namespace otdr {
namespace {

// A port as a terminal program leaves it: every handshake on, and its own
// XON/XOFF characters and limits, error character and end-of-file character.
DCB portLeftWithFlowControl() {
    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    dcb.BaudRate = 9600;
    dcb.fBinary = TRUE;
    dcb.fOutxCtsFlow = TRUE;
    dcb.fOutxDsrFlow = TRUE;
    dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
    dcb.fDsrSensitivity = TRUE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fOutX = TRUE;
    dcb.fInX = TRUE;
    dcb.fErrorChar = TRUE;
    dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    dcb.XonLim = 2048;
    dcb.XoffLim = 512;
    dcb.ByteSize = 7;
    dcb.Parity = EVENPARITY;
    dcb.StopBits = TWOSTOPBITS;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    dcb.ErrorChar = '?';
    dcb.EofChar = 0x1A;
    dcb.EvtChar = '\n';
    return dcb;
}

// 115200 baud, 8 data bits, no parity, one stop bit; each test expects the final false to leave no
// handshake in the applied DCB.
const LineSettings kLink{115200, 8, Parity::None, StopBits::One, false};

TEST(Win32Dcb, FlowControlOffClearsEveryHandshakeAndHoldsRtsAndDtrUp) {
    const DCB read = portLeftWithFlowControl();
    // Precondition: the starting DCB must count as flow-controlled, or the later false would prove
    // nothing.
    EXPECT_TRUE(dcbHasFlowControl(read));
    const DCB applied = dcbWithLineSettings(read, kLink);

    EXPECT_EQ(applied.BaudRate, 115200u);
    EXPECT_EQ(applied.ByteSize, 8);
    EXPECT_EQ(applied.Parity, NOPARITY);
    EXPECT_EQ(applied.StopBits, ONESTOPBIT);
    EXPECT_FALSE(applied.fOutxCtsFlow);
    EXPECT_FALSE(applied.fOutxDsrFlow);
    EXPECT_FALSE(applied.fDsrSensitivity);
    EXPECT_FALSE(applied.fOutX);
    EXPECT_FALSE(applied.fInX);
    // RTS and DTR become ENABLE rather than DISABLE, so both lines stay asserted; the second test
    // shows ENABLE alone is not flow control.
    EXPECT_EQ(applied.fRtsControl, static_cast<DWORD>(RTS_CONTROL_ENABLE));
    EXPECT_EQ(applied.fDtrControl, static_cast<DWORD>(DTR_CONTROL_ENABLE));
    EXPECT_FALSE(dcbHasFlowControl(applied));

    // Nothing else is the tool's business.
    EXPECT_EQ(applied.DCBlength, read.DCBlength);
    EXPECT_EQ(applied.fBinary, read.fBinary);
    // The XON/XOFF limits, characters and continue flag are kept even though XON/XOFF is switched
    // off; without fOutX or fInX they have no effect.
    EXPECT_EQ(applied.fTXContinueOnXoff, read.fTXContinueOnXoff);
    EXPECT_EQ(applied.fErrorChar, read.fErrorChar);
    EXPECT_EQ(applied.XonLim, read.XonLim);
    EXPECT_EQ(applied.XoffLim, read.XoffLim);
    EXPECT_EQ(applied.XonChar, read.XonChar);
    EXPECT_EQ(applied.XoffChar, read.XoffChar);
    EXPECT_EQ(applied.ErrorChar, read.ErrorChar);
    EXPECT_EQ(applied.EofChar, read.EofChar);
    EXPECT_EQ(applied.EvtChar, read.EvtChar);
}

// Each case turns on a single handshake, so a helper that checks or clears only some fields fails
// on the missing one.
TEST(Win32Dcb, EachHandshakeAloneCountsAsFlowControl) {
    struct Case {
        const char* name;
        void (*set)(DCB&);
    };
    const Case cases[] = {
        {"CTS", [](DCB& d) { d.fOutxCtsFlow = TRUE; }},
        {"DSR", [](DCB& d) { d.fOutxDsrFlow = TRUE; }},
        {"DSR sensitivity", [](DCB& d) { d.fDsrSensitivity = TRUE; }},
        {"XON/XOFF out", [](DCB& d) { d.fOutX = TRUE; }},
        {"XON/XOFF in", [](DCB& d) { d.fInX = TRUE; }},
        {"RTS handshake", [](DCB& d) { d.fRtsControl = RTS_CONTROL_HANDSHAKE; }},
        {"RTS toggle", [](DCB& d) { d.fRtsControl = RTS_CONTROL_TOGGLE; }},
        {"DTR handshake", [](DCB& d) { d.fDtrControl = DTR_CONTROL_HANDSHAKE; }},
    };
    // The baseline with every handshake off; it must itself read as no flow control, or each case
    // below would pass trivially.
    DCB quiet{};
    quiet.fRtsControl = RTS_CONTROL_ENABLE;
    quiet.fDtrControl = DTR_CONTROL_ENABLE;
    EXPECT_FALSE(dcbHasFlowControl(quiet));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per case, so one case's handshake cannot leak into the next.
        DCB dcb = quiet;
        c.set(dcb);
        EXPECT_TRUE(dcbHasFlowControl(dcb));
        EXPECT_FALSE(dcbHasFlowControl(dcbWithLineSettings(dcb, kLink)));
    }
}

}  // namespace
}  // namespace otdr
