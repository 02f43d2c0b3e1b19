#pragma once

#include <string>
#include <utility>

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

// A fault of a file as a whole rather than of one of its lines.
inline Diagnostic fileProblem(const std::string& path, std::string message) {
    return Diagnostic{SourceLocation{path, 0}, std::move(message)};
}

inline std::string describe(const Diagnostic& diagnostic) {
    return diagnostic.where.file + ":" + std::to_string(diagnostic.where.line) +
           ": error: " + diagnostic.message;
}

}  // namespace otdr
