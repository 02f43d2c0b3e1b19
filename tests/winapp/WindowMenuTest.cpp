#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "DesktopDriver.h"
#include "DialogResources.h"
#include "MainWindow.h"
#include "PlatformSerialDriver.h"

namespace {

// Windows hands out a window's menu only inside its own process, so this
// window runs here, on a thread of its own, with idle Download buttons.
TEST(WindowMenu, EndsWithASeparatorAndTheAboutEntry) {
    std::thread ui([] {
        otdr::MainWindow window(otdr::makePlatformSerialDriver(), otdr::UpgradeRoutines{},
                                otdr::PortDiscovery{});
        window.run();
    });
    HWND dialog = desktop::waitForWindow(::GetCurrentProcessId(),
                                         L"OTDR Software&Language Upgrade Tool(V1.60)");
    ASSERT_NE(dialog, nullptr) << "no window";
    HMENU menu = ::GetSystemMenu(dialog, FALSE);
    ASSERT_NE(menu, nullptr);
    const int count = ::GetMenuItemCount(menu);
    ASSERT_GE(count, 2);
    EXPECT_EQ(::GetMenuItemID(menu, count - 1), static_cast<UINT>(otdr::kAboutCommand));
    wchar_t text[64] = {};
    ::GetMenuStringW(menu, static_cast<UINT>(count - 1), text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"关于 Download(&A)...");
    EXPECT_TRUE(::GetMenuState(menu, static_cast<UINT>(count - 2), MF_BYPOSITION) & MF_SEPARATOR);

    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    ui.join();
}

}  // namespace
