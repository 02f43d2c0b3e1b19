/*
 * Hands the command line to UpgradeApp and exits with what its run returns.
 */
#include "UpgradeApp.h"

int main(int argc, char** argv) {
    otdr::UpgradeApp app(argc, argv);
    return app.run();
}
