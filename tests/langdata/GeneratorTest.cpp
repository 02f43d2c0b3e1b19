// Runs the table generator on the real sources with one fault planted, and
// checks that it refuses them and names the file and line of the fault.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace otdr::test {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Counts newline bytes, which equals the line count only when the last line ends in a newline;
// appendLine numbers its new line this way.
int lineCount(const fs::path& path) {
    const std::string text = readText(path);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Returns the 1-based number of the first line that begins with start, or 0 when no line does.
// Callers add a space after the row number so that the whole number has to match.
int lineStartingWith(const fs::path& path, const std::string& start) {
    std::istringstream in(readText(path));
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.rfind(start, 0) == 0) return number;
    }
    return 0;
}

// Builds a glyph drawing: the header line, then the row repeated rows times, each ending in a
// newline. With an empty header the text starts with a lone newline, which RowTooNarrow strips
// with substr(1).
std::string drawing(const std::string& header, int rows, const std::string& row) {
    std::string text = header + "\n";
    for (int i = 0; i < rows; ++i) text += row + "\n";
    return text;
}

// Exit code of the generator, or -1 when it did not exit normally, and everything it wrote to
// standard error.
struct GeneratorRun {
    int exitCode = 0;
    std::string errors;
};

// A copy of the committed sources in a folder of its own, so that each case
// can break one thing.
class SourceCopy {
  public:
    // Starts from an empty folder and copies each listed source part that exists under
    // OTDR_LANGDATA_DIR; a part that is absent is skipped and does not stop the copy.
    explicit SourceCopy(const std::string& name)
        // Random part: the same case may run at once from another build tree.
        : root_(fs::temp_directory_path() /
                ("otdr-langdata-" + name + "-" + std::to_string(std::random_device{}()))) {
        // Clears a folder left under the same name before the copy fills it.
        fs::remove_all(root_);
        fs::create_directories(root_);
        const fs::path sources = OTDR_LANGDATA_DIR;
        // Only these five parts are copied, so the generator's outputs and errors.txt are never in
        // the folder before a run.
        for (const char* part : {"glyphs", "unifont", "texts", "compose.txt", "fonts.txt"}) {
            if (fs::exists(sources / part)) {
                fs::copy(sources / part, root_ / part, fs::copy_options::recursive);
            }
        }
    }
    // Deletes the whole copy when the case ends, with its planted fault and any outputs.
    ~SourceCopy() { fs::remove_all(root_); }

    const fs::path& root() const { return root_; }

    // Runs the generator with every input and output inside root_ and its standard error sent to
    // errors.txt. Each path is quoted so that spaces in the temporary folder survive the shell.
    GeneratorRun generate() const {
        const fs::path errors = root_ / "errors.txt";
        const std::string command = std::string("\"") + OTDR_LANGDATA_GEN + "\" --sources \"" +
                                    root_.string() + "\" --texts \"" + (root_ / "texts").string() +
                                    "\" --out \"" + (root_ / "out.cpp").string() +
                                    "\" --text-out \"" + (root_ / "texts.cpp").string() +
                                    "\" 2>\"" + errors.string() + "\"";
        // std::system returns a wait status, not the exit code; WIFEXITED and WEXITSTATUS extract
        // the code, and a run that did not exit normally counts as -1.
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(errors)};
    }

  private:
    fs::path root_;
};

// The unchanged copy must exit 0, showing the error text if it does not, and must write both
// outputs with the named tables in them. Without this case, a fault case could pass because the
// sources were refused for some other reason.
TEST(GeneratorTest, CommittedSourcesGenerateTheTables) {
    const SourceCopy copy("clean");
    const auto run = copy.generate();
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(readText(copy.root() / "out.cpp").find("kVietnameseFont"), std::string::npos);
    EXPECT_NE(readText(copy.root() / "texts.cpp").find("kMenuEntries"), std::string::npos);
}

// One planted fault. Its name becomes the test name, plant edits the copy and returns the expected
// place, and message is a piece of text that the error output must contain.
struct Fault {
    const char* name;
    // Plants the fault and returns the place the message must name,
    // "<file name>:<line>:".
    std::function<std::string(const fs::path&)> plant;
    const char* message;
};

// Gives a row of a text file a new text and returns "<file name>:<line>:".
std::string replaceRow(const fs::path& path, const std::string& row, const std::string& text) {
    const int number = lineStartingWith(path, row + " ");
    std::istringstream in(readText(path));
    std::string out;
    int at = 0;
    for (std::string line; std::getline(in, line);) {
        out += (++at == number ? row + " " + text : line) + "\n";
    }
    writeText(path, out);
    return path.filename().string() + ":" + std::to_string(number) + ":";
}

std::string removeRow(const fs::path& path, const std::string& row) {
    // First blanks the row to "<row> " so that the place comes from its line, then finds that
    // blanked line again and drops it, so the file ends up one line shorter.
    const std::string place = replaceRow(path, row, "");
    const int number = lineStartingWith(path, row + " ");
    std::istringstream in(readText(path));
    std::string out;
    int at = 0;
    for (std::string line; std::getline(in, line);) {
        if (++at != number) out += line + "\n";
    }
    writeText(path, out);
    return place;  // the next row now stands on this line
}

