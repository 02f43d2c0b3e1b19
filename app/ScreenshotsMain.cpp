// Renders the README pictures: the main dialog in the middle of a firmware
// upgrade, its port list dropped down, the help box and the About box.
// Usage: otdr-upgrade-screenshots DIR

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <cstdio>
#include <memory>

#include "AboutDialog.h"
#include "AppResources.h"
#include "FileChooser.h"
#include "HelpDialog.h"
#include "PosixSerialDriver.h"
#include "TemplateBuilder.h"
#include "TransferTexts.h"
#include "UpgradeApp.h"
#include "UpgradeDialog.h"

namespace {

// Used as the firmware bar's upper end and the number in its status line; the position is about
// 62% of it.
constexpr int kSampleSize = 300000;
constexpr int kSamplePosition = 187000;

class FixedChooser final : public otdr::FileChooser {
  public:
    // A fixed path, so browse() fills the path field without opening a file dialog.
    std::optional<QString> chooseFirmwareFile(QWidget*, const QString&) override {
        return QStringLiteral("/home/service/firmware/otdr-main.bin");
    }
};

bool save(QWidget& window, const QDir& directory, const char* name) {
    // Shown first so the window is laid out before it is grabbed.
    window.show();
    const bool saved = window.grab().save(directory.filePath(QString::fromUtf8(name)));
    if (!saved) std::fprintf(stderr, "cannot write %s\n", name);
    return saved;
}

// Adapters as a technician's machine shows them.
std::vector<otdr::PresentPort> samplePorts() {
    return {{"/dev/ttyACM0", "USB CDC Serial"},
            {"/dev/ttyUSB0", "FT232R USB UART"},
            {"/dev/ttyUSB1", "CP2102 USB to UART Bridge Controller"}};
}

// The dropped list is a window of its own; the picture shows it over the dialog.
bool savePortList(const QDir& directory, const char* name) {
    // A separate dialog with the sample adapters as discovery, so dropping the list refills it
    // with them.
    otdr::UpgradeDialog dialog(std::make_shared<otdr::PosixSerialDriver>(), otdr::UpgradeRoutines{},
                               std::make_unique<FixedChooser>(), samplePorts);
    dialog.show();
    auto* ports = otdr::findControl<QComboBox>(dialog, otdr::ids::kPortList);
    ports->showPopup();
    // Lets the popup window get shown and positioned before its place is read.
    QApplication::processEvents();
    QWidget* popup = ports->view()->window();
    const QPoint popupAt = dialog.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
    // The picture spans the dialog and the popup, which may reach below or beyond it, so the
    // area's origin may be negative.
    const QRect area = dialog.rect().united(QRect(popupAt, popup->size()));
    QPixmap picture(area.size());
    // White fills any corner neither window covers.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawPixmap(-area.topLeft(), dialog.grab());
    painter.drawPixmap(popupAt - area.topLeft(), popup->grab());
    painter.end();
    // Closed before the dialog goes out of scope.
    ports->hidePopup();
    const bool saved = picture.save(directory.filePath(QString::fromUtf8(name)));
    if (!saved) std::fprintf(stderr, "cannot write %s\n", name);
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    // Exits with 2 on a wrong argument count and with 1 when any picture fails to save.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    // Creates the QApplication and the classic style before any widget exists; run() is never
    // called.
    otdr::UpgradeApp app(argc, argv);
    const QDir directory(QString::fromLocal8Bit(argv[1]));

    otdr::UpgradeDialog dialog(std::make_shared<otdr::PosixSerialDriver>(), otdr::UpgradeRoutines{},
                               std::make_unique<FixedChooser>(), otdr::PortDiscovery{});
    dialog.browse();
    // Set directly on the window's thread, as a worker would through its host, so the picture
    // shows a transfer under way.
    dialog.setStatusText(otdr::StatusLineId::Firmware,
                         otdr::texts::withNumber(otdr::texts::kTransferStatus, kSampleSize));
    dialog.setProgressRange32(otdr::ProgressBarId::Firmware, kSampleSize);
    dialog.setProgressPosition(otdr::ProgressBarId::Firmware, kSamplePosition);

    otdr::HelpDialog help(&dialog);
    otdr::AboutDialog about(&dialog);
    // The && chain stops at the first picture that cannot be written.
    const bool saved =
        save(dialog, directory, "main-dialog.png") && save(help, directory, "help-dialog.png") &&
        save(about, directory, "about-dialog.png") && savePortList(directory, "port-list.png");
    return saved ? 0 : 1;
}
