/*
 * Holds the three dialog layouts as constant tables: the main window, the help box and the About
 * box. Each DialogTemplate points at its own control array, and the array's order is the tab
 * order. The front ends fetch the layouts through the accessor functions and build their own
 * windows from them.
 */
#include "DialogResources.h"

namespace otdr {
namespace {

using enum ControlKind;

// The hidden Help button comes first in the tab order and holds the default flag. Each progress
// bar sits just below its status line, inside the same group box.
constexpr ControlTemplate kMainControls[] = {
    {ids::kConfirm, PushButton, "Help", {298, 95, 61, 14}, kTabStop | kDefaultButton | kHidden},
    {ids::kCancel, PushButton, "Exit", {298, 119, 61, 14}, kTabStop},
    {kNoControlId, GroupBox, "Select Program", {7, 7, 274, 60}, 0},
    {ids::kPathEdit,
     Edit,
     "",
     {14, 23, 196, 15},
     kTabStop | kReadOnly | kBorder | kAutoHorizontalScroll},
    {ids::kFirmwareDownload, PushButton, "Download", {228, 23, 47, 14}, kTabStop},
    {ids::kBrowse, PushButton, "...", {209, 23, 14, 14}, kTabStop},
    {ids::kFirmwareStatus, Label, "", {15, 43, 257, 9}, 0},
    {kNoControlId, Label, "Select Com Port", {298, 13, 61, 8}, 0},
    {ids::kPortList, ComboBox, "", {297, 27, 62, 62}, kTabStop | kVerticalScroll},
    {kNoControlId, GroupBox, "Select Language", {7, 79, 273, 54}, 0},
    {ids::kLanguageList, ComboBox, "", {14, 93, 213, 83}, kTabStop | kVerticalScroll},
    {ids::kLanguageDownload, PushButton, "Download", {231, 91, 45, 14}, kTabStop},
    {ids::kLanguageStatus, Label, "", {15, 109, 234, 8}, 0},
    {ids::kFirmwareProgress, ProgressBar, "", {13, 53, 262, 11}, kBorder},
    {ids::kLanguageProgress, ProgressBar, "", {13, 119, 262, 11}, kBorder},
};

// The only button carries kConfirm, the id the header ties to Enter. The help text sits in a
// read-only, multi-line rich edit that scrolls vertically.
constexpr ControlTemplate kHelpControls[] = {
    {ids::kConfirm, PushButton, "Exit", {98, 165, 50, 14}, kTabStop | kDefaultButton},
    {ids::kHelpBox,
     RichEdit,
     "",
     {7, 7, 230, 153},
     kTabStop | kReadOnly | kBorder | kVerticalScroll | kMultiLine},
};

constexpr ControlTemplate kAboutControls[] = {
    {kNoControlId, Icon, "", {11, 17, 20, 20}, 0},
    {kNoControlId, Label, "Download 2.1 版", {40, 10, 119, 8}, 0},
    {ids::kConfirm, PushButton, "确定", {178, 7, 50, 14}, kTabStop | kDefaultButton},
};

// Without kWindowMenu, this dialog has no window menu and no close box, so it is left through its
// Exit button (kCancel).
constexpr DialogTemplate kMainDialog{
    102,        "OTDR Software&Language Upgrade Tool(V1.60)",    {DialogFace::SongTi, 9},
    {366, 142}, kMinimizeFlag | kTaskbarEntry | kVisibleAtStart, kMainControls};
// The help box uses the System face at 10 points, and its 244 by 186 size is measured in units of
// that font.
constexpr DialogTemplate kHelpDialog{
    130,          "Vantrex Download Tool Help", {DialogFace::System, 10}, {244, 186}, kWindowMenu,
    kHelpControls};
constexpr DialogTemplate kAboutDialog{100,       "关于 Download", {DialogFace::SongTi, 9},
                                      {235, 55}, kWindowMenu,     kAboutControls};

}  // namespace

// Any face other than System records the SongTi name.
const char* faceName(DialogFace face) { return face == DialogFace::System ? "System" : "宋体"; }

// Each accessor returns a reference to a constant that lives for the whole program.
const DialogTemplate& mainDialogTemplate() { return kMainDialog; }
const DialogTemplate& helpDialogTemplate() { return kHelpDialog; }
const DialogTemplate& aboutDialogTemplate() { return kAboutDialog; }

}  // namespace otdr
