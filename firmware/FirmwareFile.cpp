#include "FirmwareFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <new>

namespace otdr {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

FirmwareLoad loadFirmwareFile(const std::string& path, std::vector<std::uint8_t>& contents) {
    contents.clear();
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return FirmwareLoad::CannotOpen;
    struct stat info {};
    if (::fstat(::fileno(file.get()), &info) != 0 || S_ISDIR(info.st_mode)) {
        return FirmwareLoad::CannotOpen;
    }

    const off_t start = ::ftello(file.get());
    if (start < 0 || ::fseeko(file.get(), 0, SEEK_END) != 0) return FirmwareLoad::ReadFailed;
    const off_t end = ::ftello(file.get());
    if (end < start || ::fseeko(file.get(), start, SEEK_SET) != 0) return FirmwareLoad::ReadFailed;

    const auto size = static_cast<std::uint64_t>(end - start);
    if (size > kMaxFirmwareBytes) return FirmwareLoad::TooLarge;

    try {
        contents.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return FirmwareLoad::ReadFailed;
    }
    if (size > 0 &&
        std::fread(contents.data(), 1, contents.size(), file.get()) != contents.size()) {
        contents.clear();
        contents.shrink_to_fit();
        return FirmwareLoad::ReadFailed;
    }
    return FirmwareLoad::Ok;
}

}  // namespace otdr
