// A tool that gives up on a run and starts another: the instrument must
// take the new password as the start of a run, not as data of the old one.

#include <gtest/gtest.h>

#include <thread>

#include "SimulatedInstrument.h"
#include "ToolSide.h"

namespace otdr {
namespace {

using std::chrono::milliseconds;
using testing::bigEndianBytes;
using testing::instrumentSawQuiet;
using testing::ToolSide;

// Generous for a busy machine; only the one run that must stay silent waits it out.
constexpr milliseconds kReplyLimit{5000};

std::vector<std::uint8_t> dataBytes(std::size_t count, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 13);
    return bytes;
}

// A complete firmware run of `bytes`; true when the echo and the flash
// report came back.
bool firmwareRun(const ToolSide& tool, const std::vector<std::uint8_t>& bytes) {
    const auto size = static_cast<std::uint32_t>(bytes.size());
    tool.openRun("mivokart", size);
    if (tool.receive(4, kReplyLimit) != bigEndianBytes(size)) return false;
    tool.send(bytes);
    return tool.receive(1, kReplyLimit) == std::vector<std::uint8_t>{100};
}

TEST(SimulatorNewRun, APasswordAfterAQuietSpellStartsANewRun) {
    struct Case {
        const char* abandonedAt;
        std::string sentBefore;         // of the run the tool gave up on
        std::size_t streamBeforeQuiet;  // data bytes after the echo
        std::size_t runsBefore;
    };
    const std::string header = std::string("mivokart") + std::string("\x00\x00\x03\xe8", 4);
    const Case cases[] = {
        {"after the password", "mivokart", 0, 0},
        {"within the size", std::string("tarvelo3\x00\x01", 10), 0, 0},
        {"before the first data byte", header, 0, 1},
        {"in the middle of the stream", header, 300, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.abandonedAt);
        sim::SimulatedInstrument instrument;
        ToolSide tool(instrument.devicePath());
        ASSERT_TRUE(tool.isOpen());
        tool.sendText(c.sentBefore);
        if (c.runsBefore > 0) tool.receive(c.sentBefore[0] == 'm' ? 4 : 16, kReplyLimit);
        tool.send(dataBytes(c.streamBeforeQuiet, 1));
        ASSERT_TRUE(instrumentSawQuiet(instrument, c.sentBefore.size() + c.streamBeforeQuiet));

        const auto firmware = dataBytes(10, 7);
        EXPECT_TRUE(firmwareRun(tool, firmware));

        const auto sessions = instrument.sessions();
        ASSERT_EQ(sessions.size(), c.runsBefore + 1);
        EXPECT_EQ(sessions.back().upgrade, sim::Upgrade::Firmware);
        EXPECT_EQ(sessions.back().stream, firmware);
        EXPECT_TRUE(sessions.back().complete);
        if (c.runsBefore > 0) {
            EXPECT_EQ(sessions.front().stream, dataBytes(c.streamBeforeQuiet, 1));
            EXPECT_FALSE(sessions.front().complete);
            EXPECT_TRUE(sessions.front().ended);
        }
    }
}

// A tool that stalls in the middle of a stream for longer than the
// instrument waits has lost its run; a shorter stall is only a pause.
TEST(SimulatorNewRun, AStallLongerThanTheIdleLimitEndsTheRun) {
    struct Case {
        milliseconds idleLimit;
        bool runGoesOn;
    };
    const milliseconds stall{300};
    for (const Case c : {Case{milliseconds(100), false}, Case{milliseconds(1500), true}}) {
        SCOPED_TRACE(c.idleLimit.count());
        sim::Script script;
        script.sessionIdleLimit = c.idleLimit;
        sim::SimulatedInstrument instrument(script);
        ToolSide tool(instrument.devicePath());
        ASSERT_TRUE(tool.isOpen());
        tool.openRun("mivokart", 20);
        ASSERT_EQ(tool.receive(4, kReplyLimit), bigEndianBytes(20));
        tool.send(dataBytes(10, 1));
        ASSERT_TRUE(instrumentSawQuiet(instrument, 12 + 10));
        std::this_thread::sleep_for(stall);
        tool.send(dataBytes(10, 11));

        EXPECT_EQ(tool.receive(1, kReplyLimit) == std::vector<std::uint8_t>{100}, c.runGoesOn);
        const auto sessions = instrument.sessions();
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_EQ(sessions[0].complete, c.runGoesOn);
        EXPECT_EQ(sessions[0].stream.size(), c.runGoesOn ? 20u : 10u);
    }
}

TEST(SimulatorNewRun, ALanguagePasswordAfterAQuietSpellStartsALanguageRun) {
    sim::SimulatedInstrument instrument;
    ToolSide tool(instrument.devicePath());
    tool.openRun("mivokart", 1000);
    ASSERT_EQ(tool.receive(4, kReplyLimit).size(), 4u);
    tool.send(dataBytes(500, 1));
    ASSERT_TRUE(instrumentSawQuiet(instrument, 12 + 500));

    tool.openRun("tarvelo3", 65536);
    const auto reply = tool.receive(16, kReplyLimit);
    ASSERT_EQ(reply.size(), 16u);
    EXPECT_EQ(std::vector<std::uint8_t>(reply.begin(), reply.begin() + 4), bigEndianBytes(65536));
    const auto sessions = instrument.sessions();
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[1].upgrade, sim::Upgrade::Language);
    EXPECT_EQ(sessions[0].stream.size(), 500u);
}

// A stream may hold the password's text; without a quiet spell in front of
// it, or when it turns out not to be a whole password, it is data.
TEST(SimulatorNewRun, PasswordTextInsideAStreamIsData) {
    struct Case {
        const char* what;
        std::string beforeQuiet;
        std::string afterQuiet;  // empty: no quiet spell
    };
    const Case cases[] = {
        {"a password among other bytes", "xxmivokartyy", ""},
        {"a password at the very end", "abcdmivokart", ""},
        {"the start of a password after a quiet spell, ending the stream", "abcdefghi", "miv"},
        {"the start of a password after a quiet spell, then other bytes", "abcdefg", "tarvxy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::SimulatedInstrument instrument;
        ToolSide tool(instrument.devicePath());
        const std::string stream = c.beforeQuiet + c.afterQuiet;
        const auto size = static_cast<std::uint32_t>(stream.size());
        tool.openRun("mivokart", size);
        ASSERT_EQ(tool.receive(4, kReplyLimit), bigEndianBytes(size));
        tool.sendText(c.beforeQuiet);
        if (!c.afterQuiet.empty()) {
            ASSERT_TRUE(instrumentSawQuiet(instrument, 12 + c.beforeQuiet.size()));
            tool.sendText(c.afterQuiet);
        }
        EXPECT_EQ(tool.receive(1, kReplyLimit), std::vector<std::uint8_t>{100});
        const auto sessions = instrument.sessions();
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_EQ(std::string(sessions[0].stream.begin(), sessions[0].stream.end()), stream);
    }
}

}  // namespace
}  // namespace otdr
