/*
 * Runs one firmware upgrade. FirmwareRun loads the chosen image unless one was handed in, then
 * opens the port with the firmware profile. It sends the password and the size, checks the size
 * the instrument echoes back, and streams every byte while moving the bar. It then frees the image
 * and follows the instrument's flash progress on a 0..100 bar. Each failure after the port opens
 * goes through fail(), which closes the port, frees the image and shows one message.
 * loadChosenFirmware and readFirmwareBytes share readBytes, which refuses an empty file.
 */
#include "FirmwareWorker.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "FirmwareFile.h"
#include "FlashProgress.h"
#include "Handshake.h"
#include "PortConnection.h"
#include "PortProfile.h"
#include "StreamByte.h"
#include "TransferTexts.h"

namespace otdr {
namespace {

// The instrument's firmware password, sent without terminator.
constexpr std::array<std::uint8_t, kPasswordBytes> kFirmwarePassword = {'m', 'i', 'v', 'o',
                                                                        'k', 'a', 'r', 't'};
// The size echo is four bytes, read back through bigEndian32.
constexpr std::size_t kSizeEchoBytes = 4;
// The bar moves once per this many bytes streamed.
constexpr std::uint32_t kBarStepBytes = 1000;

constexpr const char* kNoFileText = "Please Select a bin file!";
constexpr const char* kNoFileCaption = "Warning";
constexpr const char* kFileReadText = "File read error!";
constexpr const char* kFileTooLargeText =
    "File too large! A firmware file must be smaller than 2 GiB (2147483648 bytes).";
constexpr const char* kErrorCaption = "Error";
constexpr const char* kPortInitText = "Com Port Init Error!";
// Its count is filled in by texts::withNumber with the image size.
constexpr const char* kFlashOkStatus = "Program Flash Ok!      File Size: %d bytes";

constexpr ProgressBarId kBar = ProgressBarId::Firmware;
constexpr StatusLineId kStatus = StatusLineId::Firmware;

// The state of one run, so that each failure row reads as one call.
class FirmwareRun {
  public:
    FirmwareRun(WorkerHost& host, SerialDriver& driver, FirmwareBytes loaded)
        : host_(host), port_(host, driver), image_(std::move(loaded)) {}

    void execute();

  private:
    // Purge::Yes discards unread input before closing, and Status::Clear empties the firmware
    // status line.
    enum class Purge { No, Yes };
    enum class Status { Keep, Clear };

    // Input is discarded before close(), while the port is still open.
    void fail(Purge purge, Status status, const char* text, const char* caption) {
        if (purge == Purge::Yes) port_.discardInput();
        port_.close();
        freeImage();
        if (status == Status::Clear) host_.setStatusText(kStatus, "");
        host_.showMessage(text, caption);
    }

    // Bytes shared with other runs go when the last of them lets go.
    void freeImage() { image_.reset(); }

    bool loadImage();
    bool handshake();
    bool stream();
    void flash();

