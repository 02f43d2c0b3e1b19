/*
 * Opens and configures the serial port chosen in the window for one upgrade run, then passes reads
 * and writes through to the driver's device. open first closes any earlier device. It then looks
 * up the port, opens it, and sets the line format, queue sizes and time-outs in that order. Any
 * step that fails closes the device and shows its message through fail. While no device is open,
 * the other calls do nothing or report failure.
 */
#include "PortConnection.h"

#include <optional>
#include <string>

#include "PortNames.h"

namespace otdr {
namespace {

// Caption of every message this file shows.
constexpr const char* kCaption = "Com Initialization";
constexpr const char* kNoPortText =
    "No COM port selected! Choose COM1, COM2, COM3 or COM4 in the port list.";
constexpr const char* kOpenErrorText = "Com Open Error";
constexpr const char* kLineSettingsText = "Com Communication Parameter Set Error";
constexpr const char* kQueueSizesText = "Tx and Rx Buffer Set Error";
constexpr const char* kPropertiesText = "Comm Properties Get Error";
constexpr const char* kTimeoutsText = "Total Time Out isn't Surported";

}  // namespace

PortConnection::PortConnection(WorkerHost& host, SerialDriver& driver)
    : host_(host), driver_(driver) {}

PortConnection::~PortConnection() { close(); }

// Closes before the message is shown, so the device is already released while the user reads it.
// It returns false in every case, so callers can return its result directly.
bool PortConnection::fail(const char* text) {
    close();
    host_.showMessage(text, kCaption);
    return false;
}

bool PortConnection::open(const PortProfile& profile) {
    close();

    const std::optional<std::string> path = devicePathForPortName(host_.selectedPortName());
    if (!path) return fail(kNoPortText);

    device_ = driver_.open(*path);
    if (!device_) {
        // Some profiles leave it to the caller to report an open failure; device_ is null, so the
        // port counts as closed either way.
        if (profile.reportsOpenFailure) return fail(kOpenErrorText);
        return false;
    }

    // A port whose settings cannot be read is not one we can configure.
    LineSettings line;
    if (!device_->getLineSettings(line)) return fail(kLineSettingsText);
    line.baudRate = kLineBaudRate;
    line.byteSize = kLineByteSize;
    line.parity = Parity::None;
    line.stopBits = StopBits::One;
    // The instrument's cable has three wires; flow control that another
    // program left on would hold back the first write for ever.
    line.flowControl = false;
    if (!device_->setLineSettings(line)) return fail(kLineSettingsText);

    if (!device_->setQueueSizes(kDriverQueueBytes, kDriverQueueBytes)) {
        return fail(kQueueSizesText);
    }

    DriverProperties properties{};
    if (!device_->getProperties(properties)) return fail(kPropertiesText);
    // A driver without total time-outs could not end reads and writes after the limits set below,
    // so it is refused.
    if ((properties.providerCapabilities & kCapabilityTotalTimeouts) == 0) {
        return fail(kTimeoutsText);
    }

    Timeouts timeouts;
    // No limit is set on the gap between bytes; the total read limit grows with the bytes asked
    // for, through the profile's multiplier.
    timeouts.readIntervalMs = 0;
    timeouts.readTotalMultiplierMs = profile.readTotalTimeoutMultiplierMs;
    timeouts.readTotalConstantMs = kReadTotalTimeoutConstantMs;
    timeouts.writeTotalMultiplierMs = kWriteTotalTimeoutMultiplierMs;
    timeouts.writeTotalConstantMs = kWriteTotalTimeoutConstantMs;
    if (!device_->setTimeouts(timeouts)) return fail(kTimeoutsText);

    return true;
}

bool PortConnection::write(const std::uint8_t* bytes, std::size_t count) {
    return device_ && device_->write(bytes, count);
}

bool PortConnection::read(std::uint8_t* buffer, std::size_t count, std::size_t& received) {
    // received is zeroed first, so callers see 0 when there is no device or the driver fails.
    received = 0;
    return device_ && device_->read(buffer, count, received);
}

bool PortConnection::drainOutput() { return device_ && device_->drainOutput(); }

void PortConnection::discardInput() {
    if (device_) device_->purgeInput();
}

std::size_t PortConnection::pendingInput() { return device_ ? device_->pendingInput() : 0; }

void PortConnection::close() { device_.reset(); }

}  // namespace otdr
