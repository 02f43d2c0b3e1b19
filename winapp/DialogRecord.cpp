/*
 * Builds a DLGTEMPLATEEX record as a vector of 16-bit words from a DialogTemplate: first the
 * header, caption and font, then one DWORD-aligned item per control. Styles come from each
 * control's kind and flags. Button, edit, static and combo box classes are written as predefined
 * ordinals; progress bar and rich edit are written by class name. The pointer returned by get
 * points into words_, so it is valid only while the DialogRecord lives.
 */
#include "DialogRecord.h"

#include <commctrl.h>

#include "DialogResources.h"
#include "Utf16.h"

namespace otdr {
namespace {

// Version 1 followed by the signature 0xFFFF marks the extended template format.
constexpr WORD kExtendedVersion = 1;
constexpr WORD kExtendedSignature = 0xFFFF;
// 0xFFFF in a class or title field means the next word is an ordinal, not a string.
constexpr WORD kOrdinal = 0xFFFF;
// Ordinals of the predefined system classes.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;
constexpr WORD kComboBoxClass = 0x0085;
// Written by name, since this class has no predefined ordinal.
constexpr const wchar_t* kRichEditClass = L"RICHEDIT";

// Style bits that depend on the kind, plus the default-button and read-only flags; controlStyle
// adds the bits common to all kinds.
DWORD kindStyle(const ControlTemplate& control) {
    const bool readOnly = (control.flags & kReadOnly) != 0;
    switch (control.kind) {
        case ControlKind::PushButton:
            return (control.flags & kDefaultButton) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        case ControlKind::GroupBox:
            return BS_GROUPBOX;
        case ControlKind::Edit:
            return ES_LEFT | (readOnly ? ES_READONLY : 0);
        case ControlKind::Label:
            return SS_LEFT | SS_NOPREFIX;
        case ControlKind::ComboBox:
            return CBS_DROPDOWN;
        case ControlKind::ProgressBar:
            return 0;
        case ControlKind::RichEdit:
            return ES_LEFT | (readOnly ? ES_READONLY : 0);
        case ControlKind::Icon:
            return SS_ICON;
    }
    // Reached only for a value outside the listed kinds.
    return 0;
}

}  // namespace

const wchar_t* DialogRecord::windowClass(ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton:
        case ControlKind::GroupBox:
            return WC_BUTTONW;
        case ControlKind::Edit:
            return WC_EDITW;
        case ControlKind::Label:
        case ControlKind::Icon:
            return WC_STATICW;
        case ControlKind::ComboBox:
            return WC_COMBOBOXW;
        case ControlKind::ProgressBar:
            return PROGRESS_CLASSW;
        case ControlKind::RichEdit:
            return kRichEditClass;
    }
    return WC_STATICW;
}

DWORD DialogRecord::controlStyle(const ControlTemplate& control) {
    // WS_CHILD is always set; WS_VISIBLE is set unless the template hides the control.
    DWORD style = WS_CHILD | kindStyle(control);
    if ((control.flags & kHidden) == 0) style |= WS_VISIBLE;
    if (control.flags & kTabStop) style |= WS_TABSTOP;
    if (control.flags & kBorder) style |= WS_BORDER;
    if (control.flags & kVerticalScroll) style |= WS_VSCROLL;
    if (control.flags & kAutoHorizontalScroll) style |= ES_AUTOHSCROLL;
    if (control.flags & kMultiLine) style |= ES_MULTILINE;
    return style;
}

DWORD DialogRecord::dialogStyle(const DialogTemplate& dialogTemplate) {
    // Every dialog is a centred modal popup with a caption and the template's font; the system
    // menu, minimise box and initial visibility are optional.
    DWORD style = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION;
    if (dialogTemplate.flags & kWindowMenu) style |= WS_SYSMENU;
    if (dialogTemplate.flags & kMinimizeFlag) style |= WS_MINIMIZEBOX;
    if (dialogTemplate.flags & kVisibleAtStart) style |= WS_VISIBLE;
    return style;
}

