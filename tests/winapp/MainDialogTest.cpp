/*
 * Checks the program's main dialog from outside against otdr::mainDialogTemplate(): control ids,
 * classes, visibility, tab stops, styles and pixel rectangles. It then checks the initial list and
 * field contents, the executable's icon, version and manifest resources, and what Enter, Escape,
 * the window menu and refused actions do. The MainDialog fixture gives each test a fresh
 * ProgramRun and stops the test in SetUp when the program does not start or its main dialog does
 * not appear. Tests that do not close the program leave it to the run's destructor.
 */
#include <gtest/gtest.h>
#include <windows.h>
// Needs windows.h before it.
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DesktopDriver.h"
#include "DialogResources.h"

namespace {

using namespace std::chrono_literals;
namespace ids = otdr::ids;

// Gives the window class that a child of each control kind must report. A kind not listed returns
// an empty string, so its class check fails.
const wchar_t* expectedClass(otdr::ControlKind kind) {
    switch (kind) {
        case otdr::ControlKind::PushButton:
        case otdr::ControlKind::GroupBox:
            return L"Button";
        case otdr::ControlKind::Edit:
            return L"Edit";
        case otdr::ControlKind::Label:
        case otdr::ControlKind::Icon:
            return L"Static";
        case otdr::ControlKind::ComboBox:
            return L"ComboBox";
        case otdr::ControlKind::ProgressBar:
            return L"msctls_progress32";
        case otdr::ControlKind::RichEdit:
            return L"RICHEDIT";
    }
    return L"";
}

// Reads a combo box entry by index into a 128-character buffer. An invalid index leaves the buffer
// empty.
std::wstring listEntry(HWND dialog, int listId, int position) {
    wchar_t text[128] = {};
    ::SendDlgItemMessageW(dialog, listId, CB_GETLBTEXT, static_cast<WPARAM>(position),
                          reinterpret_cast<LPARAM>(text));
    return text;
}

std::string resourceText(const std::filesystem::path& program, int id, int type) {
    // The executable is loaded only as resource data, so none of its code runs. The result is the
    // raw bytes of the resource with that id and type, or empty when the file or the resource is
    // missing. The bytes are copied before FreeLibrary releases the mapping.
    HMODULE exe = ::LoadLibraryExW(program.c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!exe) return {};
    std::string text;
    if (HRSRC found = ::FindResourceW(exe, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type))) {
        const auto* bytes = static_cast<const char*>(::LockResource(::LoadResource(exe, found)));
        text.assign(bytes, ::SizeofResource(exe, found));
    }
    ::FreeLibrary(exe);
    return text;
}

std::wstring controlText(HWND dialog, int id) {
    return desktop::windowText(::GetDlgItem(dialog, id));
}

class MainDialog : public testing::Test {
  protected:
    void SetUp() override {
        // An ASSERT in SetUp ends the test before its body runs.
        ASSERT_TRUE(program.started());
        dialog = program.mainDialog();
        ASSERT_NE(dialog, nullptr);
    }

    desktop::ProgramRun program;
    HWND dialog = nullptr;
};

