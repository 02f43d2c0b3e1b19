/*
 * Registers the standard and progress bar common control classes, then builds the main window with
 * the platform serial driver, the shipped upgrade routines and a port lister, and runs it until it
 * closes.
 */
#include <windows.h>
// Needs windows.h before it.
#include <commctrl.h>

#include "MainWindow.h"
#include "PlatformSerialDriver.h"
#include "PortListing.h"
#include "UpgradeRoutines.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    otdr::MainWindow window(otdr::makePlatformSerialDriver(), otdr::shippedUpgradeRoutines(),
                            [] { return otdr::presentSerialPorts(); });
    window.run();
    return 0;
}
