/*
 * Chooses one line of advice after a failed run from the LineFacts the run recorded. protocolHint
 * tests the run's stages from the last one back: flashing, streaming, a refused write, then the
 * answer read. flashHint and answerHint split their stage further by what the bytes showed, and
 * count keeps the nouns in agreement with the numbers.
 */
#include "ProtocolHints.h"

#include <algorithm>

#include "Handshake.h"
#include "LanguageCatalogue.h"
#include "LanguageReply.h"

namespace otdr {
namespace {

constexpr const char* kPortFault =
    "The port itself reported an error: the adapter was unplugged or has failed. Plug it in "
    "again and run the upgrade again.";

std::string count(std::size_t n, const char* what) {
    // count(1, "byte") gives "1 byte"; 0 and 2 give "0 bytes" and "2 bytes".
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

std::string silentHint(const std::string& portName) {
    return "No byte at all came back where the instrument's answer was due: it is switched off, "
           "not in upgrade mode, on another port, or joined by a straight cable where a "
           "null-modem one is needed. 'otdr-upgrade-cli loopback --port " +
           portName + "' tests the cable and adapter alone.";
}

std::string flashHint(const LineFacts& facts) {
    if (facts.progressReadFailed) {
        return "The port itself reported an error while the instrument programmed its flash: the "
               "adapter was unplugged or has failed. Do not switch the instrument off; plug the "
               "adapter in again and run the upgrade again.";
    }
    const std::string sent = "The instrument accepted the size and all " +
                             count(facts.streamSent, "byte") + " went out, ";
    // A progressBytes above zero is taken to mean lastProgress holds the last of those bytes, and
    // the dereference below depends on that.
    if (facts.progressTimedOut) {
        const std::string when = facts.progressBytes == 0
                                     ? "before its first progress byte"
                                     : "after " + count(facts.progressBytes, "progress byte") +
                                           ", the last " + std::to_string(*facts.lastProgress) +
                                           " %";
        return sent + "but it stopped answering while it programmed its flash (" + when +
               "). Do not switch it off; run the upgrade again.";
    }
    // With neither a port error nor a timeout, the flash stage ended on a byte that was not
    // progress. %u shows it in decimal too, so 0xc8 prints as "0xc8 (200)".
    char value[32];
    std::snprintf(value, sizeof value, "0x%02x (%u)", facts.lastProgress.value_or(0),
                  facts.lastProgress.value_or(0));
    return sent + "then it sent " + value +
           ", which is no progress value: it reports a fault while programming its flash. Do "
           "not switch it off; run the upgrade again.";
}

std::optional<std::string> answerHint(const LineFacts& facts, const std::string& portName) {
    const std::vector<std::uint8_t>& answer = facts.answer;
    // A port error outranks anything read, and an empty answer means the instrument was silent
    // rather than wrong.
    if (facts.answerReadFailed) return kPortFault;
    if (answer.empty()) return silentHint(portName);
    // True only when a four-byte size was announced and the answer's first four bytes repeat it
    // exactly.
    const bool sizeEchoed =
        answer.size() >= 4 && facts.announced.size() == 4 &&
        std::equal(facts.announced.begin(), facts.announced.end(), answer.begin());
    // Whatever came matches the start of the answer due.
    const std::size_t compared = std::min(answer.size(), facts.announced.size());
    // Compares only as many bytes as both sides hold. With announced 00 01 00 00 and an answer of
    // 00 01, both bytes match, so startsRight is true.
    const bool startsRight =
        compared > 0 &&
        std::equal(answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(compared),
                   facts.announced.begin());
    // Continuing that example, with answerAsked 4 the two bytes fall short, and the hint reads "(2
    // of 4 bytes)".
    if (startsRight && answer.size() < facts.answerAsked) {
        return "The instrument began the answer due, but the reply was cut short (" +
               std::to_string(answer.size()) + " of " + count(facts.answerAsked, "byte") +
               "): the line dropped bytes or the instrument stopped answering. Check that the "
               "cable sits firmly, then run the upgrade again.";
    }
    // bigEndian32 reads the first four answer bytes, and the announced size is read back the same
    // way to say how many bytes were refused.
    if (answer.size() >= 4 && facts.announced.size() == 4 &&
        bigEndian32(answer.data()) == 0xFFFFFFFFu) {
        return "The instrument answered ff ff ff ff: it refuses to take " +
               count(bigEndian32(facts.announced.data()), "byte") +
               ". Check that this is the right file for this instrument.";
    }
    // A reply counts as a language reply only if it echoes the size and its length equals both
    // answerAsked and kLanguageReplyBytes.
    if (sizeEchoed && answer.size() == facts.answerAsked && answer.size() == kLanguageReplyBytes) {
        // A version the tool knows that lacks the language: the message
        // says all there is to say.
        const auto version =
            static_cast<std::int32_t>(bigEndian32(answer.data() + kLanguageReplyVersionOffset));
        if (isPackVersion(version)) return std::nullopt;
        return "The instrument takes language packs of version " + std::to_string(version) +
               ", which this tool cannot build; a newer tool is needed.";
    }
    return "Bytes came back, but not the answer due: " + hexBytes(answer) + " (" +
           std::to_string(answer.size()) + " of " + count(facts.answerAsked, "byte") + ") where " +
           hexBytes(facts.announced) +
           " was expected first. Another device is on this port, or the line runs at another "
           "speed.";
}

}  // namespace

std::optional<std::string> protocolHint(const LineFacts& facts, const std::string& portName) {
    // No caption means the run succeeded, and a port that never opened put nothing on the line to
    // judge.
    if (facts.caption.empty() || !facts.portOpened) return std::nullopt;
    // Later stages are tested first, so the furthest stage the facts record decides the hint, even
    // when flags for earlier stages are also set.
    if (facts.flashStarted) return flashHint(facts);
    if (facts.streamStarted) {
        return "The port refused a write after " + std::to_string(facts.streamSent) + " of " +
               count(facts.streamTotal, "byte") +
               ": the adapter was unplugged or the cable pulled. Plug it in again and run the "
               "upgrade again.";
    }
    if (facts.writeFailed) {
        return "The port refused a write before the instrument could answer: the adapter was "
               "unplugged or has failed. Plug it in again and run the upgrade again.";
    }
    if (facts.answerRead) return answerHint(facts, portName);
    return std::nullopt;
}

}  // namespace otdr
