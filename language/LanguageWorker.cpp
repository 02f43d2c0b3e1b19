/*
 * Runs one language upgrade: it opens the port, sends the password and the pack size, and reads a
 * 16-byte reply whose size must be exactly 65,536 bytes and whose version must be 100, 101 or 102.
 * It then builds the pack for the list position selected at that moment, streams its bytes one at
 * a time, and follows the flash progress on the bar. Each step returns false after a failure,
 * which closes the port and shows a message, so the steps that follow never run.
 */
#include "LanguageWorker.h"

#include <array>
#include <cstdint>

#include "FlashProgress.h"
#include "Handshake.h"
#include "LanguageCatalogue.h"
#include "LanguagePackImage.h"
#include "LanguageReply.h"
#include "LanguageReply.h"
#include "PortConnection.h"
#include "PortProfile.h"
#include "StreamByte.h"
#include "TransferTexts.h"

namespace otdr {
namespace {

// The instrument's language password, sent without terminator.
constexpr std::array<std::uint8_t, kPasswordBytes> kLanguagePassword = {'t', 'a', 'r', 'v',
                                                                        'e', 'l', 'o', '3'};
constexpr std::uint32_t kPackSize = pack::kImageBytes;
constexpr std::size_t kReplyBytes = kLanguageReplyBytes;
constexpr std::size_t kReplyVersionOffset = kLanguageReplyVersionOffset;
// The bar moves once per this many bytes streamed.
constexpr std::uint32_t kBarStepBytes = 1024;

constexpr const char* kReplyTimeoutText =
    "Communication Connect Failure or File Size Read Timeout!";
constexpr const char* kReplyTimeoutCaption = "File Size From Vantrex";
constexpr const char* kTooLargeText = "File Size Too Large To The Instrument!";
constexpr const char* kTooLargeCaption = "File Size";
constexpr const char* kWrongSizeText = "File Size Read From Vantrex Error !";
constexpr const char* kWrongSizeCaption = "File Size Error";
constexpr const char* kErrorCodeText = "Write Chip Progress Error Code = %d";
constexpr const char* kErrorCodeCaption = "Write Chip";
constexpr const char* kFlashOkStatus = "Program Flash Ok!";

constexpr ProgressBarId kBar = ProgressBarId::Language;
constexpr StatusLineId kStatus = StatusLineId::Language;

// The state of one run. This worker never clears its own status line.
class LanguageRun {
  public:
    LanguageRun(WorkerHost& host, SerialDriver& driver) : host_(host), port_(host, driver) {}

    void execute();

  private:
    // Says whether unread input is thrown away before the port closes; Yes is used once the
    // instrument may have started answering.
    enum class Purge { No, Yes };

    // Input is discarded before the port closes, and the message is shown only after the port is
    // released.
    void fail(Purge purge, const std::string& text, const char* caption) {
        if (purge == Purge::Yes) port_.discardInput();
        port_.close();
        host_.showMessage(text, caption);
    }

    bool handshake(std::uint32_t& version);
    bool assemble(std::uint32_t version);
    bool stream();
    void flash();

