#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace otdr::fuzz {

// Reads the fuzz input front to back. Once it is used up every byte reads as
// zero, which the scenario and the instrument take as "nothing happens", so
// a short input is a silent instrument rather than an error.
class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return offset_ < size_ ? data_[offset_++] : 0; }

    std::uint32_t bigEndian(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) value = value << 8 | byte();
        return value;
    }

    // Up to count bytes; fewer when the input runs out.
    std::vector<std::uint8_t> bytes(std::size_t count) {
        const std::size_t taken = count < size_ - offset_ ? count : size_ - offset_;
        std::vector<std::uint8_t> out(data_ + offset_, data_ + offset_ + taken);
        offset_ += taken;
        return out;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
};

}  // namespace otdr::fuzz
