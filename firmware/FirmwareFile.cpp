#include "FirmwareFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <new>

namespace otdr {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Only a regular file has a size that says what reading it gives. The open
// does not block, so a FIFO without a writer is refused rather than waited on.
File openRegularFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    File file(::fdopen(fd, "rb"));
    if (!file) ::close(fd);
    return file;
}

}  // namespace

FirmwareLoad loadFirmwareFile(const std::string& path, std::vector<std::uint8_t>& contents) {
    contents.clear();
    const File file = openRegularFile(path);
    if (!file) return FirmwareLoad::CannotOpen;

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
    const bool wholeFile = (size == 0 || std::fread(contents.data(), 1, contents.size(),
                                                    file.get()) == contents.size()) &&
                           // Files that give more than their size (those under /proc say 0)
                           // would be announced wrongly.
                           std::fgetc(file.get()) == EOF && !std::ferror(file.get());
    if (!wholeFile) {
        contents.clear();
        contents.shrink_to_fit();
        return FirmwareLoad::ReadFailed;
    }
    return FirmwareLoad::Ok;
}

}  // namespace otdr
