#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "DialogTemplate.h"

// Drives otdr-upgrade.exe from outside, as a user would: it starts the
// program from a folder of its own, finds windows by caption and controls
// by id, and presses keys and buttons through the program's message queue.
namespace desktop {

using namespace std::chrono_literals;

// Polls until the condition holds or the time is up.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 20s);

std::wstring windowText(HWND window);
std::wstring className(HWND window);

// A top-level window of this caption that belongs to the process.
HWND findWindow(DWORD processId, const std::wstring& caption);
// Captions of the process's visible top-level windows, for failure reports.
std::wstring visibleCaptions(DWORD processId);
HWND waitForWindow(DWORD processId, const std::wstring& caption,
                   std::chrono::milliseconds limit = 20s);

// The control that has the keyboard focus in the window's thread.
HWND focusOf(HWND window);
// A key pressed and released where the focus is, through the message loop.
void pressKey(HWND window, UINT virtualKey);
// A push button clicked.
void click(HWND dialog, int id);

// A copy of the program in a fresh folder, started there.
class ProgramRun {
  public:
    ProgramRun();
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool started() const { return process_.hProcess != nullptr; }
    DWORD processId() const { return process_.dwProcessId; }
    // The main dialog, once it is on the screen.
    HWND mainDialog();
    bool waitForExit(std::chrono::milliseconds limit = 10s);
    bool hasExited();
    const std::filesystem::path& path() const { return program_; }

  private:
    std::filesystem::path folder_;
    std::filesystem::path program_;
    PROCESS_INFORMATION process_{};
    HWND mainDialog_ = nullptr;
};

// Dialog units of a template in pixels, as MapDialogRect gives them for a
// dialog of that font in this process (it answers only for its own windows).
class UnitProbe {
  public:
    explicit UnitProbe(const otdr::DialogTemplate& dialogTemplate);
    ~UnitProbe();
    UnitProbe(const UnitProbe&) = delete;
    UnitProbe& operator=(const UnitProbe&) = delete;

    bool valid() const { return window_ != nullptr; }
    RECT toPixels(int left, int top, int width, int height) const;

  private:
    HWND window_ = nullptr;
};

// The open-file dialog of the process, its file name field, and a file
// typed into it and confirmed.
HWND waitForOpenFileDialog(DWORD processId);
std::wstring fileNameField(HWND chooser);
bool chooseFile(HWND chooser, const std::wstring& path);

// A control's rectangle in its dialog's client coordinates.
RECT clientRect(HWND control);

// The window saved as a 24-bit .bmp file, as it is on the screen.
bool saveWindowPicture(HWND window, const std::filesystem::path& file);
// A rectangle of the screen, such as a window with its dropped list.
bool saveScreenPicture(const RECT& frame, const std::filesystem::path& file);

}  // namespace desktop
