#pragma once

#include <string>

namespace otdr {

struct SourceLocation {
    std::string file;
    int line = 0;
};

// A fault in a source file; the generator prints it and fails the build.
struct Diagnostic {
    SourceLocation where;
    std::string message;
};

inline std::string describe(const Diagnostic& diagnostic) {
    return diagnostic.where.file + ":" + std::to_string(diagnostic.where.line) +
           ": error: " + diagnostic.message;
}

}  // namespace otdr
