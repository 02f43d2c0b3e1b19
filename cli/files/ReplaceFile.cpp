#include "ReplaceFile.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace otdr {
namespace {

// Symbolic links followed before giving up, as the system does.
constexpr int kMaxLinkHops = 40;

bool fail(std::string& reason, int error = errno) {
    reason = std::strerror(error);
    return false;
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

// The close may be the first to hear of a failed write (NFS, a full disk).
bool writeAndClose(int fd, std::span<const std::uint8_t> bytes, bool sync, std::string& reason) {
    const bool written = writeAll(fd, bytes) && (!sync || ::fsync(fd) == 0);
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written) return fail(reason, writeError);
    if (!closed) return fail(reason);
    return true;
}

// The mode a newly created file would get.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The path a chain of symbolic links ends at, which need not exist yet.
// False in `named` when the chain passes a link of the process's own, as
// /dev/stdout does through /proc/self/fd: the file it reaches has no name
// to put a new file beside.
bool followLinks(std::string& path, bool& named, std::string& reason) {
    named = true;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        if (path.starts_with("/proc/")) named = false;
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t length = ::readlink(path.c_str(), target.data(), PATH_MAX);
        if (length < 0) return fail(reason);
        const std::string next(target.data(), static_cast<std::size_t>(length));
        path = next.starts_with('/') ? next : folderOf(path) + "/" + next;
    }
    return fail(reason, ELOOP);
}

// Holds Ctrl+C, hang-up and termination back while it lives, so that they
// end the program only once the new file is in place or gone again. Not
// around a device or FIFO, whose open or write may wait for a reader.
class SignalsHeldBack {
  public:
    SignalsHeldBack() {
        sigset_t endings;
        sigemptyset(&endings);
        sigaddset(&endings, SIGINT);
        sigaddset(&endings, SIGTERM);
        sigaddset(&endings, SIGHUP);
        ::sigprocmask(SIG_BLOCK, &endings, &previous_);
    }
    ~SignalsHeldBack() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

  private:
    sigset_t previous_;
};

// A FIFO's open waits for a reader; it is tried without waiting first, so
// that a wait is never silent.
int openDirectly(const std::string& path, const std::function<void()>& waitingForReader) {
    constexpr int kFlags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
    const int fd = ::open(path.c_str(), kFlags | O_NONBLOCK);
    if (fd < 0 && errno == ENXIO) {
        if (waitingForReader) waitingForReader();
        return ::open(path.c_str(), kFlags);
    }
    if (fd < 0) return fd;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool writeDirectly(const std::string& path, std::span<const std::uint8_t> bytes,
                   std::string& reason, const std::function<void()>& waitingForReader) {
    const int fd = openDirectly(path, waitingForReader);
    if (fd < 0) return fail(reason);
    return writeAndClose(fd, bytes, false, reason);
}

bool rewriteInPlace(const std::string& path, std::span<const std::uint8_t> bytes,
                    std::string& reason) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fail(reason);
    return writeAndClose(fd, bytes, true, reason);
}

// Same folder, so the rename stays on one file system and is atomic.
bool renameIntoPlace(const std::string& path, const struct stat* old,
                     std::span<const std::uint8_t> bytes, std::string& reason) {
    std::string temporaryName = path + ".XXXXXX";
    std::vector<char> name(temporaryName.begin(), temporaryName.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return fail(reason);
    temporaryName = name.data();

    // Root keeps the owner; a user may at most keep the group. The owner
    // goes first, as a change of owner drops set-user-ID bits.
    if (old && ::fchown(fd, old->st_uid, old->st_gid) != 0) {
        [[maybe_unused]] const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), old->st_gid);
    }
    if (::fchmod(fd, old ? old->st_mode & 07777 : newFileMode()) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporaryName.c_str());
        return fail(reason, error);
    }
    if (!writeAndClose(fd, bytes, true, reason)) {
        ::unlink(temporaryName.c_str());
        return false;
    }
    if (std::rename(temporaryName.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporaryName.c_str());
        return fail(reason, error);
    }
    // The rename itself reaches the disk with the folder.
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

bool isReadOnly(const struct stat& info) {
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

bool replaceFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string& reason,
                 const std::function<void()>& waitingForReader) {
    if (path.empty()) return fail(reason, ENOENT);
    std::string target = path;
    bool named = true;
    if (!followLinks(target, named, reason)) return false;

    // The original path: an open follows the process's own links where
    // their text leads nowhere.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) return fail(reason);
        const SignalsHeldBack heldBack;
        return renameIntoPlace(target, nullptr, bytes, reason);
    }
    if (S_ISDIR(info.st_mode)) return fail(reason, EISDIR);
    if (!S_ISREG(info.st_mode) || !named) {
        return writeDirectly(path, bytes, reason, waitingForReader);
    }
    // Root could write it, but a file made read-only is meant to stay as it is.
    if (isReadOnly(info)) return fail(reason, EACCES);
    if (::access(target.c_str(), W_OK) != 0) return fail(reason);
    const SignalsHeldBack heldBack;
    if (info.st_nlink > 1) return rewriteInPlace(target, bytes, reason);
    return renameIntoPlace(target, &info, bytes, reason);
}

bool writeStandardOutput(std::span<const std::uint8_t> bytes, std::string& reason) {
    std::fflush(stdout);
    return writeAndClose(STDOUT_FILENO, bytes, false, reason);
}

bool standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) != 0; }

bool namesADevice(const std::string&) { return false; }

}  // namespace otdr
