/*
 * parseProgressList reads a comma-separated list of byte values 0 to 255, each optionally followed
 * by @ and a delay in whole milliseconds. The tests expect a missing delay to mean zero, an empty
 * string to give an empty list, and any malformed item to fail the whole list.
 */
#include <gtest/gtest.h>

#include "ProgressList.h"

namespace otdr::sim {
namespace {

using std::chrono::milliseconds;

TEST(ProgressList, ReadsBytesAndDelays) {
    const auto steps = parseProgressList("0,50@500,255,100@0");
    ASSERT_TRUE(steps);
    ASSERT_EQ(steps->size(), 4u);
    const std::pair<int, milliseconds> expected[] = {{0, milliseconds(0)},
                                                     {50, milliseconds(500)},
                                                     {255, milliseconds(0)},
                                                     {100, milliseconds(0)}};
    for (std::size_t i = 0; i < steps->size(); ++i) {
        EXPECT_EQ((*steps)[i].value, expected[i].first);
        EXPECT_EQ((*steps)[i].delayBefore, expected[i].second);
    }
    EXPECT_TRUE(parseProgressList("")->empty());
}

TEST(ProgressList, RefusesWhatIsNotAByteOrADelay) {
    for (const char* text :
         {"256", "-1", "100,300@10", "1000", "5@-1", "abc", "50x", "50@", "@5", "50@5ms", "1e2"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseProgressList(text));
    }
}

}  // namespace
}  // namespace otdr::sim
