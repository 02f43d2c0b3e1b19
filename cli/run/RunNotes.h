#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace otdr {

// Where a run's own lines go once its worker is done: its hints, and the
// warning about a trace that misses lines.
class RunNotes {
  public:
    virtual ~RunNotes() = default;
    // One line of advice, without its "Hint: ".
    virtual void hint(const std::string& text) = 0;
    // Any other line, whole.
    virtual void line(const std::string& text) = 0;
};

// A run on its own: each line on one stream as it comes.
class StreamNotes final : public RunNotes {
  public:
    explicit StreamNotes(std::FILE* stream) : stream_(stream) {}
    void hint(const std::string& text) override { line("Hint: " + text); }
    void line(const std::string& text) override {
        std::fprintf(stream_, "%s\n", text.c_str());
        std::fflush(stream_);
    }

  private:
    std::FILE* stream_;
};

// Passes every line on and keeps the hints, for a record of the run.
class KeptNotes final : public RunNotes {
  public:
    explicit KeptNotes(RunNotes& inner) : inner_(inner) {}
    void hint(const std::string& text) override {
        hints_.push_back(text);
        inner_.hint(text);
    }
    void line(const std::string& text) override { inner_.line(text); }
    const std::vector<std::string>& hints() const { return hints_; }

  private:
    RunNotes& inner_;
    std::vector<std::string> hints_;
};

}  // namespace otdr
