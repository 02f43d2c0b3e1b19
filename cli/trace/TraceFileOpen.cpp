#include "TraceFileOpen.h"

namespace otdr {

std::FILE* openReplacing(const std::string& path) { return std::fopen(path.c_str(), "wb"); }

}  // namespace otdr
