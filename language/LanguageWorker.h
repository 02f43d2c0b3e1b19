#pragma once

#include "SerialDriver.h"
#include "WorkerHost.h"

namespace otdr {

// One whole language upgrade: open the port in the language profile,
// password and size handshake, learn the pack version, assemble the pack of
// the selected language, send it byte by byte, then follow the instrument's
// flash-progress reports. Ends at the first failure with one message; the
// port is closed at every end.
class LanguageWorker {
  public:
    LanguageWorker(WorkerHost& host, SerialDriver& driver) : host_(host), driver_(driver) {}

    // Returns 0 at every end, as a thread routine does.
    int run();

  private:
    WorkerHost& host_;
    SerialDriver& driver_;
};

}  // namespace otdr
