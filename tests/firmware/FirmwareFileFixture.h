#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "RecordingHost.h"

namespace otdr::testing {

inline std::vector<std::uint8_t> sampleBytes(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

// A firmware file in the temporary folder, made for a test and removed after it.
class FirmwareFileFixture : public ::testing::Test {
  protected:
    void TearDown() override { removeFile(); }

    void useFile(const std::vector<std::uint8_t>& bytes) {
        removeFile();
        // Tests run as parallel processes; each needs a name of its own.
        const std::string name = "otdr-firmware-" + std::to_string(std::random_device{}()) + ".bin";
        file_ = (std::filesystem::temp_directory_path() / name).string();
        std::ofstream(file_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        host.path = file_;
    }

    void removeFile() {
        if (file_.empty()) return;
        std::error_code error;
        std::filesystem::remove(file_, error);
        file_.clear();
    }

    RecordingHost host;
    std::string file_;
};

}  // namespace otdr::testing