    WorkerHost& host_;
    PortConnection port_;
    FirmwareBytes image_;
    // Images that come through readBytes are at most kMaxFirmwareBytes, which fits in an int.
    int size_ = 0;
};

bool FirmwareRun::loadImage() {
    // A handed-in image skips reading the file. loadChosenFirmware has already shown its own
    // message when it fails, so this returns false without another one.
    if (!image_) image_ = loadChosenFirmware(host_);
    if (!image_) return false;
    size_ = static_cast<int>(image_->size());
    return true;
}

bool FirmwareRun::handshake() {
    const auto size = static_cast<std::uint32_t>(size_);
    switch (sendPasswordAndSize(port_, kFirmwarePassword, size)) {
        case HandshakeSend::Ok:
            break;
        case HandshakeSend::PasswordFailed:
            // A failed write leaves nothing to read back, so the port is closed without a purge.
            fail(Purge::No, Status::Clear, texts::kPasswordWrite, texts::kWriteCaption);
            return false;
        case HandshakeSend::SizeFailed:
            fail(Purge::No, Status::Clear, texts::kSizeWrite, texts::kWriteCaption);
            return false;
    }
    std::uint8_t echo[kSizeEchoBytes] = {};
    std::size_t received = 0;
    const bool readOk = port_.read(echo, sizeof echo, received);
    const std::uint32_t echoed = bigEndian32(echo);
    // A short read, the all-ones value or any count other than the size sent all fail, and the
    // purge drops whatever the instrument sent besides.
    if (!readOk || received != sizeof echo || echoed == 0xFFFFFFFFu || echoed != size) {
        fail(Purge::Yes, Status::Clear, texts::kSizeRead, texts::kSizeReadCaption);
        return false;
    }
    return true;
}

bool FirmwareRun::stream() {
    // The range is the byte count, so a position of i means i bytes sent.
    host_.setProgressRange32(kBar, static_cast<std::uint32_t>(size_));
    host_.setProgressPosition(kBar, 0);
    for (std::uint32_t i = 0; i < image_->size(); ++i) {
        if (!writeStreamByte(port_, *image_, i)) {
            fail(Purge::No, Status::Keep, texts::kStreamWrite, texts::kStreamWriteCaption);
            return false;
        }
        // Example: a 2500-byte image sets positions 0, 1000 and 2000. flash() then switches the
        // bar to 0..100.
        if (i % kBarStepBytes == 0) host_.setProgressPosition(kBar, i);
    }
    return true;
}

void FirmwareRun::flash() {
    // No more bytes are sent after streaming, so the image can go before the wait on the
    // instrument.
    freeImage();
    host_.setProgressRange100(kBar);
    host_.setProgressPosition(kBar, 0);
    host_.setStatusText(kStatus, texts::withNumber(texts::kFlashStatus, size_));

    std::uint8_t badByte = 0;
    switch (followFlashProgress(port_, host_, kBar, badByte)) {
        case FlashOutcome::Done:
            // On success the port is closed without a purge, and the status line reports the size.
            port_.close();
            host_.setStatusText(kStatus, texts::withNumber(kFlashOkStatus, size_));
            return;
        case FlashOutcome::ReadFailed:
            fail(Purge::Yes, Status::Keep, texts::kProgressReadFailed,
                 texts::kProgressReadFailedCaption);
            return;
        case FlashOutcome::TimedOut:
        case FlashOutcome::BadByte:
            // The instrument's firmware path has no error codes: a byte above
            // 100 is reported like silence.
            fail(Purge::Yes, Status::Keep, texts::kProgressTimeout, texts::kProgressTimeoutCaption);
            return;
    }
}

void FirmwareRun::execute() {
    // Clears the language bar and status line, so only this run's state shows.
    host_.setProgressPosition(kBar, 0);
    host_.setStatusText(StatusLineId::Language, "");
    host_.setProgressPosition(ProgressBarId::Language, 0);

    if (!loadImage()) return;
    // Nothing is open yet, so fail() is not used; image_ goes when the run object ends.
    if (!port_.open(kFirmwareProfile)) {
        host_.showMessage(kPortInitText, kErrorCaption);
        return;
    }
    host_.setStatusText(kStatus, texts::withNumber(texts::kTransferStatus, size_));
    // Streaming starts only after a good handshake, and each failing step has already reported
    // through fail().
    if (!handshake() || !stream()) return;
    flash();
}

}  // namespace

namespace {

FirmwareLoad readBytes(const std::string& path, FirmwareBytes& bytes) {
    std::vector<std::uint8_t> contents;
    const FirmwareLoad load = loadFirmwareFile(path, contents);
    if (load != FirmwareLoad::Ok) return load;
    // An instrument that erases before it writes would be left with nothing.
    if (contents.empty()) return FirmwareLoad::ReadFailed;
    // The bytes are held as a shared const vector, so several runs can hold the same image.
    bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(contents));
    return FirmwareLoad::Ok;
}

}  // namespace

FirmwareBytes loadChosenFirmware(WorkerHost& host) {
    const std::string path = host.firmwarePath();
    // With no path chosen, a warning is shown and no file is opened.
    if (path.empty()) {
        host.showMessage(kNoFileText, kNoFileCaption);
        return nullptr;
    }
    FirmwareBytes bytes;
    // TooLarge gets its own message. CannotOpen and ReadFailed, which includes an empty file,
    // share the read-error message.
    switch (readBytes(path, bytes)) {
        case FirmwareLoad::Ok:
            return bytes;
        case FirmwareLoad::TooLarge:
            host.showMessage(kFileTooLargeText, kErrorCaption);
            return nullptr;
        case FirmwareLoad::CannotOpen:
        case FirmwareLoad::ReadFailed:
            break;
    }
    host.showMessage(kFileReadText, kErrorCaption);
    return nullptr;
}

// Gives null on any failure and shows no message.
FirmwareBytes readFirmwareBytes(const std::string& path) {
    FirmwareBytes bytes;
    readBytes(path, bytes);
    return bytes;
}

int FirmwareWorker::run() {
    // Moving loaded_ leaves it empty, so any later run() reads the chosen file again; the result
    // is always 0.
    FirmwareRun(host_, driver_, std::move(loaded_)).execute();
    return 0;
}

}  // namespace otdr
