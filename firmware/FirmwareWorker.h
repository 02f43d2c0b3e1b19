#pragma once

#include "SerialDriver.h"
#include "WorkerHost.h"

namespace otdr {

// One whole firmware upgrade: load the chosen file, open the port in the
// firmware profile, password and size handshake, the file byte by byte, then
// the instrument's flash-progress reports. Ends at the first failure with one
// message to the user; the port is closed at every end.
class FirmwareWorker {
  public:
    FirmwareWorker(WorkerHost& host, SerialDriver& driver) : host_(host), driver_(driver) {}

    // Returns 0 at every end, as a thread routine does.
    int run();

  private:
    WorkerHost& host_;
    SerialDriver& driver_;
};

}  // namespace otdr
