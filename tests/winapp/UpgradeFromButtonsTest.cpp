#include <gtest/gtest.h>
#include <windows.h>
// Needs windows.h before it.
#include <commctrl.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "DesktopDriver.h"
#include "DialogResources.h"

namespace {

using namespace std::chrono_literals;
namespace ids = otdr::ids;

constexpr int kFirmwareBytes = 60000;

int barPosition(HWND dialog, int bar) {
    return static_cast<int>(::SendDlgItemMessageW(dialog, bar, PBM_GETPOS, 0, 0));
}

int barMaximum(HWND dialog, int bar) {
    return static_cast<int>(::SendDlgItemMessageW(dialog, bar, PBM_GETRANGE, FALSE, 0));
}

std::wstring status(HWND dialog, int line) {
    return desktop::windowText(::GetDlgItem(dialog, line));
}

// Answers the message box of this caption and says what it said.
std::wstring answerMessage(DWORD processId, const wchar_t* caption) {
    HWND box = desktop::waitForWindow(processId, caption, 10s);
    if (!box) return L"(no message)";
    const std::wstring text = desktop::windowText(::GetDlgItem(box, 0xFFFF));
    desktop::click(box, IDOK);
    desktop::waitFor([&] { return !::IsWindow(box); });
    return text;
}

// The program against the simulated instrument that the test run put on
// COM1 (scripts/with-simulated-com1.sh).
class UpgradeFromButtons : public testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("OTDR_SIMULATED_COM1")) GTEST_SKIP() << "no simulated instrument on COM1";
        ASSERT_TRUE(program.started());
        dialog = program.mainDialog();
        ASSERT_NE(dialog, nullptr);
    }

    void TearDown() override {
        if (!dialog || HasFatalFailure()) return;
        desktop::pressKey(dialog, VK_ESCAPE);
        EXPECT_TRUE(program.waitForExit());
    }

    desktop::ProgramRun program;
    HWND dialog = nullptr;
};

TEST_F(UpgradeFromButtons, FirmwareUpgradeEndsWithItsSuccessText) {
    // A name beyond ASCII travels as UTF-8 inside and as UTF-16 to the system.
    const std::filesystem::path file = program.path().parent_path() / L"固件 firmware.bin";
    {
        std::ofstream out(file, std::ios::binary);
        const std::vector<char> image(kFirmwareBytes, '\x5a');
        out.write(image.data(), static_cast<std::streamsize>(image.size()));
    }
    desktop::click(dialog, ids::kBrowse);
    HWND chooser = desktop::waitForOpenFileDialog(program.processId());
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(desktop::chooseFile(chooser, file.wstring()));
    ::SetDlgItemTextW(dialog, ids::kLanguageStatus, L"earlier language text");

    desktop::click(dialog, ids::kFirmwareDownload);
    // Mid-stream: the range is the file size and the bar has moved.
    ASSERT_TRUE(desktop::waitFor([&] {
        return barMaximum(dialog, ids::kFirmwareProgress) == kFirmwareBytes &&
               barPosition(dialog, ids::kFirmwareProgress) > 0;
    }));
    EXPECT_EQ(status(dialog, ids::kFirmwareStatus),
              L"Transfer File...      File Size: 60000 bytes");
    EXPECT_EQ(status(dialog, ids::kLanguageStatus), L"");
    if (const char* picture = std::getenv("OTDR_WINAPP_SCREENSHOT")) {
        desktop::waitFor(
            [&] { return barPosition(dialog, ids::kFirmwareProgress) >= kFirmwareBytes / 2; });
        EXPECT_TRUE(desktop::saveWindowPicture(dialog, picture));
    }

    EXPECT_TRUE(desktop::waitFor(
        [&] {
            return status(dialog, ids::kFirmwareStatus) ==
                   L"Program Flash Ok!      File Size: 60000 bytes";
        },
        60s));
    EXPECT_EQ(barMaximum(dialog, ids::kFirmwareProgress), 100);
    EXPECT_EQ(barPosition(dialog, ids::kFirmwareProgress), 100);
}

TEST_F(UpgradeFromButtons, LanguageUpgradeEndsWithItsSuccessTextAndTheWindowStaysUsable) {
    ::SendDlgItemMessageW(dialog, ids::kLanguageList, CB_SETCURSEL, 1, 0);  // English & Spanish
    desktop::click(dialog, ids::kLanguageDownload);
    ASSERT_TRUE(desktop::waitFor([&] { return barPosition(dialog, ids::kLanguageProgress) > 0; }));

    // During the run: a second start and closing are refused, and the bar
    // keeps moving under the open Help box.
    desktop::click(dialog, ids::kFirmwareDownload);
    EXPECT_EQ(answerMessage(program.processId(), L"Upgrade Running"),
              L"Another upgrade is running. Wait until it has finished, then start again.");
    desktop::click(dialog, ids::kCancel);
    EXPECT_EQ(answerMessage(program.processId(), L"Upgrade Running"),
              L"An upgrade is running. Close the program when it has finished or failed.");
    ::PostMessageW(dialog, WM_COMMAND, ids::kConfirm, 0);
    HWND help = desktop::waitForWindow(program.processId(), L"Vantrex Download Tool Help");
    ASSERT_NE(help, nullptr);
    const int underHelp = barPosition(dialog, ids::kLanguageProgress);
    ASSERT_NE(status(dialog, ids::kLanguageStatus), L"Program Flash Ok!") << "the run ended early";
    EXPECT_TRUE(
        desktop::waitFor([&] { return barPosition(dialog, ids::kLanguageProgress) > underHelp; }));
    desktop::click(help, IDOK);
    ASSERT_TRUE(desktop::waitFor([&] { return !::IsWindow(help); }));

    EXPECT_TRUE(desktop::waitFor(
        [&] { return status(dialog, ids::kLanguageStatus) == L"Program Flash Ok!"; }, 60s))
        << testing::PrintToString(status(dialog, ids::kLanguageStatus)) << " "
        << testing::PrintToString(desktop::visibleCaptions(program.processId()));
    EXPECT_FALSE(program.hasExited());
}

TEST_F(UpgradeFromButtons, LanguageListWithTypedTextIsRefusedWithNothingSent) {
    ::SetDlgItemTextW(dialog, ids::kLanguageList, L"English & Klingon");
    desktop::click(dialog, ids::kLanguageDownload);
    EXPECT_EQ(answerMessage(program.processId(), L"Language Version"),
              L"No language selected! Choose a language pair in the language list.");
    EXPECT_EQ(status(dialog, ids::kLanguageStatus), L"");
}

}  // namespace
