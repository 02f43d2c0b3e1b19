#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace otdr {

// The seam between the port-opening algorithm and an operating system's
// serial API. Each operation mirrors one platform call so that a test can
// make any single step fail. A POSIX driver and a Win32 one stand behind
// it; PlatformSerialDriver picks the one this program was built for.

enum class Parity : std::uint8_t { None, Odd, Even, Mark, Space };
enum class StopBits : std::uint8_t { One, OneAndHalf, Two };

// The line settings the opening algorithm changes. Everything else the
// driver read from the port stays as it was.
struct LineSettings {
    std::uint32_t baudRate = 0;
    std::uint8_t byteSize = 0;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
    // Any form of flow control: RTS/CTS, DTR/DSR or XON/XOFF. Read: whether
    // the port has one on. Applied off: every form goes and RTS and DTR are
    // held up; on: the port keeps what it had.
    bool flowControl = false;
};

struct DriverProperties {
    std::uint32_t providerCapabilities = 0;
};

// Provider capability bit: the driver bounds reads by a total time-out.
inline constexpr std::uint32_t kCapabilityTotalTimeouts = 0x0040;

struct Timeouts {
    std::uint32_t readIntervalMs = 0;
    std::uint32_t readTotalMultiplierMs = 0;
    std::uint32_t readTotalConstantMs = 0;
    std::uint32_t writeTotalMultiplierMs = 0;
    std::uint32_t writeTotalConstantMs = 0;
};

// One open device. Destroying it closes it.
class SerialDevice {
  public:
    virtual ~SerialDevice() = default;

    virtual bool getLineSettings(LineSettings& settings) = 0;
    virtual bool setLineSettings(const LineSettings& settings) = 0;
    virtual bool setQueueSizes(std::uint32_t inputBytes, std::uint32_t outputBytes) = 0;
    virtual bool getProperties(DriverProperties& properties) = 0;
    virtual bool setTimeouts(const Timeouts& timeouts) = 0;

    // Returns false only on failure. A read that runs out of time succeeds
    // with fewer bytes than asked for.
    virtual bool read(std::uint8_t* buffer, std::size_t count, std::size_t& received) = 0;
    // A successful write has handed every byte to the driver. A line that
    // stops taking bytes fails the write once the write time-outs have run
    // out past what the driver still had queued.
    virtual bool write(const std::uint8_t* bytes, std::size_t count) = 0;
    // Waits until the driver has sent every byte written so far, or fails
    // once the bytes it had queued have had their time at the line rate
    // plus the write time-outs' constant.
    virtual bool drainOutput() = 0;
    // Throws away pending input only.
    virtual void purgeInput() = 0;
    // How many received bytes wait to be read, for telling what a purge
    // threw away; 0 when the driver cannot tell. Changes nothing.
    virtual std::size_t pendingInput() { return 0; }
};

// Why a device could not be opened, as far as the platform tells.
enum class OpenFailure : std::uint8_t {
    None,
    Missing,
    PermissionDenied,
    Busy,
    // The system keeps the port's name but has no UART behind it.
    NoUart,
    NotASerialPort,
    Other
};

class SerialDriver {
  public:
    virtual ~SerialDriver() = default;

    // Opens an existing device for exclusive read and write, with no input
    // pending from before; null on failure.
    virtual std::unique_ptr<SerialDevice> open(const std::string& devicePath) = 0;

    // Why the last open() failed; None after a successful one.
    virtual OpenFailure lastOpenFailure() const { return OpenFailure::None; }
};

}  // namespace otdr
