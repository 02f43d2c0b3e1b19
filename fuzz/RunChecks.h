#pragma once

#include <string>

#include "CheckingHost.h"
#include "Scenario.h"
#include "ScriptedDriver.h"

namespace otdr::fuzz {

// What must hold after any run, whatever the instrument did: the port is
// closed before every message and at the end; a failure shows one message
// and a success none; success only right after a progress byte 100; the
// first failure ends the run; nothing goes out after a refused handshake or
// a failed write; and what went out is the password, the size and the file
// or pack, byte for byte. Returns the first rule broken, empty if none.
std::string firstBrokenRule(const Scenario& scenario, const ScriptedDriver& driver,
                            const CheckingHost& host);

}  // namespace otdr::fuzz
