/*
 * Runs whole upgrades through the main dialog's buttons against a simulated instrument on a serial
 * port. It checks progress ranges and positions, status lines, and the messages that refuse a
 * second start, closing during a run, or a typed language. The fixture skips every test unless
 * OTDR_SIMULATED_COM1 is set. Its TearDown ends the program with Escape unless no dialog was found
 * or a fatal failure occurred. RegisteredPort adds a port to the registry's serial port map for
 * one test, to show that ports appearing after the start reach the list.
 */
#include <gtest/gtest.h>
#include <windows.h>
// Needs windows.h before it.
#include <commctrl.h>

#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "DesktopDriver.h"
#include "DialogResources.h"

namespace {

using namespace std::chrono_literals;
namespace ids = otdr::ids;

// The size of the firmware file written; the progress range and the status text must both show it.
constexpr int kFirmwareBytes = 60000;

int barPosition(HWND dialog, int bar) {
    return static_cast<int>(::SendDlgItemMessageW(dialog, bar, PBM_GETPOS, 0, 0));
}

int barMaximum(HWND dialog, int bar) {
    // With FALSE, PBM_GETRANGE returns the upper limit of the range.
    return static_cast<int>(::SendDlgItemMessageW(dialog, bar, PBM_GETRANGE, FALSE, 0));
}

std::wstring status(HWND dialog, int line) {
    return desktop::windowText(::GetDlgItem(dialog, line));
}

// Answers the message box of this caption and says what it said.
std::wstring answerMessage(DWORD processId, const wchar_t* caption) {
    HWND box = desktop::waitForWindow(processId, caption, 10s);
    // A missing box returns a placeholder that fails the caller's comparison instead of stopping
    // the test.
    if (!box) return L"(no message)";
    // The text is read from the box's child with id 0xFFFF before OK closes the box.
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
        // When SetUp skips, TearDown still runs, but dialog is still null, so it returns at once.
        if (!std::getenv("OTDR_SIMULATED_COM1")) GTEST_SKIP() << "no simulated instrument on COM1";
        ASSERT_TRUE(program.started());
        dialog = program.mainDialog();
        ASSERT_NE(dialog, nullptr);
    }

    void TearDown() override {
        // After a fatal failure the program is left to the ProgramRun destructor instead of being
        // closed by key.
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
        // The stream lives in its own scope so the file is flushed and closed before the program
        // opens it.
        std::ofstream out(file, std::ios::binary);
        const std::vector<char> image(kFirmwareBytes, '\x5a');
        out.write(image.data(), static_cast<std::streamsize>(image.size()));
    }
    desktop::click(dialog, ids::kBrowse);
    HWND chooser = desktop::waitForOpenFileDialog(program.processId());
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(desktop::chooseFile(chooser, file.wstring()));
    ::SetDlgItemTextW(dialog, ids::kLanguageStatus, L"earlier language text");

    // The language line was set just before; during the firmware run it must read empty.
    desktop::click(dialog, ids::kFirmwareDownload);
    // Mid-stream: the range is the file size and the bar has moved.
    ASSERT_TRUE(desktop::waitFor([&] {
        // Both conditions are needed because the bar's range is set before the first bytes move
        // it.
        return barMaximum(dialog, ids::kFirmwareProgress) == kFirmwareBytes &&
               barPosition(dialog, ids::kFirmwareProgress) > 0;
    }));
    EXPECT_EQ(status(dialog, ids::kFirmwareStatus),
              L"Transfer File...      File Size: 60000 bytes");
    EXPECT_EQ(status(dialog, ids::kLanguageStatus), L"");
    // Only when OTDR_WINAPP_SCREENSHOT names a file: the picture is taken once the bar passes half
    // the file.
    if (const char* picture = std::getenv("OTDR_WINAPP_SCREENSHOT")) {
        desktop::waitFor(
            [&] { return barPosition(dialog, ids::kFirmwareProgress) >= kFirmwareBytes / 2; });
        EXPECT_TRUE(desktop::saveWindowPicture(dialog, picture));
    }

    // The whole transfer may take up to 60 s. At the end the range must be back to 100 with the
    // bar full.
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
    // While the language run goes on, both refusals appear as message boxes captioned "Upgrade
    // Running".
    EXPECT_EQ(answerMessage(program.processId(), L"Upgrade Running"),
              L"Another upgrade is running. Wait until it has finished, then start again.");
    desktop::click(dialog, ids::kCancel);
    EXPECT_EQ(answerMessage(program.processId(), L"Upgrade Running"),
              L"An upgrade is running. Close the program when it has finished or failed.");
    ::PostMessageW(dialog, WM_COMMAND, ids::kConfirm, 0);
    // The help command is posted straight to the dialog. The bar must keep moving while help is
    // open, which shows the run does not wait for the box.
    HWND help = desktop::waitForWindow(program.processId(), L"Vantrex Download Tool Help");
    ASSERT_NE(help, nullptr);
    const int underHelp = barPosition(dialog, ids::kLanguageProgress);
    // Once the run has finished the bar cannot grow any more, so the wait below only makes sense
    // while it is still running.
    ASSERT_NE(status(dialog, ids::kLanguageStatus), L"Program Flash Ok!") << "the run ended early";
    EXPECT_TRUE(
        desktop::waitFor([&] { return barPosition(dialog, ids::kLanguageProgress) > underHelp; }));
    desktop::click(help, IDOK);
    ASSERT_TRUE(desktop::waitFor([&] { return !::IsWindow(help); }));