TEST_F(MainDialog, EveryControlOfTheTemplateAtItsPlace) {
    const otdr::DialogTemplate& main = otdr::mainDialogTemplate();
    RECT client{};
    ::GetClientRect(dialog, &client);
    const desktop::UnitProbe units(main);
    ASSERT_TRUE(units.valid());
    // The whole template size is mapped from origin 0,0, so right and bottom are the client width
    // and height expected in pixels.
    const RECT size = units.toPixels(0, 0, main.size.width, main.size.height);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);
    // The window menu carries the About entry.
    EXPECT_TRUE(::GetWindowLongW(dialog, GWL_STYLE) & WS_SYSMENU);
    // This extended style gives the dialog its own taskbar button.
    EXPECT_TRUE(::GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW);

    // Children come in creation order, which is template order.
    HWND child = ::GetWindow(dialog, GW_CHILD);
    // Walks the template and the child chain in step. The null check after the loop catches
    // children the template does not have.
    for (const otdr::ControlTemplate& control : main.controls) {
        SCOPED_TRACE(control.text);
        SCOPED_TRACE(control.id);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(static_cast<int>(::GetWindowLongPtrW(child, GWLP_ID)), control.id);
        EXPECT_EQ(desktop::className(child), expectedClass(control.kind));
        // A child must be visible exactly when the template lacks kHidden, and must have a tab
        // stop exactly when it has kTabStop.
        EXPECT_EQ(::IsWindowVisible(child) != 0, (control.flags & otdr::kHidden) == 0);
        EXPECT_EQ((::GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP) != 0,
                  (control.flags & otdr::kTabStop) != 0);

        const RECT expected = units.toPixels(control.rect.left, control.rect.top,
                                             control.rect.width, control.rect.height);
        const RECT actual = desktop::clientRect(child);
        EXPECT_EQ(actual.left, expected.left);
        EXPECT_EQ(actual.top, expected.top);
        EXPECT_EQ(actual.right, expected.right);
        // A combo box's template height includes its dropped list.
        if (control.kind != otdr::ControlKind::ComboBox) {
            EXPECT_EQ(actual.bottom, expected.bottom);
        }
        child = ::GetWindow(child, GW_HWNDNEXT);
    }
    EXPECT_EQ(child, nullptr);

    // Enter from a control that is not a push button triggers the default push button, so kConfirm
    // must carry that style.
    const LONG help = ::GetWindowLongW(::GetDlgItem(dialog, ids::kConfirm), GWL_STYLE);
    EXPECT_EQ(help & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_TRUE(::GetWindowLongW(::GetDlgItem(dialog, ids::kPathEdit), GWL_STYLE) & ES_READONLY);
    for (int list : {ids::kPortList, ids::kLanguageList}) {
        // The low two style bits hold the combo type, which tells CBS_SIMPLE, CBS_DROPDOWN and
        // CBS_DROPDOWNLIST apart. Both lists must accept typed text.
        EXPECT_EQ(::GetWindowLongW(::GetDlgItem(dialog, list), GWL_STYLE) & 3, CBS_DROPDOWN);
    }
}

