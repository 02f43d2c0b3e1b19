/*
 * Runs the Help and About boxes as modal dialogs built in memory from templates and runs the
 * common file chooser for firmware. Both boxes share one dialog procedure that ends them on OK or
 * Cancel. Help first makes sure the rich edit library is loaded, once per process, and is skipped
 * when it cannot be. The chooser starts from the given path, cut to fit its buffer, and hands back
 * the path the user picked.
 */
#include "SmallDialogs.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "DialogRecord.h"
#include "DialogResources.h"
#include "Utf16.h"

namespace otdr {
namespace {

// Returning TRUE for WM_INITDIALOG lets the system give the default control focus; OK or Cancel
// ends the box with that button's id, which runModal does not use.
INT_PTR CALLBACK confirmOrCancel(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        ::EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// The record stays alive until DialogBoxIndirectParamW returns, which happens only when the box
// has ended.
void runModal(const DialogTemplate& dialogTemplate, HWND owner) {
    const DialogRecord record(dialogTemplate);
    ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), record.get(), owner, confirmOrCancel, 0);
}

// The library registers the RICHEDIT class; it is loaded once and stays.
bool richEditLoaded() {
    // As a function-local static, LoadLibraryW runs only on the first call, so a failed load is
    // not tried again on later calls.
    static const HMODULE library = ::LoadLibraryW(L"RICHED32.DLL");
    return library != nullptr;
}

}  // namespace

void showHelp(HWND owner) {
    if (!richEditLoaded()) return;
    runModal(helpDialogTemplate(), owner);
}

void showAbout(HWND owner) { runModal(aboutDialogTemplate(), owner); }

// The filter is a description and a pattern, each ended by a pushed NUL; the wstring's own
// terminator then adds the final NUL that ends the list.
std::optional<std::wstring> chooseFirmwareFile(HWND owner, const std::wstring& startPath) {
    std::wstring filter = utf16(kFirmwareFilter);
    filter.push_back(L'\0');
    filter += utf16(kFirmwarePattern);
    filter.push_back(L'\0');
    const std::wstring suffix = utf16(kFirmwareSuffix);

    // A start path longer than the buffer is cut to size minus one characters, so the last element
    // stays NUL; for example, a 260-element buffer takes the first 259.
    std::vector<wchar_t> name(kFirmwarePathBuffer, L'\0');
    std::copy_n(startPath.begin(), std::min<std::size_t>(startPath.size(), name.size() - 1),
                name.begin());
    OPENFILENAMEW chooser{};
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = owner;
    chooser.lpstrFilter = filter.c_str();
    chooser.lpstrFile = name.data();
    chooser.nMaxFile = static_cast<DWORD>(name.size());
    chooser.lpstrDefExt = suffix.c_str();
    chooser.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    // Cancel and failure both return false and give no answer; on success the chosen path has been
    // written into name, which is read up to its first NUL.
    if (!::GetOpenFileNameW(&chooser)) return std::nullopt;
    return std::wstring(name.data());
}

}  // namespace otdr
