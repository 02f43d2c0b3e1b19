#pragma once

#include <QApplication>

namespace otdr {

// The program: sets up the application, runs the main dialog until it ends,
// then ends. The dialog's result is not looked at.
class UpgradeApp {
  public:
    UpgradeApp(int& argc, char** argv);
    int run();

  private:
    QApplication application_;
};

}  // namespace otdr
