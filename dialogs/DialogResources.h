#pragma once

#include <array>

#include "DialogTemplate.h"
#include "WorkerHost.h"

namespace otdr {

// Control ids of the dialogs. The bars and status lines share theirs with
// the worker interface.
namespace ids {
inline constexpr int kConfirm = 1;  // Enter; "Help" on the main dialog
inline constexpr int kCancel = 2;   // Escape; "Exit" on the main dialog
inline constexpr int kPathEdit = 1002;
inline constexpr int kFirmwareDownload = 1003;
inline constexpr int kBrowse = 1004;
inline constexpr int kPortList = 1006;
inline constexpr int kLanguageList = 1007;
inline constexpr int kLanguageDownload = 1008;
inline constexpr int kFirmwareProgress = static_cast<int>(ProgressBarId::Firmware);
inline constexpr int kLanguageProgress = static_cast<int>(ProgressBarId::Language);
inline constexpr int kFirmwareStatus = static_cast<int>(StatusLineId::Firmware);
inline constexpr int kLanguageStatus = static_cast<int>(StatusLineId::Language);
inline constexpr int kHelpBox = 1016;
}  // namespace ids

const DialogTemplate& mainDialogTemplate();   // 102
const DialogTemplate& helpDialogTemplate();   // 130
const DialogTemplate& aboutDialogTemplate();  // 100

inline constexpr std::array<const char*, 4> kPortEntries = {"COM1", "COM2", "COM3", "COM4"};
inline constexpr std::array<const char*, 3> kLanguageEntries = {
    "English & Simple Chinese", "English & Spanish", "English & Portuguese"};

// Icon 128: the application's icon, also shown on the About box.
inline constexpr int kAppIconId = 128;

// String 101: the About entry, and the window-menu command it raises.
inline constexpr int kAboutEntryStringId = 101;
inline constexpr const char* kAboutEntryText = "关于 Download(&A)...";
inline constexpr int kAboutCommand = 16;

// The file chooser's one filter and the suffix it adds to a bare name.
inline constexpr const char* kFirmwareFilter = "Bin File(*.bin)";
inline constexpr const char* kFirmwarePattern = "*.bin";
inline constexpr const char* kFirmwareSuffix = "bin";
// The file chooser's answer, terminating zero included.
inline constexpr int kFirmwarePathBuffer = 260;

// Closing while a run holds the port would leave it without its window.
inline constexpr const char* kCloseWhileRunningText =
    "An upgrade is running. Close the program when it has finished or failed.";

}  // namespace otdr
