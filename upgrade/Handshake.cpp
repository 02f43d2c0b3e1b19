/*
 * Sends the opening of an upgrade: the password, then the size with its most significant byte
 * first.
 */
#include "Handshake.h"

namespace otdr {

HandshakeSend sendPasswordAndSize(PortConnection& port,
                                  std::span<const std::uint8_t, kPasswordBytes> password,
                                  std::uint32_t size) {
    if (!port.write(password.data(), password.size())) return HandshakeSend::PasswordFailed;
    // Shifts of 24, 16, 8 and 0 send 0x01020304 as 01, 02, 03, 04.
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (!port.writeByte(static_cast<std::uint8_t>(size >> shift))) {
            return HandshakeSend::SizeFailed;
        }
    }
    return HandshakeSend::Ok;
}

}  // namespace otdr
