/*
 * Formats a port's name with its description for display, and orders port lists so that numbers
 * inside names sort by value. The platform listings call sortByName on their result before
 * returning it.
 */
#include "PortListing.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace otdr {
namespace {

constexpr std::string_view kDescriptionSeparator = " \u2013 ";

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Compares runs of digits by value and everything else character by character.
bool naturallyBefore(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    // Walks both names together; a digit run on both sides is compared as one number, and any
    // other character is compared alone.
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Leading zeros are skipped first, so "COM02" and "COM2" compare as equal numbers and
            // the walk goes on after them.
            std::size_t endA = i;
            std::size_t endB = j;
            while (endA < a.size() && a[endA] == '0') ++endA;
            while (endB < b.size() && b[endB] == '0') ++endB;
            const std::size_t startA = endA;
            const std::size_t startB = endB;
            while (endA < a.size() && isDigit(a[endA])) ++endA;
            while (endB < b.size() && isDigit(b[endB])) ++endB;
            const std::string_view digitsA = a.substr(startA, endA - startA);
            const std::string_view digitsB = b.substr(startB, endB - startB);
            // With zeros gone, the longer run is the bigger number: "COM2" against "COM10" gives
            // runs "2" and "10", length 1 < 2, so COM2 comes first.
            if (digitsA.size() != digitsB.size()) return digitsA.size() < digitsB.size();
            // Equal lengths compare as text, which for digits matches their value.
            if (digitsA != digitsB) return digitsA < digitsB;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    // One name ran out: the one with fewer characters left comes first, and equal names are not
    // before each other.
    return a.size() - i < b.size() - j;
}

}  // namespace

std::string describedPortName(const PresentPort& port) {
    if (port.description.empty()) return port.name;
    return port.name + std::string(kDescriptionSeparator) + port.description;
}

void sortByName(std::vector<PresentPort>& ports) {
    std::sort(ports.begin(), ports.end(), [](const PresentPort& a, const PresentPort& b) {
        return naturallyBefore(a.name, b.name);
    });
}

}  // namespace otdr
