#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SerialDriver.h"
#include "WorkerHost.h"

namespace otdr {

// A firmware file's bytes, read once; runs that send them only read them.
using FirmwareBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// One whole firmware upgrade: load the chosen file, open the port in the
// firmware profile, password and size handshake, the file byte by byte, then
// the instrument's flash-progress reports. Ends at the first failure with one
// message to the user; the port is closed at every end.
class FirmwareWorker {
  public:
    FirmwareWorker(WorkerHost& host, SerialDriver& driver) : host_(host), driver_(driver) {}
    // Sends bytes already read from the chosen file instead of reading it;
    // the run lets go of them once they are sent.
    FirmwareWorker(WorkerHost& host, SerialDriver& driver, FirmwareBytes loaded)
        : host_(host), driver_(driver), loaded_(std::move(loaded)) {}

    // Returns 0 at every end, as a thread routine does.
    int run();

  private:
    WorkerHost& host_;
    SerialDriver& driver_;
    FirmwareBytes loaded_;
};

// The file steps of a run on their own: reads the file the host names, or
// tells the user why it cannot, with the run's own messages. Null then.
FirmwareBytes loadChosenFirmware(WorkerHost& host);

// The bytes a run would send from the file at `path`, read without a word;
// null where a run would refuse the file.
FirmwareBytes readFirmwareBytes(const std::string& path);

}  // namespace otdr
