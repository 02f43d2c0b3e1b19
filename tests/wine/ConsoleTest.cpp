// The single-port bar and the board drawn on a Windows console, read back
// from the console's own screen: what cmd.exe or Windows Terminal would
// show. Runs under Wine, which gives a program a console only on a
// terminal; the test command lends it one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "RunBoard.h"
#include "TerminalHost.h"

namespace otdr {
namespace {

// A screen buffer of its own as standard error, and a FILE on it.
class ConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        screen_ = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              CONSOLE_TEXTMODE_BUFFER, nullptr);
        ASSERT_NE(screen_, INVALID_HANDLE_VALUE) << "no console: run on a terminal";
        const COORD size{80, 50};
        ::SetConsoleScreenBufferSize(screen_, size);
        shellError_ = ::GetStdHandle(STD_ERROR_HANDLE);
        ::SetStdHandle(STD_ERROR_HANDLE, screen_);
        HANDLE duplicate = nullptr;
        ::DuplicateHandle(::GetCurrentProcess(), screen_, ::GetCurrentProcess(), &duplicate, 0,
                          FALSE, DUPLICATE_SAME_ACCESS);
        err_ = ::_fdopen(::_open_osfhandle(reinterpret_cast<intptr_t>(duplicate), _O_TEXT), "w");
        ASSERT_NE(err_, nullptr);
        out_ = std::tmpfile();
    }
    void TearDown() override {
        ::SetStdHandle(STD_ERROR_HANDLE, shellError_);
        if (err_) std::fclose(err_);
        if (out_) std::fclose(out_);
        ::CloseHandle(screen_);
    }

    // Line `y` of the screen, without its trailing blanks.
    std::string line(SHORT y) const {
        std::string text(80, ' ');
        DWORD read = 0;
        ::ReadConsoleOutputCharacterA(screen_, text.data(), 80, COORD{0, y}, &read);
        text.resize(read);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
    SHORT cursorLine() const {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        ::GetConsoleScreenBufferInfo(screen_, &info);
        return info.dwCursorPosition.Y;
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> all;
        for (SHORT y = 0; y <= cursorLine(); ++y) all.push_back(line(y));
        while (!all.empty() && all.back().empty()) all.pop_back();
        return all;
    }

    HANDLE screen_ = INVALID_HANDLE_VALUE;
    HANDLE shellError_ = nullptr;
    std::FILE* err_ = nullptr;
    std::FILE* out_ = nullptr;
};

TEST_F(ConsoleTest, SinglePortBarIsRedrawnInPlaceWithoutEscapes) {
    TerminalHost host({"COM1", "", -1}, out_, err_, true);
    const std::string bar30 = "##############################";
    host.setProgressRange32(ProgressBarId::Firmware, 300000);
    host.setProgressPosition(ProgressBarId::Firmware, 0);
    host.setProgressPosition(ProgressBarId::Firmware, 150000);
    EXPECT_EQ(line(0).rfind("Sending [" + bar30.substr(15) + "..............."
                            "]  50%  150000/300000 bytes  ", 0),
              0u)
        << line(0);
    host.setProgressPosition(ProgressBarId::Firmware, 300000);
    EXPECT_EQ(line(0).rfind("Sending [" + bar30 + "] 100%  300000/300000 bytes  ", 0), 0u)
        << line(0);

    // The shorter flash bar leaves nothing of the longer one behind.
    host.setProgressRange100(ProgressBarId::Firmware);
    for (std::uint32_t step : {0u, 50u, 100u}) host.setProgressPosition(ProgressBarId::Firmware, step);
    EXPECT_EQ(line(0), "Flashing [" + bar30 + "] 100%");
    EXPECT_EQ(cursorLine(), 0);

    // A message takes the bar's line.
    host.showMessage("Write Chip Progress Information Read Timeout !", "Write Chip Progress");
    EXPECT_EQ(line(0), "Write Chip Progress: Write Chip Progress Information Read Timeout !");
    EXPECT_EQ(cursorLine(), 1);
    for (const std::string& text : lines()) EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
}

TEST_F(ConsoleTest, BoardEndsOnEachPortsLastStateBelowItsLines) {
    const std::string longName = "\\\\.\\usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    RunBoard board({"COM3", longName}, err_, err_, true, 60);
    for (std::size_t row : {0u, 1u}) board.started(row);
    board.streamStarted(0, 1000);
    board.setPosition(0, 500);
    board.statusLine(1, "Transfer File...      File Size: 1000 bytes");
    board.messageLine(1, "Com Port Read Error: Read File Size From Vantrex!");
    board.flashStarted(0);
    board.setPosition(0, 100);
    board.statusLine(0, "Program Flash Ok!      File Size: 1000 bytes");
    for (std::size_t row : {0u, 1u}) board.ended(row);
    board.drawUntilAllEnded();

    // The last drawing: each port's end in its row, the long name's end
    // behind a mark, every row one short of the console's 60 columns.
    const auto row = [](std::string label, const std::string& end) {
        label.resize(24 + 2, ' ');
        return (label + end).substr(0, 59);
    };
    const std::vector<std::string> shown = lines();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2], row("COM3", "Program Flash Ok!      File Size: 1000 bytes"));
    EXPECT_EQ(shown.back(),
              row("...T_A50285BI-if00-port0", "Com Port Read Error: Read File Size From Vantrex!"));
    for (const std::string& text : shown) EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
}

}  // namespace
}  // namespace otdr
