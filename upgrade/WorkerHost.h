#pragma once

#include <cstdint>
#include <string>

namespace otdr {

// Control ids of the main window that a worker addresses.
enum class ProgressBarId : int { Firmware = 1009, Language = 1010 };
enum class StatusLineId : int { Firmware = 1011, Language = 1012 };

// Everything an upgrade worker may use of the window that started it.
// Every call is synchronous: it returns only after the window has applied
// the change or, for a message, after the user has dismissed it.
class WorkerHost {
  public:
    virtual ~WorkerHost() = default;

    // Selected positions of the port list and the language list, -1 for none.
    virtual int selectedPortPosition() = 0;
    virtual int selectedLanguagePosition() = 0;

    // The port to open. The window maps its list position to "COM1".."COM4";
    // a front end that takes a port name or device path overrides this.
    virtual std::string selectedPortName();

    virtual std::string firmwarePath() = 0;

    virtual void setProgressRange32(ProgressBarId bar, std::uint32_t upper) = 0;
    virtual void setProgressRange100(ProgressBarId bar) = 0;
    virtual void setProgressPosition(ProgressBarId bar, std::uint32_t position) = 0;

    // An empty text clears the line.
    virtual void setStatusText(StatusLineId line, const std::string& text) = 0;

    // One OK button, no icon; returns when dismissed.
    virtual void showMessage(const std::string& text, const std::string& caption) = 0;
};

}  // namespace otdr