    // On failure the message shows the status line and every visible window of the process.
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

// A port registered as present while the program runs, the way a USB
// adapter's driver does when it is plugged in.
class RegisteredPort {
  public:
    explicit RegisteredPort(const wchar_t* comName) {
        // The key is created volatile, so it does not survive a restart, and is opened only for
        // setting values. On failure key_ is null, registered() is false and the destructor does
        // nothing.
        if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr,
                              REG_OPTION_VOLATILE, KEY_SET_VALUE, nullptr, &key_,
                              nullptr) != ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        const std::wstring data = comName;
        // The data size counts the terminating null.
        registered_ = ::RegSetValueExW(
                          key_, kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    // Only the value is deleted; the key itself stays in place.
    ~RegisteredPort() {
        if (!key_) return;
        ::RegDeleteValueW(key_, kValueName);
        ::RegCloseKey(key_);
    }
    RegisteredPort(const RegisteredPort&) = delete;
    RegisteredPort& operator=(const RegisteredPort&) = delete;

    bool registered() const { return registered_; }

  private:
    // The same name is used to add the value and to remove it.
    static constexpr const wchar_t* kValueName = L"\\Device\\OtdrTestSerial";
    HKEY key_ = nullptr;
    bool registered_ = false;
};

LRESULT portListPosition(HWND dialog, const wchar_t* entry) {
    // A start of -1 searches the whole list, without regard to case. The result is CB_ERR when no
    // entry matches exactly.
    return ::SendDlgItemMessageW(dialog, ids::kPortList, CB_FINDSTRINGEXACT,
                                 static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(entry));
}

// Wine registers the ports of its Ports map, so COM5, mapped to the
// instrument for this run, is present from the start.
TEST_F(UpgradeFromButtons, RegisteredPortIsListedAndUpgrades) {
    const LRESULT position = portListPosition(dialog, L"COM5");
    // Position 4 or above means COM5 is listed below the fixed entries.
    ASSERT_GE(position, 4) << "COM5 is not listed below COM1..COM4";
    // The selection starts on COM1 at index 0.
    EXPECT_EQ(::SendDlgItemMessageW(dialog, ids::kPortList, CB_GETCURSEL, 0, 0), 0);

    ::SendDlgItemMessageW(dialog, ids::kPortList, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
    desktop::click(dialog, ids::kLanguageDownload);
    EXPECT_TRUE(desktop::waitFor(
        [&] { return status(dialog, ids::kLanguageStatus) == L"Program Flash Ok!"; }, 60s))
        << testing::PrintToString(status(dialog, ids::kLanguageStatus)) << " "
        << testing::PrintToString(desktop::visibleCaptions(program.processId()));
}

TEST_F(UpgradeFromButtons, PortRegisteredAfterTheStartIsListedOnDropDown) {
    // COM9 must be absent at the start, so finding it later shows it was added after the program
    // began.
    ASSERT_EQ(portListPosition(dialog, L"COM9"), CB_ERR);
    const RegisteredPort com9(L"COM9");
    // Index 2 is selected before the drop-down and must still be selected after the list has
    // gained COM9.
    ASSERT_TRUE(com9.registered());
    ::SendDlgItemMessageW(dialog, ids::kPortList, CB_SETCURSEL, 2, 0);

    ::SendDlgItemMessageW(dialog, ids::kPortList, CB_SHOWDROPDOWN, TRUE, 0);
    if (const char* picture = std::getenv("OTDR_WINAPP_PORTLIST_SCREENSHOT")) {
        // Only for the picture: the window repaints after its list changed.
        ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        // The pause gives the repaint time to finish before the screen is read.
        std::this_thread::sleep_for(1s);
        RECT frame{};
        RECT dropped{};
        ::GetWindowRect(dialog, &frame);
        ::SendDlgItemMessageW(dialog, ids::kPortList, CB_GETDROPPEDCONTROLRECT, 0,
                              reinterpret_cast<LPARAM>(&dropped));
        ::UnionRect(&frame, &frame, &dropped);
        EXPECT_TRUE(desktop::saveScreenPicture(frame, picture));
    }
    ::SendDlgItemMessageW(dialog, ids::kPortList, CB_SHOWDROPDOWN, FALSE, 0);
    // After the drop-down, COM9 must be listed below the four fixed entries.
    EXPECT_GE(portListPosition(dialog, L"COM9"), 4);
    EXPECT_EQ(::SendDlgItemMessageW(dialog, ids::kPortList, CB_GETCURSEL, 0, 0), 2);
}

}  // namespace
