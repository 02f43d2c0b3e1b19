// Turns the sources of langdata/ into the constant tables of the tool: fonts
// and glyph sets, and (with --text-out) the help pages and menu string tables.
// Any fault in a source stops the build with its file and line.

#include <cstdio>
#include <cstring>

#include "LanguageSources.h"
#include "TableWriter.h"
#include "TextTablePlan.h"
#include "TextTableWriter.h"

namespace {

// The text output path stays empty unless --text-out is given, and that empty path switches the
// text tables off.
struct Options {
    otdr::SourcePaths paths;
    std::filesystem::path output;
    std::filesystem::path textOutput;
};

bool parseOptions(int argc, char** argv, Options& options) {
    // Reads flag and value pairs; a later copy of a flag replaces the earlier value, and an
    // unknown flag fails.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--sources") == 0) {
            options.paths.sources = argv[i + 1];
        } else if (std::strcmp(argv[i], "--texts") == 0) {
            options.paths.texts = argv[i + 1];
        } else if (std::strcmp(argv[i], "--out") == 0) {
            options.output = argv[i + 1];
        } else if (std::strcmp(argv[i], "--text-out") == 0) {
            options.textOutput = argv[i + 1];
        } else {
            return false;
        }
    }
    // An odd argc means that every flag after the program name has its value. --sources and --out
    // are required.
    return argc % 2 == 1 && !options.paths.sources.empty() && !options.output.empty();
}

int fail(const otdr::Diagnostic& diagnostic) {
    std::fprintf(stderr, "%s\n", otdr::describe(diagnostic).c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: otdr_langdata_gen --sources <langdata dir> [--texts <texts dir>] "
                     "--out <generated .cpp> [--text-out <generated .cpp>]\n");
        // Exit code 2 marks a usage error, while 1 marks a fault in a source.
        return 2;
    }
    if (options.paths.texts.empty()) options.paths.texts = options.paths.sources / "texts";
    otdr::LanguageSources sources;
    if (auto problem = otdr::loadLanguageSources(options.paths, sources)) return fail(*problem);
    std::vector<otdr::TextTable> texts;
    if (!options.textOutput.empty()) {
        // The text tables are built before any output is written, so a text fault stops the run
        // before either file is written.
        if (auto problem = otdr::buildTextTables(sources, options.paths.texts, texts)) {
            return fail(*problem);
        }
    }
    if (auto problem = otdr::writeFontTables(sources, options.output)) return fail(*problem);
    if (!options.textOutput.empty()) {
        if (auto problem = otdr::writeTextTables(texts, options.textOutput)) return fail(*problem);
    }
    return 0;
}
