/*
 * Turns the head of the fuzz input into a Scenario, leaving the rest for the scripted instrument,
 * and writes each firmware file to one scratch path per process.
 */
#include "Scenario.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace otdr::fuzz {
namespace {

constexpr std::uint8_t kNoPort = 0xFF;
constexpr std::uint32_t kNoFile = 0xFFFF;
constexpr int kPortPositions = 4;
constexpr int kLanguagePositions = 12;  // -1, the ten of the catalogue, one beyond

std::string scratchPath() {
    char name[] = "/tmp/otdr-fuzz-firmware-XXXXXX";
    // The file is created only to reserve a unique name; firmwareFile rewrites it for every run.
    const int fd = ::mkstemp(name);
    if (fd < 0) {
        std::perror("mkstemp");
        std::abort();
    }
    ::close(fd);
    static std::string path;
    path = name;
    // The static copy outlives the call so the exit handler can still remove the file.
    std::atexit([] { std::remove(path.c_str()); });
    return path;
}

}  // namespace

Scenario readScenario(FuzzInput& input) {
    Scenario scenario;
    scenario.worker = input.byte() % 2 == 0 ? Worker::Firmware : Worker::Language;
    const std::uint8_t port = input.byte();
    // Byte 6 selects position 2; 0xFF leaves no port selected.
    scenario.portPosition = port == kNoPort ? -1 : port % kPortPositions;
    const std::uint8_t fault = input.byte();
    scenario.openFault = fault <= static_cast<std::uint8_t>(OpenFault::Timeouts)
                             ? static_cast<OpenFault>(fault)
                             : OpenFault::None;
    scenario.failingWrite = input.bigEndian(3);
    // Byte 0 gives -1, byte 13 gives 0.
    scenario.languagePosition = input.byte() % kLanguagePositions - 1;
    if (scenario.worker == Worker::Language) return scenario;

    const std::uint32_t size = input.bigEndian(2);
    scenario.fileChosen = size != kNoFile;
    // A size of 5000 becomes 5000 % 4097 = 903 bytes, fewer if the input runs out first.
    if (scenario.fileChosen) scenario.firmware = input.bytes(size % (kMaxFirmwareBytes + 1));
    return scenario;
}

std::string firmwareFile(const std::vector<std::uint8_t>& firmware) {
    static const std::string path = scratchPath();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(firmware.data()),
               static_cast<std::streamsize>(firmware.size()));
    return path;
}

}  // namespace otdr::fuzz
