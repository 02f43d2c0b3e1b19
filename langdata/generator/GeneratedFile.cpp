/*
 * Helps emit generated source: writeByteArray formats bytes as an array initializer, and
 * writeGeneratedFile puts finished text on disk only when it differs.
 */
#include "GeneratedFile.h"

#include <cstdio>
#include <fstream>

namespace otdr {
namespace {

constexpr std::size_t kBytesPerLine = 16;

bool sameContent(const std::filesystem::path& path, const std::string& content) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file counts as different, so it gets written.
    if (!in) return false;
    std::ostringstream existing;
    existing << in.rdbuf();
    return existing.str() == content;
}

}  // namespace

void writeByteArray(std::ostringstream& out, const std::string& type, const std::string& name,
                    const std::vector<std::uint8_t>& bytes) {
    out << "const " << type << " " << name << " = {{\n";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char text[8];
        std::snprintf(text, sizeof text, "0x%02X,", bytes[i]);
        // Each line holds sixteen bytes, indented four spaces and then one space apart; 20 bytes
        // give a line of 16 and a line of 4.
        out << (i % kBytesPerLine == 0 ? "    " : " ") << text;
        if (i % kBytesPerLine == kBytesPerLine - 1 || i + 1 == bytes.size()) out << "\n";
    }
    out << "}};\n\n";
}

std::optional<Diagnostic> writeGeneratedFile(const std::filesystem::path& output,
                                             const std::string& content) {
    if (sameContent(output, content)) return std::nullopt;
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    // Checking after close also catches a failure while flushing the last buffered bytes.
    if (!out) return fileProblem(output.string(), "cannot write the file");
    return std::nullopt;
}

}  // namespace otdr
