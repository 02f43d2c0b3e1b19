#include "TraceFile.h"

#include "TraceFileOpen.h"
#include "TraceInterrupt.h"

namespace otdr {

std::unique_ptr<TraceFile> TraceFile::create(const std::string& path) {
    std::FILE* file = openReplacing(path);
    if (!file) return nullptr;
    std::setvbuf(file, nullptr, _IONBF, 0);
    const auto start = std::chrono::steady_clock::now();
    const int slot = watchTraceForInterrupt(file, start);
    std::unique_ptr<TraceFile> trace(new TraceFile(file, slot));
    trace->start_ = start;
    return trace;
}

TraceFile::TraceFile(std::FILE* file, int slot) : file_(file), slot_(slot) {}

TraceFile::~TraceFile() {
    unwatchTrace(slot_);
    std::fclose(file_);
}

double TraceFile::elapsedMs() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
        .count();
}

void TraceFile::line(std::string_view text) {
    char stamp[32];
    const int length = std::snprintf(stamp, sizeof stamp, "%10.3f ", elapsedMs());
    std::string whole(stamp, static_cast<std::size_t>(length));
    whole.append(text);
    whole.push_back('\n');
    std::fwrite(whole.data(), 1, whole.size(), file_);
}

}  // namespace otdr