void DialogRecord::putDword(DWORD value) {
    // Low word first, so 0x00010002 is written as 0x0002 and then 0x0001, matching the record's
    // little-endian DWORDs.
    putWord(LOWORD(value));
    putWord(HIWORD(value));
}

void DialogRecord::putText(const wchar_t* text) {
    // Each wchar_t goes in as one WORD, and a zero word ends the text.
    for (; *text; ++text) putWord(static_cast<WORD>(*text));
    putWord(0);
}

void DialogRecord::alignToDword() {
    // Items must start on DWORD boundaries and words_ counts WORDs, so an odd count gets one
    // padding word: 23 words become 24.
    if (words_.size() % 2) putWord(0);
}

DialogRecord::DialogRecord(const DialogTemplate& dialogTemplate, DWORD extraStyle) {
    putWord(kExtendedVersion);
    putWord(kExtendedSignature);
    putDword(0);  // help id
    // Extended style: a taskbar button only when the template asks for one.
    putDword((dialogTemplate.flags & kTaskbarEntry) ? WS_EX_APPWINDOW : 0);
    putDword(dialogStyle(dialogTemplate) | extraStyle);
    // The item count must equal the number of putControl calls made at the end.
    putWord(static_cast<WORD>(dialogTemplate.controls.size()));
    // x and y stay 0; DS_CENTER places the dialog.
    putWord(0);
    putWord(0);
    putWord(static_cast<WORD>(dialogTemplate.size.width));
    putWord(static_cast<WORD>(dialogTemplate.size.height));
    putWord(0);  // no menu
    putWord(0);  // the dialog class
    putText(utf16(dialogTemplate.caption).c_str());
    // Font block: point size, then weight, then italic in the low byte and character set in the
    // high byte of one word, then the face name.
    putWord(static_cast<WORD>(dialogTemplate.font.points));
    putWord(FW_NORMAL);
    putWord(MAKEWORD(FALSE, DEFAULT_CHARSET));  // italic, character set
    putText(utf16(faceName(dialogTemplate.font.face)).c_str());
    for (const ControlTemplate& control : dialogTemplate.controls) putControl(control);
}

void DialogRecord::putControl(const ControlTemplate& control) {
    // Every item is preceded by variable-length text, either the font face or the previous item's
    // creation-data word after its title, so each item is aligned first.
    alignToDword();
    putDword(0);  // help id
    putDword(0);  // extended style
    putDword(controlStyle(control));
    putWord(static_cast<WORD>(control.rect.left));
    putWord(static_cast<WORD>(control.rect.top));
    putWord(static_cast<WORD>(control.rect.width));
    putWord(static_cast<WORD>(control.rect.height));
    putDword(static_cast<DWORD>(control.id));  // kNoControlId is -1, as Windows has it
    // Standard classes are written as 0xFFFF plus their ordinal; progress bar and rich edit are
    // written as class names.
    switch (control.kind) {
        case ControlKind::PushButton:
        case ControlKind::GroupBox:
            putWord(kOrdinal);
            putWord(kButtonClass);
            break;
        case ControlKind::Edit:
            putWord(kOrdinal);
            putWord(kEditClass);
            break;
        case ControlKind::Label:
        case ControlKind::Icon:
            putWord(kOrdinal);
            putWord(kStaticClass);
            break;
        case ControlKind::ComboBox:
            putWord(kOrdinal);
            putWord(kComboBoxClass);
            break;
        case ControlKind::ProgressBar:
        case ControlKind::RichEdit:
            putText(windowClass(control.kind));
            break;
    }
    // An icon control's title is the ordinal of the application icon resource instead of text.
    if (control.kind == ControlKind::Icon) {
        putWord(kOrdinal);
        putWord(static_cast<WORD>(kAppIconId));
    } else {
        putText(utf16(control.text).c_str());
    }
    putWord(0);  // no creation data
}

}  // namespace otdr
