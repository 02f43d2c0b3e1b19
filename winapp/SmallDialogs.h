#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace otdr {

// Help (template 130) and About (template 100), modal over owner. Help
// stays unopened, silently, when the rich edit library cannot be loaded.
void showHelp(HWND owner);
void showAbout(HWND owner);

// The firmware file chooser; the answer is a full path, nothing when the
// user cancels.
std::optional<std::wstring> chooseFirmwareFile(HWND owner, const std::wstring& startPath);

}  // namespace otdr
