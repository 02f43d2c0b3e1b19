#pragma once

#include <windows.h>

#include <vector>

#include "DialogTemplate.h"

namespace otdr {

// The in-memory DLGTEMPLATEEX record of a template, ready for
// DialogBoxIndirectParamW. Styles follow from each control's kind and flags.
class DialogRecord {
  public:
    // extraStyle: window styles this platform needs beyond the template's.
    explicit DialogRecord(const DialogTemplate& dialogTemplate, DWORD extraStyle = 0);

    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

    // Window class and styles a control of the template gets.
    static const wchar_t* windowClass(ControlKind kind);
    static DWORD controlStyle(const ControlTemplate& control);
    static DWORD dialogStyle(const DialogTemplate& dialogTemplate);

  private:
    void putWord(WORD value) { words_.push_back(value); }
    void putDword(DWORD value);
    void putText(const wchar_t* text);
    void alignToDword();
    void putControl(const ControlTemplate& control);

    std::vector<WORD> words_;
};

}  // namespace otdr
