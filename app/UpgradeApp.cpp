/*
 * Owns the QApplication and runs the upgrade dialog with the real serial driver, shipped routines,
 * the platform file dialog and live port discovery.
 */
#include "UpgradeApp.h"

#include <memory>

#include "ClassicLook.h"
#include "FileChooser.h"
#include "PortListing.h"
#include "PosixSerialDriver.h"
#include "UpgradeDialog.h"
#include "UpgradeRoutines.h"

namespace otdr {

UpgradeApp::UpgradeApp(int& argc, char** argv) : application_(argc, argv) {
    QApplication::setApplicationName(QStringLiteral("otdr-upgrade"));
    // Runs after the QApplication member exists, which the style needs.
    applyClassicLook();
}

int UpgradeApp::run() {
    UpgradeDialog dialog(std::make_shared<PosixSerialDriver>(), shippedUpgradeRoutines(),
                         std::make_unique<DialogFileChooser>(),
                         [] { return presentSerialPorts(); });
    dialog.exec();
    return 0;
}

}  // namespace otdr
