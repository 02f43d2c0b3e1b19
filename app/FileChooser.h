#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace otdr {

// Asks the user for the firmware file. Tests answer in its place.
class FileChooser {
  public:
    virtual ~FileChooser() = default;

    // The full path of the chosen file, or nothing when the user cancels.
    // startPath is the previous choice, or empty.
    virtual std::optional<QString> chooseFirmwareFile(QWidget* owner, const QString& startPath) = 0;
};

// The platform's open-file dialog with the "Bin File(*.bin)" filter. A name
// typed without suffix gets ".bin"; whether the file exists is the worker's
// business.
class DialogFileChooser final : public FileChooser {
  public:
    std::optional<QString> chooseFirmwareFile(QWidget* owner, const QString& startPath) override;
};

}  // namespace otdr
