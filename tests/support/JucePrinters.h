#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

// Readable GoogleTest output for JUCE's text and file types (found by argument-dependent lookup).
namespace juce
{
inline void PrintTo(const String& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const StringArray& texts, std::ostream* os)
{
    *os << '{';
    for (int i = 0; i < texts.size(); ++i)
        *os << (i > 0 ? ", \"" : "\"") << texts[i].toStdString() << '"';
    *os << '}';
}

inline void PrintTo(const File& file, std::ostream* os)
{
    *os << file.getFullPathName().toStdString();
}
} // namespace juce
