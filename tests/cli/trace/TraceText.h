#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

namespace otdr {

// The trace with each line's time taken off and every duration and rate
// replaced by #, after checking that each line has a time and that the
// times never go back.
inline std::string withoutTimes(const std::string& trace) {
    std::istringstream lines(trace);
    std::string result;
    double last = 0;
    const std::regex stamped(R"(^ *(\d+\.\d{3}) (.*)$)");
    const std::regex duration(R"(\d+\.\d{3} ms)");
    const std::regex rate(R"(\d+ bytes/s)");
    for (std::string line; std::getline(lines, line);) {
        std::smatch parts;
        if (!std::regex_match(line, parts, stamped)) {
            ADD_FAILURE() << "no time on: " << line;
            continue;
        }
        const double time = std::stod(parts[1]);
        EXPECT_GE(time, last) << line;
        last = time;
        result += std::regex_replace(std::regex_replace(parts[2].str(), duration, "# ms"), rate,
                                     "# bytes/s") +
                  "\n";
    }
    EXPECT_TRUE(trace.empty() || trace.back() == '\n');
    return result;
}

}  // namespace otdr