std::string appendLine(const fs::path& path, const std::string& line) {
    // The newline count plus one is the new line's number only if the file already ends in a
    // newline.
    const int number = lineCount(path) + 1;
    std::ofstream(path, std::ios::app) << line << "\n";
    return path.filename().string() + ":" + std::to_string(number) + ":";
}

// Vietnamese lower-case letters with marks. VietnameseNeedsTooManyCells writes them all into one
// text row, so that the Vietnamese font needs more cells than it has free.
const std::string kViLetters =
    "à á ả ã ạ ă ằ ắ ẳ ẵ ặ â ầ ấ ẩ ẫ ậ è é ẻ ẽ ẹ ê ề ế ể ễ ệ ì í ỉ ĩ ị ò ó ỏ õ ọ ô ồ ố ổ ỗ ộ ơ "
    "ờ ớ ở ỡ ợ ù ú ủ ũ ụ ư ừ ứ ử ữ ự ỳ ý ỷ ỹ ỵ";

const std::vector<Fault> kFaults = {
    {"RowTooNarrow",
     [](const fs::path& root) {
         writeText(root / "glyphs" / "zz-fault.txt", drawing("glyph ŧ", 3, "........") +
                                                         ".......\n" +
                                                         drawing("", 12, "........").substr(1));
         return std::string("zz-fault.txt:5:");
     },
     "row has 7 pixels, expected 8"},
    {"TooFewRows",
     [](const fs::path& root) {
         writeText(root / "glyphs" / "zz-fault.txt",
                   "# short\n" + drawing("glyph ŧ", 15, "........"));
         return std::string("zz-fault.txt:2:");
     },
     "drawing has 15 rows, expected 16"},
    {"IconTooNarrow",
     [](const fs::path& root) {
         writeText(root / "glyphs" / "zz-fault.txt",
                   drawing("icon IconExtra 0xF0 -", 16, "........"));
         return std::string("zz-fault.txt:2:");
     },
     "row has 8 pixels, expected 16"},
    {"CellListedTwice",
     [](const fs::path& root) { return appendLine(root / "fonts.txt", "0x96 ä"); },
     "cell 0x96 of the Vietnamese font is already filled"},
    {"LetterWithoutDrawing",
     [](const fs::path& root) { return appendLine(root / "fonts.txt", "0xFE ŧ"); },
     "no drawing or composition for U+0167"},
    {"UnknownMark",
     [](const fs::path& root) { return appendLine(root / "compose.txt", "ŧ = t + stroke"); },
     "no mark named 'stroke'"},
    {"TextLetterWithoutCell",
     [](const fs::path& root) {
         writeText(root / "texts" / "de" / "zz-fault.txt", "# fault\n001 Straße ø\n");
         return std::string("zz-fault.txt:2:");
     },
     "the German font has no cell for U+00F8"},
    {"VietnameseNeedsTooManyCells",
     [](const fs::path& root) {
         // A single row that holds every letter of kViLetters. The expected place is looked up in
         // the copied fonts.txt, so it follows that file when its lines move.
         writeText(root / "texts" / "vi" / "zz-fault.txt", "001 " + kViLetters + "\n");
         return "fonts.txt:" + std::to_string(lineStartingWith(root / "fonts.txt", "fill-used")) +
                ":";
     },
     "cells are free"},
    {"VietnameseCellLeftBlank",
     [](const fs::path& root) {
         replaceRow(root / "texts" / "vi" / "menu102.txt", "222", "{LF}kiểm tra lại!");  // no ử
         return "fonts.txt:" + std::to_string(lineStartingWith(root / "fonts.txt", "fill-used")) +
                ":";
     },
     "1 free cell of the Vietnamese font would stay blank, from cell 0xFE on"},
    {"KoreanCodeFixedTwice",
     [](const fs::path& root) {
         // The appended line gives 0xD1D4 again; by the expected message, korean-codes.txt already
         // fixes that code for 어.
         return appendLine(root / "unifont" / "korean-codes.txt", "한 0xD1D4");
     },
     "U+C5B4 '어' 0xD1D4 is given already"},
    {"KoreanCodeOutsideTheRange",
     [](const fs::path& root) {
         // 0xB0A0 has the low byte 0xA0, one below the 0xA1 that every used glyph-set code reaches
         // in GlyphSetTest.
         return appendLine(root / "unifont" / "korean-codes.txt", "한 0xB0A0");
     },
     "0xB0A0 lies outside the Korean codes"},
    {"ChineseCharacterOnAnIconCode",
     [](const fs::path& root) {
         writeText(root / "texts" / "zh" / "zz-fault.txt", "001 {IconUp}商\n");
         return std::string("zz-fault.txt:1:");
     },
     "has the GB2312 code 0xC9CC, which an icon uses"},
    {"KoreanSetReachesEntry819",
     [](const fs::path& root) {
         std::string hex;
         const std::string bitmap(64, 'F');
         for (int i = 0; i < 820; ++i) {
             char code[8];
             std::snprintf(code, sizeof code, "%04X", 0xAC00 + i);
             hex += std::string(code) + ":" + bitmap + "\n";
         }
         hex += "C5B4:" + bitmap + "\nC5B8:" + bitmap + "\n";  // 어 and 언 have fixed codes
         writeText(root / "unifont" / "korean.hex", hex);
         return std::string("korean.hex:800:");  // 20 icons come first
     },
     "would be entry 819"},
    {"HelpLineOver40Bytes",
     [](const fs::path& root) {
         // 41 letters at one byte each: 6 + 1 + 13 + 1 + 8 + 1 + 11.
         return replaceRow(root / "texts" / "ru" / "help.txt", "031",
                           "Ошибка инициализации системы, обратитесь!");  // one cell per letter
     },
     "the help line takes 41 bytes; at most 40 fit"},
    {"HelpLineOfIconsOver40Bytes",
     [](const fs::path& root) {
         // Twenty icons at two bytes each, since the Chinese pack writes IconSave by its code
         // 0xB4E5, plus one letter: 41 bytes.
         return replaceRow(root / "texts" / "zh" / "help.txt", "030",
                           "{IconSave}{IconSave}{IconSave}{IconSave}{IconSave}{IconSave}{IconSave}"
                           "{IconSave}{IconSave}{IconSave}{IconSave}{IconSave}{IconSave}{IconSave}"
                           "{IconSave}{IconSave}{IconSave}{IconSave}{IconSave}{IconSave}X");
     },
     "the help line takes 41 bytes"},
    {"MenuRowOver23Bytes",
     [](const fs::path& root) {
         // 9 + 1 + 5 + 1 + 8 = 24 bytes, one more than a menu row holds.
         return replaceRow(root / "texts" / "de" / "menu102.txt", "174",
                           "Beliebige Taste drücken!");  // ü is one cell
     },
     "the menu row takes 24 bytes; at most 23 fit"},
    {"ChineseMenuRowOver23Bytes",
     [](const fs::path& root) {
         // Twelve characters at two bytes each make 24 bytes.
         return replaceRow(root / "texts" / "zh" / "menu102.txt", "000",
                           "距离范围距离范围距离范围");
     },
     "the menu row takes 24 bytes; at most 23 fit"},
    {"UnknownToken",
     [](const fs::path& root) {
         // The icon table has IconMarkerAB but no IconMarker.
         return replaceRow(root / "texts" / "fr" / "menu102.txt", "087", "{IconMarker} Marqueur");
     },
     "unknown token {IconMarker}"},
    {"LineBreakInAHelpLine",
     [](const fs::path& root) {
         // Menu rows take {LF}, as MessagesBreakLinesWithTheLineFeedByte shows, but a help line
         // must refuse it.
         return replaceRow(root / "texts" / "en" / "help.txt", "030", "Avoid Eyes{LF}Exposed");
     },
     "{LF} belongs in menu rows only"},
    {"MissingMenuRow",
     [](const fs::path& root) { return removeRow(root / "texts" / "it" / "menu102.txt", "043"); },
     "row 043 is missing before row 044"},
    {"MissingHelpLine",
     [](const fs::path& root) { return removeRow(root / "texts" / "ko" / "help.txt", "012"); },
     "row 012 is missing before row 013"},
    {"ChineseCharacterWithoutGlyph",
     [](const fs::path& root) {
         return replaceRow(root / "texts" / "zh" / "menu102.txt", "019", "帮助鑫");
     },
     "U+946B '鑫' has no Chinese glyph"},
    {"EnglishLanguageRowWithoutThePacksWord",
     [](const fs::path& root) {
         // Changes the second language's word, which the generator checks against the word it
         // expects for the pack.
         return replaceRow(root / "texts" / "pt" / "en-rows.txt", "015", "Lang./Lingua");
     },
     "the English language row must read Lang./Idioma"},
    {"LayoutUnlikePacksTxt",
     [](const fs::path& root) {
         return replaceRow(root / "texts" / "es" / "menu102.txt", "190", "Mod");
     },
     "packs.txt names the first layout"},
    {"UnifontGlyphOfHalfWidth",
     [](const fs::path& root) {
         writeText(root / "unifont" / "korean.hex",
                   "# half width\nAC00:" + std::string(32, '0') + "\n");
         return std::string("korean.hex:2:");
     },
     "expected 64"},
};

// Lets gtest print a parameter by its name rather than dumping the struct's bytes.
void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

class GeneratorFaultTest : public ::testing::TestWithParam<Fault> {};

// Plants the fault before generating, because the generator reads the copy only when it runs. A
// refused run must exit nonzero, name both the place and the message, and leave neither output
// file behind; the copy starts without them.
TEST_P(GeneratorFaultTest, FailsNamingTheFileAndLine) {
    const SourceCopy copy(GetParam().name);
    const std::string place = GetParam().plant(copy.root());
    const auto run = copy.generate();
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.errors.find(place), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(GetParam().message), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(copy.root() / "out.cpp"));
    EXPECT_FALSE(fs::exists(copy.root() / "texts.cpp"));
}

// Names each instance after its fault, so fault names must stay unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(PlantedFaults, GeneratorFaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace otdr::test
