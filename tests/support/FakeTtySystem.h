#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

// A small sysfs and /dev as the kernel lays them out: each tty's class entry
// links to a folder below its device, with a `device` link back up; the
// device names its driver, and a USB device above it carries its strings.
class FakeTtySystem {
  public:
    FakeTtySystem() {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::temp_directory_path() /
                (std::string("otdr-ttys-") + test->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(classTty());
        std::filesystem::create_directories(dev());
    }
    ~FakeTtySystem() { std::filesystem::remove_all(root_); }
    FakeTtySystem(const FakeTtySystem&) = delete;
    FakeTtySystem& operator=(const FakeTtySystem&) = delete;

    std::filesystem::path classTty() const { return root_ / "sys" / "class" / "tty"; }
    std::filesystem::path dev() const { return root_ / "dev"; }

    void addUsbDevice(const std::string& device, const std::string& product,
                      const std::string& manufacturer) {
        const std::filesystem::path folder = devices() / device;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "idVendor") << "0403\n";
        if (!product.empty()) std::ofstream(folder / "product") << product << "\n";
        if (!manufacturer.empty()) std::ofstream(folder / "manufacturer") << manufacturer << "\n";
    }

    // A tty served by the driver; its /dev node is a plain file, or a link
    // to nodeTarget when one is given.
    void addTty(const std::string& name, const std::string& device, const std::string& driver,
                std::optional<int> uartType = std::nullopt, bool hasNode = true,
                const std::filesystem::path& nodeTarget = {}) {
        namespace fs = std::filesystem;
        const fs::path deviceFolder = devices() / device;
        fs::create_directories(deviceFolder);
        if (!fs::exists(deviceFolder / "driver")) {
            fs::create_directories(root_ / "sys" / "drivers" / driver);
            fs::create_symlink(root_ / "sys" / "drivers" / driver, deviceFolder / "driver");
        }
        const fs::path ttyFolder = deviceFolder / "tty" / name;
        fs::create_directories(ttyFolder);
        fs::create_symlink(deviceFolder, ttyFolder / "device");
        if (uartType) std::ofstream(ttyFolder / "type") << *uartType << "\n";
        fs::create_symlink(ttyFolder, classTty() / name);
        if (!hasNode) return;
        if (nodeTarget.empty()) {
            std::ofstream(dev() / name).flush();
        } else {
            fs::create_symlink(nodeTarget, dev() / name);
        }
    }

    // A console or virtual terminal: a class entry without a device.
    void addVirtualTty(const std::string& name) {
        std::filesystem::create_directories(classTty() / name);
        std::ofstream(dev() / name).flush();
    }

    void removeTty(const std::string& name) {
        std::filesystem::remove(classTty() / name);
        std::filesystem::remove(dev() / name);
    }

  private:
    std::filesystem::path devices() const { return root_ / "sys" / "devices"; }

    std::filesystem::path root_;
};
