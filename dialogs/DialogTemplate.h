#pragma once

#include <cstdint>
#include <span>

namespace otdr {

// A dialog described as data: size and control rectangles in dialog units,
// which scale with the dialog font. Each front end turns it into windows of
// its own platform.

enum class ControlKind : std::uint8_t {
    PushButton,
    GroupBox,
    Edit,
    Label,
    ComboBox,
    ProgressBar,
    RichEdit,
    Icon,
};

enum ControlFlag : unsigned {
    kTabStop = 1u << 0,
    kDefaultButton = 1u << 1,
    kHidden = 1u << 2,
    kReadOnly = 1u << 3,
    kBorder = 1u << 4,
    kVerticalScroll = 1u << 5,
    kAutoHorizontalScroll = 1u << 6,
    kMultiLine = 1u << 7,
};

// Frame of a dialog window beyond its modal frame and caption bar.
enum DialogFlag : unsigned {
    kWindowMenu = 1u << 0,  // and with it the close box
    kMinimizeFlag = 1u << 1,
    kTaskbarEntry = 1u << 2,
    kVisibleAtStart = 1u << 3,
};

// Controls that nothing addresses.
inline constexpr int kNoControlId = -1;

struct DluRect {
    int left;
    int top;
    int width;
    int height;
};

struct DluSize {
    int width;
    int height;
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text;  // UTF-8
    DluRect rect;
    unsigned flags;
};

// The two faces the dialogs ask for; each maps to a font this platform has.
enum class DialogFace : std::uint8_t { SongTi, System };

struct DialogFont {
    DialogFace face;
    int points;
};

// The face name a template records, UTF-8.
const char* faceName(DialogFace face);

struct DialogTemplate {
    int id;
    const char* caption;  // UTF-8, shown as it is
    DialogFont font;
    DluSize size;
    unsigned flags;
    std::span<const ControlTemplate> controls;  // template order is tab order
};

}  // namespace otdr
