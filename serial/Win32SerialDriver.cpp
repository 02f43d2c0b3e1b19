#include "Win32SerialDriver.h"

#include <windows.h>

#include <chrono>
#include <limits>
#include <optional>

#include "OutputDrain.h"
#include "Win32Dcb.h"

namespace otdr {
namespace {

// The seam's enums follow the order of the Win32 constants.
static_assert(NOPARITY == static_cast<int>(Parity::None) &&
              ODDPARITY == static_cast<int>(Parity::Odd) &&
              EVENPARITY == static_cast<int>(Parity::Even) &&
              MARKPARITY == static_cast<int>(Parity::Mark) &&
              SPACEPARITY == static_cast<int>(Parity::Space));
static_assert(ONESTOPBIT == static_cast<int>(StopBits::One) &&
              ONE5STOPBITS == static_cast<int>(StopBits::OneAndHalf) &&
              TWOSTOPBITS == static_cast<int>(StopBits::Two));
static_assert(PCF_TOTALTIMEOUTS == kCapabilityTotalTimeouts);

class Win32SerialDevice final : public SerialDevice {
  public:
    Win32SerialDevice(HANDLE handle, OpenPortWatch* watch) : handle_(handle), watch_(watch) {
        if (watch_) watch_->opened(reinterpret_cast<std::intptr_t>(handle_));
    }
    // What a run left unsent is not for the instrument any more.
    ~Win32SerialDevice() override {
        if (watch_) watch_->closing(reinterpret_cast<std::intptr_t>(handle_));
        ::PurgeComm(handle_, PURGE_TXCLEAR);
        ::CloseHandle(handle_);
    }
    Win32SerialDevice(const Win32SerialDevice&) = delete;
    Win32SerialDevice& operator=(const Win32SerialDevice&) = delete;

    bool getLineSettings(LineSettings& settings) override {
        DCB dcb{};
        dcb.DCBlength = sizeof(dcb);
        if (!::GetCommState(handle_, &dcb)) return false;
        dcb_ = dcb;
        haveDcb_ = true;
        settings.baudRate = dcb.BaudRate;
        settings.byteSize = dcb.ByteSize;
        settings.parity = static_cast<Parity>(dcb.Parity);
        settings.stopBits = static_cast<StopBits>(dcb.StopBits);
        settings.flowControl = dcbHasFlowControl(dcb);
        return true;
    }

    bool setLineSettings(const LineSettings& settings) override {
        if (!haveDcb_) {
            LineSettings ignored;
            if (!getLineSettings(ignored)) return false;
        }
        DCB dcb = dcbWithLineSettings(dcb_, settings);
        if (!::SetCommState(handle_, &dcb)) return false;
        dcb_ = dcb;
        return true;
    }

    bool setQueueSizes(std::uint32_t inputBytes, std::uint32_t outputBytes) override {
        return ::SetupComm(handle_, inputBytes, outputBytes) != 0;
    }

    bool getProperties(DriverProperties& properties) override {
        COMMPROP record{};
        if (!::GetCommProperties(handle_, &record)) return false;
        properties.providerCapabilities = record.dwProvCapabilities;
        return true;
    }

    bool setTimeouts(const Timeouts& timeouts) override {
        COMMTIMEOUTS record{};
        record.ReadIntervalTimeout = timeouts.readIntervalMs;
        record.ReadTotalTimeoutMultiplier = timeouts.readTotalMultiplierMs;
        record.ReadTotalTimeoutConstant = timeouts.readTotalConstantMs;
        record.WriteTotalTimeoutMultiplier = timeouts.writeTotalMultiplierMs;
        record.WriteTotalTimeoutConstant = timeouts.writeTotalConstantMs;
        if (!::SetCommTimeouts(handle_, &record)) return false;
        timeouts_ = timeouts;
        return true;
    }

    // The driver ends the read when the count has arrived or its total
    // time-out has run out; running out is a success with fewer bytes.
    bool read(std::uint8_t* buffer, std::size_t count, std::size_t& received) override {
        received = 0;
        if (count > std::numeric_limits<DWORD>::max()) return false;
        DWORD got = 0;
        if (!::ReadFile(handle_, buffer, static_cast<DWORD>(count), &got, nullptr)) return false;
        received = got;
        return true;
    }

    // A synchronous write returns once all is handed to the driver, or with
    // fewer bytes sent when the write time-outs run out on a stalled line.
    bool write(const std::uint8_t* bytes, std::size_t count) override {
        if (count > std::numeric_limits<DWORD>::max()) return false;
        DWORD sent = 0;
        if (!::WriteFile(handle_, bytes, static_cast<DWORD>(count), &sent, nullptr)) return false;
        return sent == count;
    }

    // The driver's own queue is watched against a deadline, as a flush alone
    // could wait for ever on an adapter that has stopped sending; the flush
    // then waits for what the queue count leaves out. (Wine flushes with
    // tcdrain(), which returns at once on a pseudo-terminal.)
    bool drainOutput() override {
        std::optional<std::chrono::steady_clock::duration> margin;
        if (timeouts_.writeTotalMultiplierMs != 0 || timeouts_.writeTotalConstantMs != 0) {
            margin = std::chrono::milliseconds(timeouts_.writeTotalConstantMs);
        }
        const auto queued = [this](std::size_t& bytes) {
            COMSTAT status{};
            if (!commStatus(status)) return false;
            bytes = status.cbOutQue;
            return true;
        };
        return waitUntilSent(queued, dcb_.BaudRate, margin) && ::FlushFileBuffers(handle_) != 0;
    }

    void purgeInput() override { ::PurgeComm(handle_, PURGE_RXCLEAR); }

    std::size_t pendingInput() override {
        COMSTAT status{};
        return commStatus(status) ? status.cbInQue : 0;
    }

  private:
    bool commStatus(COMSTAT& status) {
        DWORD errors = 0;
        return ::ClearCommError(handle_, &errors, &status) != 0;
    }

    HANDLE handle_;
    OpenPortWatch* watch_;
    DCB dcb_{};
    bool haveDcb_ = false;
    Timeouts timeouts_{};
};

bool isFolder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

OpenFailure failureFor(DWORD error, const std::string& devicePath) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return OpenFailure::Missing;
        // Windows answers an open of a COM port that another program holds
        // with "access denied", and an open of a folder too.
        case ERROR_ACCESS_DENIED:
            return isFolder(devicePath) ? OpenFailure::NotASerialPort : OpenFailure::Busy;
        case ERROR_SHARING_VIOLATION:
            return OpenFailure::Busy;
        default:
            return OpenFailure::Other;
    }
}

}  // namespace

std::unique_ptr<SerialDevice> Win32SerialDriver::open(const std::string& devicePath) {
    const HANDLE handle = ::CreateFileA(devicePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        lastFailure_ = failureFor(::GetLastError(), devicePath);
        return nullptr;
    }
    lastFailure_ = OpenFailure::None;
    // What the instrument sent after an interrupted run may still wait in
    // an adapter's queue; it must not be taken for this run's answer.
    ::PurgeComm(handle, PURGE_RXCLEAR);
    return std::make_unique<Win32SerialDevice>(handle, watch_);
}

}  // namespace otdr
