/*
 * Checks the JSON text helpers. jsonString quotes and escapes a byte string and repairs bad UTF-8,
 * and each result is read back by the strict JsonLineReader. tenthsOf and formatTenths turn
 * seconds into text with one decimal. JsonObject builds a single line from chained member calls.
 */
#include "JsonText.h"
#include "JsonLine.h"

#include <gtest/gtest.h>

#include <string>

namespace otdr {
namespace {

TEST(JsonText, StringsAreEscapedAndAlwaysValidUtf8) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"COM3", R"("COM3")"},
        {"", R"("")"},
        {R"(say "hi")", R"("say \"hi\"")"},
        {R"(C:\fw\a.bin)", R"("C:\\fw\\a.bin")"},
        {"a\nb\tc\rd", R"("a\u000ab\u0009c\u000dd")"},
        {std::string("nul\0end", 7), R"("nul\u0000end")"},
        {"\x1f\x7f", R"("\u001f\u007f")"},
        // Well-formed UTF-8 passes as it is: 2, 3 and 4 bytes.
        {"Gr\xC3\xBC\xC3\x9F \xE4\xB8\xAD \xF0\x9F\x94\x8C", "\"Gr\xC3\xBC\xC3\x9F \xE4\xB8\xAD \xF0\x9F\x94\x8C\""},
        // Each byte that starts no well-formed sequence becomes U+FFFD.
        {"tty\xFF", "\"tty\xEF\xBF\xBD\""},
        {"\x80x", "\"\xEF\xBF\xBDx\""},
        {"\xC3", "\"\xEF\xBF\xBD\""},                                  // cut short at the end
        {"\xC3(", "\"\xEF\xBF\xBD(\""},                                // cut short by ASCII
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // overlong '/'
        {"\xE0\x80\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // overlong, 3 bytes
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a surrogate
        {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // > U+10FFFF
        {"\xF0\x9F\x94", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // 4-byte form cut short
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jsonString(c.in), c.out) << c.in;
        // A strict reader takes every one of them.
        EXPECT_TRUE(testing::JsonLineReader("{\"k\":" + jsonString(c.in) + "}").object()) << c.in;
    }
}

// An exact half goes away from zero, so -1.25 gives -1.3, and 59.96 carries into the units as
// 60.0.
TEST(JsonText, SecondsHaveOneDecimalRoundedToTheNearestTenth) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{0.0, "0.0"},   {0.04, "0.0"},      {0.05, "0.1"},          {10.6, "10.6"},
                 {28.349, "28.3"}, {59.96, "60.0"}, {123456.7, "123456.7"}, {-1.25, "-1.3"}};
    for (const auto& c : cases) {
        // formatTenths writes into a buffer of kTenthsBytes and returns the length it wrote, hence
        // the string built from pointer and length.
        char text[kTenthsBytes];
        EXPECT_EQ(std::string(text, formatTenths(tenthsOf(c.seconds), text)), c.text) << c.seconds;
    }
}

TEST(JsonText, ObjectKeepsItsMembersInOrder) {
    JsonObject object;
    object.text("event", "result").text("port", "/dev/tty\"1").flag("ok", false);
    // seconds uses the same tenths rounding, so 2.25 is written as 2.3.
    object.number("exit", 1).seconds("seconds", 2.25);
    EXPECT_EQ(object.line(),
              R"({"event":"result","port":"/dev/tty\"1","ok":false,"exit":1,"seconds":2.3})");
    // An object with no members is still a valid line.
    EXPECT_EQ(JsonObject().line(), "{}");
}

}  // namespace
}  // namespace otdr
