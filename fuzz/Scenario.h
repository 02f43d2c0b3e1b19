#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "ScriptedDriver.h"

namespace otdr::fuzz {

enum class Worker { Firmware, Language };

// Largest firmware file a fuzz input carries; enough for several bar steps.
inline constexpr std::size_t kMaxFirmwareBytes = 4096;

// What the window and the port do, taken from the head of the input:
//   0      worker: even firmware, odd language
//   1      port list position: 0xFF none, else COM1..COM4
//   2      failing step of opening the port: 1..7, anything else none
//   3..5   zero-based write call that fails, big-endian; beyond the run never
//   6      language list position: value % 12 - 1, so -1..10
//   7..8   firmware only: file size, big-endian; 0xFFFF no file chosen
//   ...    firmware only: the file's bytes
// The rest of the input is what the instrument sends (ScriptedDriver).
struct Scenario {
    Worker worker = Worker::Firmware;
    int portPosition = 0;
    OpenFault openFault = OpenFault::None;
    std::uint32_t failingWrite = 0;
    int languagePosition = 0;
    bool fileChosen = true;
    std::vector<std::uint8_t> firmware;
};

Scenario readScenario(FuzzInput& input);

// Writes the firmware into this process's scratch file and returns its path.
std::string firmwareFile(const std::vector<std::uint8_t>& firmware);

}  // namespace otdr::fuzz
