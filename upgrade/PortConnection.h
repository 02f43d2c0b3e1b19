#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "PortProfile.h"
#include "SerialDriver.h"
#include "WorkerHost.h"

namespace otdr {

// The open port of one upgrade run. Closing happens at the latest when the
// connection is destroyed, so no path out of a worker leaves the port open.
class PortConnection {
  public:
    PortConnection(WorkerHost& host, SerialDriver& driver);
    ~PortConnection();
    PortConnection(const PortConnection&) = delete;
    PortConnection& operator=(const PortConnection&) = delete;

    // Opens the port selected in the host and configures it for the link.
    // Every failure has already been told to the user (except a device that
    // cannot be opened in a profile that leaves that to the caller) and has
    // left the port closed.
    bool open(const PortProfile& profile);

    bool write(const std::uint8_t* bytes, std::size_t count);
    bool writeByte(std::uint8_t byte) { return write(&byte, 1); }
    // Returns once every byte written has left, false when the line stalls.
    bool drainOutput();
    bool read(std::uint8_t* buffer, std::size_t count, std::size_t& received);
    void discardInput();
    // Bytes received and not yet read; 0 when the driver cannot tell.
    std::size_t pendingInput();
    void close();

    bool isOpen() const { return device_ != nullptr; }

  private:
    bool fail(const char* text);

    WorkerHost& host_;
    SerialDriver& driver_;
    std::unique_ptr<SerialDevice> device_;
};

}  // namespace otdr
