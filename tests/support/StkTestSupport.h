#pragma once

// Helpers for tests of STK-based classes: the process-wide sample rate and STK's warning stream.

#include <stk/Stk.h>

#include <iostream>
#include <sstream>
#include <string>

namespace vamel::testing
{
// Redirects std::cerr, where STK prints its warnings, for the lifetime of the object.
class CerrCapture
{
public:
    CerrCapture() : previous(std::cerr.rdbuf(buffer.rdbuf())) {}
    ~CerrCapture() { std::cerr.rdbuf(previous); }

    CerrCapture(const CerrCapture&) = delete;
    CerrCapture& operator=(const CerrCapture&) = delete;

    std::string text() const { return buffer.str(); }
    bool contains(const std::string& s) const { return buffer.str().find(s) != std::string::npos; }
    void clear() { buffer.str(std::string()); }

private:
    std::ostringstream buffer;
    std::streambuf* previous;
};

// Every DSP test states the STK rate it relies on.
inline void useSampleRate(double rate)
{
    stk::Stk::setSampleRate(rate);
    stk::Stk::showWarnings(true);
}
} // namespace vamel::testing
