/*
 * Judges one finished run from what the scripted port recorded and what the host was shown,
 * rebuilding on its own the bytes that should have gone out. firstBrokenRule first requires a
 * closed port and agreement between the worker's status line and a final progress byte, then runs
 * the message, read and write checks and reports the first rule broken. The instrument's first
 * reply decides, through acceptedPayload, whether a file or a language pack should follow the
 * handshake.
 */
#include "RunChecks.h"

#include <algorithm>
#include <optional>

#include "LanguageCatalogue.h"
#include "LanguagePackImage.h"

namespace otdr::fuzz {
namespace {

// The instrument's side of the handshake, stated here on its own so that the
// checks do not borrow the workers' constants.
const std::vector<std::uint8_t> kFirmwarePassword = {'m', 'i', 'v', 'o', 'k', 'a', 'r', 't'};
const std::vector<std::uint8_t> kLanguagePassword = {'t', 'a', 'r', 'v', 'e', 'l', 'o', '3'};
constexpr std::size_t kPasswordBytes = 8;
constexpr std::uint32_t kPackBytes = 65536;
constexpr std::size_t kFirmwareReplyBytes = 4;
constexpr std::size_t kLanguageReplyBytes = 16;
constexpr std::size_t kVersionOffset = 12;
constexpr std::uint8_t kFlashDone = 100;
constexpr const char* kFlashOk = "Program Flash Ok!";
constexpr const char* kConnectionCaption = "Com Initialization";
constexpr const char* kPortInitText = "Com Port Init Error!";

// Callers check the size first; bytes 00 00 01 2C give 300.
std::uint32_t bigEndian(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return std::uint32_t{bytes[offset]} << 24 | std::uint32_t{bytes[offset + 1]} << 16 |
           std::uint32_t{bytes[offset + 2]} << 8 | bytes[offset + 3];
}

void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

// The bytes that follow the handshake when the instrument's reply accepts
// it: the file, or the pack of the selected language for the version the
// reply names. Nothing when the reply (or the catalogue) refuses.
std::optional<std::vector<std::uint8_t>> acceptedPayload(const Scenario& scenario,
                                                         const ReadRecord& reply) {
    if (!reply.ok) return std::nullopt;
    if (scenario.worker == Worker::Firmware) {
        if (reply.received.size() != kFirmwareReplyBytes) return std::nullopt;
        // The reply must equal the size that was sent, so a 300-byte file needs 00 00 01 2C back.
        if (bigEndian(reply.received, 0) != scenario.firmware.size()) return std::nullopt;
        return scenario.firmware;
    }
    if (reply.received.size() != kLanguageReplyBytes) return std::nullopt;
    if (bigEndian(reply.received, 0) != kPackBytes) return std::nullopt;
    const std::uint32_t version = bigEndian(reply.received, kVersionOffset);
    // A version outside 100..102 counts as a refusal.
    if (version < 100 || version > 102) return std::nullopt;
    LanguagePackImage image;
    // A catalogue refusal for this language and version means nothing may follow the handshake.
    if (assembleLanguagePack(scenario.languagePosition, version, image).refusal) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(image.bytes().begin(), image.bytes().end());
}

// The password, then the size as four big-endian bytes: the file's size for firmware, 65536 for a
// pack. A 300-byte file gives the eight password bytes, then 00 00 01 2C.
std::vector<std::uint8_t> handshakeBytes(const Scenario& scenario) {
    const bool firmware = scenario.worker == Worker::Firmware;
    std::vector<std::uint8_t> bytes = firmware ? kFirmwarePassword : kLanguagePassword;
    appendBigEndian(bytes,
                    firmware ? static_cast<std::uint32_t>(scenario.firmware.size()) : kPackBytes);
    return bytes;
}

bool isPrefix(const std::vector<std::uint8_t>& part, const std::vector<std::uint8_t>& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// True only when the very last read asked for one byte, got it, and it was 100.
bool endedWithFlashDone(const ScriptedDriver& driver) {
    if (driver.reads().empty()) return false;
    const ReadRecord& last = driver.reads().back();
    return last.ok && last.asked == 1 && last.received.size() == 1 &&
           last.received[0] == kFlashDone;
}

std::string checkMessages(const Scenario& scenario, const ScriptedDriver& driver,
                          const CheckingHost& host, bool succeeded) {
    const auto& messages = host.messages;
    for (const auto& message : messages) {
        if (message.portOpen) return "message shown with the port open: " + message.text;
    }
    // On success any message, even one shown with the port closed, breaks the rule.
    if (succeeded) return messages.empty() ? "" : "success and a message: " + messages[0].text;
    if (messages.empty()) return "the run failed without a message";
    // A firmware run whose port could not be configured shows the
    // connection's own message and then its own.
    const bool connectionThenWorker = scenario.worker == Worker::Firmware && messages.size() == 2 &&
                                      messages[0].caption == kConnectionCaption &&
                                      messages[1].text == kPortInitText;
    if (messages.size() > 1 && !connectionThenWorker) {
        return "more than one message: " + messages[0].text + " / " + messages[1].text;
    }
    // writesBefore was taken when the message was shown, so a higher final count means the run
    // wrote after telling the user; for the allowed pair a write between the two messages shows up
    // here too.
    if (messages[0].writesBefore != driver.writeSizes().size()) {
        return "bytes written after the message " + messages[0].text;
    }
    return "";
}

// Every read but the last came back whole; a failed, short or bad one ends
// the run.
std::string checkReads(const ScriptedDriver& driver) {
    const auto& reads = driver.reads();
    // The last read is left out because it may be the failed or short one that ended the run.
    for (std::size_t i = 0; i + 1 < reads.size(); ++i) {
        const ReadRecord& read = reads[i];
        if (!read.ok || read.received.size() != read.asked) {
            return "read " + std::to_string(i) + " failed or came back short, yet the run went on";
        }
        // A one-byte read of 100 or more is treated as final, so any read after it means the run
        // went on.
        if (read.asked == 1 && read.received[0] >= kFlashDone) {
            return "progress byte " + std::to_string(read.received[0]) +
                   " was not the last thing read";
        }
    }
    return "";
}

std::string checkWrites(const Scenario& scenario, const ScriptedDriver& driver, bool succeeded) {
    if (driver.wroteAfterFailure()) return "a write after a failed write";
    const auto& sizes = driver.writeSizes();
    // The first successful write is the password in one call; every later one carries a single
    // byte, so the size and the payload go out byte by byte.
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::size_t expected = i == 0 ? kPasswordBytes : 1;
        if (sizes[i] != expected) return "write " + std::to_string(i) + " has the wrong size";
    }
    std::vector<std::uint8_t> expected = handshakeBytes(scenario);
    const std::size_t handshakeSize = expected.size();
    // Only the first read is the handshake reply; with no reads at all no payload is expected.
    const auto payload =
        driver.reads().empty() ? std::nullopt : acceptedPayload(scenario, driver.reads()[0]);
    if (payload) expected.insert(expected.end(), payload->begin(), payload->end());

    const auto& written = driver.written();
    // A prefix lets the run stop anywhere after a failure, yet still forbids a wrong byte or
    // order.
    if (!isPrefix(written, expected)) return "sent bytes that are not the handshake and payload";
    if (!payload && written.size() > handshakeSize) return "sent data after a refused handshake";
    // A refused reply must be the last read.
    if (!payload && driver.reads().size() > 1) return "read on after a refused handshake";
    if (succeeded && written != expected) return "success without the whole payload sent";
    return "";
}

}  // namespace

std::string firstBrokenRule(const Scenario& scenario, const ScriptedDriver& driver,
                            const CheckingHost& host) {
    if (driver.portOpen()) return "the port is still open after the run";
    const std::string& status =
        scenario.worker == Worker::Firmware ? host.firmwareStatus : host.languageStatus;
    // rfind from position 0 matches only at the start, so this asks whether the status begins with
    // the flash-ok text.
    const bool succeeded = status.rfind(kFlashOk, 0) == 0;
    if (succeeded != endedWithFlashDone(driver)) {
        return succeeded ? "success without a final progress byte 100"
                         : "a final progress byte 100 without success";
    }
    // The list is built first, so all three checks run; the order only decides which broken rule
    // is reported.
    for (const auto& check : {checkMessages(scenario, driver, host, succeeded), checkReads(driver),
                              checkWrites(scenario, driver, succeeded)}) {
        if (!check.empty()) return check;
    }
    return "";
}

}  // namespace otdr::fuzz