    WorkerHost& host_;
    PortConnection port_;
    LanguagePackImage image_;
};

// Fills version only on success. Every failure path closes the port and shows its own text.
bool LanguageRun::handshake(std::uint32_t& version) {
    switch (sendPasswordAndSize(port_, kLanguagePassword, kPackSize)) {
        case HandshakeSend::Ok:
            break;
        case HandshakeSend::PasswordFailed:
            fail(Purge::No, texts::kPasswordWrite, texts::kWriteCaption);
            return false;
        case HandshakeSend::SizeFailed:
            fail(Purge::No, texts::kSizeWrite, texts::kWriteCaption);
            return false;
    }
    std::uint8_t reply[kReplyBytes] = {};
    std::size_t received = 0;
    // A read error and a short reply get different messages: the first is a failed read, the
    // second a timeout.
    if (!port_.read(reply, sizeof reply, received)) {
        fail(Purge::Yes, texts::kSizeRead, texts::kSizeReadCaption);
        return false;
    }
    if (received != sizeof reply) {
        fail(Purge::Yes, kReplyTimeoutText, kReplyTimeoutCaption);
        return false;
    }
    // The reply is big-endian, unlike the little-endian words inside the pack.
    const std::uint32_t size = bigEndian32(reply);
    // All ones means the instrument refuses the size as too large; any other value than 65,536 is
    // a wrong size.
    if (size == 0xFFFFFFFFu) {
        fail(Purge::Yes, kTooLargeText, kTooLargeCaption);
        return false;
    }
    if (size != kPackSize) {
        fail(Purge::Yes, kWrongSizeText, kWrongSizeCaption);
        return false;
    }
    version = bigEndian32(reply + kReplyVersionOffset);
    // Cast to a signed value, so a huge value such as 0xFFFFFFFF is shown as -1 in the message; it
    // is rejected either way.
    if (!isPackVersion(static_cast<std::int32_t>(version))) {
        fail(Purge::Yes,
             texts::withNumber(texts::kUnsupportedVersionText, static_cast<std::int32_t>(version)),
             kLanguageVersionCaption);
        return false;
    }
    return true;
}

bool LanguageRun::assemble(std::uint32_t version) {
    // Read once: a change of the list from here on cannot mix two languages.
    const int selection = host_.selectedLanguagePosition();
    // The image is filled only when there is no refusal, which stops the run before any byte is
    // sent.
    const Assembly assembly = assembleLanguagePack(selection, version, image_);
    if (assembly.refusal) {
        fail(Purge::No, *assembly.refusal, kLanguageVersionCaption);
        return false;
    }
    return true;
}

bool LanguageRun::stream() {
    // The range is the byte count, so the bar position is a byte index.
    host_.setProgressRange32(kBar, kPackSize);
    host_.setStatusText(kStatus,
                        texts::withNumber(texts::kTransferStatus, static_cast<int>(kPackSize)));
    const auto& bytes = image_.bytes();
    // The index is 32-bit, which covers the 65,536 bytes.
    for (std::uint32_t i = 0; i < bytes.size(); ++i) {
        if (!writeStreamByte(port_, bytes, i)) {
            fail(Purge::No, texts::kStreamWrite, texts::kStreamWriteCaption);
            return false;
        }
        // Updates at 0, 1024, ... and last at 64512; the bar is not moved to the full 65,536.
        if (i % kBarStepBytes == 0) host_.setProgressPosition(kBar, i);
    }
    return true;
}

void LanguageRun::flash() {
    // The position is set to 0 before the range changes to percent, so the bar starts empty.
    host_.setProgressPosition(kBar, 0);
    host_.setProgressRange100(kBar);
    host_.setStatusText(kStatus,
                        texts::withNumber(texts::kFlashStatus, static_cast<int>(kPackSize)));

    // Set by followFlashProgress only for the BadByte outcome, where it is shown as the error
    // code.
    std::uint8_t badByte = 0;
    switch (followFlashProgress(port_, host_, kBar, badByte)) {
        case FlashOutcome::Done:
            // On success the port is closed without discarding input, and the status line reports
            // the flash as done.
            port_.close();
            host_.setStatusText(kStatus, kFlashOkStatus);
            return;
        case FlashOutcome::ReadFailed:
            fail(Purge::Yes, texts::kProgressReadFailed, texts::kProgressReadFailedCaption);
            return;
        case FlashOutcome::TimedOut:
            fail(Purge::Yes, texts::kProgressTimeout, texts::kProgressTimeoutCaption);
            return;
        case FlashOutcome::BadByte:
            fail(Purge::Yes, texts::withNumber(kErrorCodeText, badByte), kErrorCodeCaption);
            return;
    }
}

void LanguageRun::execute() {
    // Both bars and the firmware status line are cleared first, so nothing from an earlier
    // firmware run remains.
    host_.setProgressPosition(kBar, 0);
    host_.setProgressPosition(ProgressBarId::Firmware, 0);
    host_.setStatusText(StatusLineId::Firmware, "");

    // If the port does not open, the run ends with no message from this worker.
    if (!port_.open(kLanguageProfile)) return;
    std::uint32_t version = 0;
    // The short-circuit order keeps the steps in sequence: no pack is built before the version is
    // known, and nothing is flashed unless every byte was sent.
    if (!handshake(version) || !assemble(version) || !stream()) return;
    flash();
}

}  // namespace

// Always returns 0; the outcome is reported only through the host's messages and status line.
int LanguageWorker::run() {
    LanguageRun(host_, driver_).execute();
    return 0;
}

}  // namespace otdr