TEST_F(MainDialog, StartsWithCom1TheFirstPairAndEmptyLines) {
    const auto ports =
        static_cast<int>(::SendDlgItemMessageW(dialog, ids::kPortList, CB_GETCOUNT, 0, 0));
    // The first four port entries are fixed; the ports found on the machine follow them.
    ASSERT_GE(ports, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(listEntry(dialog, ids::kPortList, i), L"COM" + std::to_wstring(i + 1));
    // Below them the ports present, in order; Wine registers those that the
    // prefix maps, COM5 and COM12 among them, and never repeats COM1..COM4.
    std::vector<std::wstring> added;
    for (int i = 4; i < ports; ++i) added.push_back(listEntry(dialog, ids::kPortList, i));
    const auto com5 = std::find(added.begin(), added.end(), L"COM5");
    const auto com12 = std::find(added.begin(), added.end(), L"COM12");
    // Compares iterators. A missing COM5 gives end(), which is never below COM12's position, so
    // the check fails both then and when COM12 comes first.
    EXPECT_LT(com5, com12) << testing::PrintToString(added);
    EXPECT_NE(com12, added.end()) << testing::PrintToString(added);
    for (const std::wstring& entry : added) {
        EXPECT_EQ(entry.rfind(L"COM", 0), 0u);
        // stoi throws on a name with no number after "COM", and gtest reports that as a failure.
        EXPECT_GE(std::stoi(entry.substr(3)), 5);
    }
    ASSERT_EQ(::SendDlgItemMessageW(dialog, ids::kLanguageList, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(listEntry(dialog, ids::kLanguageList, 0), L"English & Simple Chinese");
    EXPECT_EQ(listEntry(dialog, ids::kLanguageList, 1), L"English & Spanish");
    EXPECT_EQ(listEntry(dialog, ids::kLanguageList, 2), L"English & Portuguese");
    // A combo's own text shows its initial selection, the first entry of each list.
    EXPECT_EQ(controlText(dialog, ids::kPortList), L"COM1");
    EXPECT_EQ(controlText(dialog, ids::kLanguageList), L"English & Simple Chinese");
    for (int id : {ids::kPathEdit, ids::kFirmwareStatus, ids::kLanguageStatus}) {
        EXPECT_EQ(controlText(dialog, id), L"");
    }
    for (int bar : {ids::kFirmwareProgress, ids::kLanguageProgress}) {
        EXPECT_EQ(::SendDlgItemMessageW(dialog, bar, PBM_GETPOS, 0, 0), 0);
    }
    // The focus starts on kCancel rather than on a text field.
    EXPECT_EQ(desktop::focusOf(dialog), ::GetDlgItem(dialog, ids::kCancel));
}

// Wine answers WM_GETICON only inside the program, so the icon is looked
// for where the window takes it from: the program's resources.
TEST_F(MainDialog, ProgramCarriesIcon128Version160AndItsManifest) {
    // Loaded as image resource data, so its icons can be read without running this copy.
    HMODULE exe = ::LoadLibraryExW(program.path().c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(exe, nullptr);
    // LoadImageW picks the image in the icon group nearest the size asked for. The mask bitmap's
    // width shows which one it gave, so each size must exist as its own image.
    for (int size : {32, 16}) {
        SCOPED_TRACE(size);
        auto icon = static_cast<HICON>(
            ::LoadImageW(exe, MAKEINTRESOURCEW(otdr::kAppIconId), IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(::GetIconInfo(icon, &info));
        BITMAP picture{};
        ::GetObjectW(info.hbmMask, sizeof picture, &picture);
        EXPECT_EQ(picture.bmWidth, size);
        ::DeleteObject(info.hbmMask);
        // GetIconInfo hands out bitmaps that the caller deletes; a monochrome icon has no colour
        // bitmap.
        if (info.hbmColor) ::DeleteObject(info.hbmColor);
        ::DestroyIcon(icon);
    }
    ::FreeLibrary(exe);

    DWORD ignored = 0;
    std::vector<char> version(::GetFileVersionInfoSizeW(program.path().c_str(), &ignored));
    // A size of zero means no version resource, which this assertion catches.
    ASSERT_FALSE(version.empty());
    ASSERT_TRUE(::GetFileVersionInfoW(program.path().c_str(), 0, static_cast<DWORD>(version.size()),
                                      version.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(version.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // The most significant dword holds the major version in its high word and the minor in its low
    // word: 1 and 60.
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), 1);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), 60);

    const std::string manifest = resourceText(program.path(), 1, 24);  // RT_MANIFEST
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos);
    EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos);
}

TEST_F(MainDialog, EnterOpensHelpEscapeClosesItThenEndsTheProgram) {
    // Enter on a focused push button presses that button; from the path box
    // it is the invisible default button "Help".
    ::SendMessageW(dialog, WM_NEXTDLGCTL,
                   reinterpret_cast<WPARAM>(::GetDlgItem(dialog, ids::kPathEdit)), TRUE);
    desktop::pressKey(dialog, VK_RETURN);
    // The help box must hold an empty read-only rich edit, and the main dialog must stay visible
    // under it.
    HWND help = desktop::waitForWindow(program.processId(), L"Vantrex Download Tool Help");
    ASSERT_NE(help, nullptr);
    HWND box = ::GetDlgItem(help, ids::kHelpBox);
    EXPECT_EQ(desktop::className(box), L"RICHEDIT");
    EXPECT_EQ(desktop::windowText(box), L"");
    EXPECT_TRUE(::GetWindowLongW(box, GWL_STYLE) & ES_READONLY);
    EXPECT_TRUE(::IsWindowVisible(dialog));

    desktop::pressKey(help, VK_ESCAPE);
    ASSERT_TRUE(desktop::waitFor([&] { return !::IsWindow(help); }));
    // Escape closes the help window and must not end the program.
    EXPECT_FALSE(program.hasExited());

    // A second opening works as the first.
    desktop::pressKey(dialog, VK_RETURN);
    // The focus is not set again, so this Enter also depends on where the focus went after the
    // first help window closed.
    help = desktop::waitForWindow(program.processId(), L"Vantrex Download Tool Help");
    ASSERT_NE(help, nullptr);
    // This time help is closed with its kConfirm command instead of Escape.
    desktop::click(help, ids::kConfirm);
    ASSERT_TRUE(desktop::waitFor([&] { return !::IsWindow(help); }));

    desktop::pressKey(dialog, VK_ESCAPE);
    // Escape on the main dialog ends the program within the default 10 s.
    EXPECT_TRUE(program.waitForExit());
}

TEST_F(MainDialog, WindowMenuCommandOpensTheAboutBox) {
    ::PostMessageW(dialog, WM_SYSCOMMAND, otdr::kAboutCommand, 0);
    // The version line's id is not checked, so every child of the box is searched for its text.
    HWND about = desktop::waitForWindow(program.processId(), L"关于 Download");
    ASSERT_NE(about, nullptr);
    bool versionLine = false;
    for (HWND child = ::GetWindow(about, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        versionLine = versionLine || desktop::windowText(child) == L"Download 2.1 版";
    }
    EXPECT_TRUE(versionLine);
    EXPECT_EQ(controlText(about, ids::kConfirm), L"确定");
    // Enter closes the about box, and the program keeps running until the kCancel command.
    desktop::pressKey(about, VK_RETURN);
    EXPECT_TRUE(desktop::waitFor([&] { return !::IsWindow(about); }));
    EXPECT_FALSE(program.hasExited());

    desktop::click(dialog, ids::kCancel);  // "Exit"
    EXPECT_TRUE(program.waitForExit());
}

// One refused action: what names the trace, button is the command clicked, and a message box with
// this caption must show text starting with textStart.
struct RefusalCase {
    const char* what;
    const wchar_t* typedPort;  // nullptr: leave COM1
    int button;
    const wchar_t* caption;
    const wchar_t* textStart;
};

TEST_F(MainDialog, FailuresShowTheirMessageOwnedByTheWindow) {
    const RefusalCase cases[] = {
        {"firmware without a file", nullptr, ids::kFirmwareDownload, L"Warning",
         L"Please Select a bin file!"},
        {"a port name that names no port", L"USB0", ids::kLanguageDownload, L"Com Initialization",
         L"No COM port selected!"},
        // Typed, it is taken as the port, which this machine does not have.
        {"a typed port beyond COM4", L"com200", ids::kLanguageDownload, L"Com Initialization",
         L"Com Open Error"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases run in order in one program, so a typed port replaces the combo's text and
        // stays there for the cases after it.
        if (c.typedPort) ::SetDlgItemTextW(dialog, ids::kPortList, c.typedPort);
        desktop::click(dialog, c.button);
        HWND box = desktop::waitForWindow(program.processId(), c.caption, 10s);
        ASSERT_NE(box, nullptr);
        // The box must be owned by the main dialog rather than being ownerless.
        EXPECT_EQ(::GetWindow(box, GW_OWNER), dialog);
        // rfind at position 0 returns 0 only when the text starts with textStart.
        EXPECT_EQ(desktop::windowText(::GetDlgItem(box, 0xFFFF)).rfind(c.textStart, 0), 0u);
        EXPECT_EQ(::GetDlgItem(box, IDCANCEL), nullptr);  // a single OK button
        desktop::click(box, IDOK);
        ASSERT_TRUE(desktop::waitFor([&] { return !::IsWindow(box); }));
    }
    desktop::pressKey(dialog, VK_ESCAPE);
    EXPECT_TRUE(program.waitForExit());
}

}  // namespace
