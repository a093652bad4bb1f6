#pragma once

#include <cstdint>
#include <cstdio>

namespace vamel
{
// A one-line progress bar on a terminal's error stream. Draws nothing when the stream is not a
// terminal, nor during the first half second, so short renders stay quiet.
class ProgressBar
{
public:
    explicit ProgressBar(std::FILE* stream);
    ~ProgressBar(); // ends the line when a bar was drawn

    void update(std::int64_t done, std::int64_t total);

private:
    std::FILE* stream;
    bool enabled;
    bool drawn = false;
    int lastPermille = -1;
    double startMs;
};
} // namespace vamel
