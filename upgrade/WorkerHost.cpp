/*
 * By default the port name is the COM name for the list position, else empty.
 */
#include "WorkerHost.h"

#include "PortNames.h"

namespace otdr {

std::string WorkerHost::selectedPortName() {
    return comNameForPosition(selectedPortPosition()).value_or(std::string());
}

}  // namespace otdr
