/*
 * Turns the command line into checked options. parse() goes through the arguments once, left to
 * right: numbers go into the result as soon as they pass their range check, while file names stay
 * text until the loop is over and it is known that no help was asked for. The helpers accept a
 * number only when the whole text is one. A failure in parse() sets one message and returns at
 * once, so the result may then be partly filled.
 */
#include "tools/render/RenderOptions.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace vamel
{
namespace
{
// Accepts decimal digits with an optional sign and nothing else: "512" passes, "512x", " 512" and
// "" do not.
bool parseInteger(const juce::String& text, long long& result)
{
    const std::string s = text.toStdString();
    // strtoll() would skip leading white space, so the first character is checked here.
    if (s.empty() || ! (std::isdigit((unsigned char) s[0]) || s[0] == '-' || s[0] == '+'))
        return false;
    // strtoll() sets errno when the value does not fit but does not clear it otherwise, so a value
    // left by an earlier call would look like a failure.
    errno = 0;
    char* end = nullptr;
    result = std::strtoll(s.c_str(), &end, 10);
    // end is where reading stopped: for "48k" it points at the k, short of the end, and the text
    // is refused.
    return errno == 0 && end == s.c_str() + s.size();
}

bool parseNumber(const juce::String& text, double& result)
{
    const std::string s = text.toStdString();
    if (s.empty() || std::isspace((unsigned char) s[0]))
        return false;
    errno = 0;
    char* end = nullptr;
    result = std::strtod(s.c_str(), &end);
    // strtod() also reads "inf" and "nan" without an error, which isfinite() refuses.
    return errno == 0 && end == s.c_str() + s.size() && std::isfinite(result);
}

bool readIntegerOption(const juce::String& name, const juce::String& value, long long minimum, long long maximum,
                       int& result, juce::String& error)
{
    long long v = 0;
    if (! parseInteger(value, v))
    {
        error = name + " needs a whole number, not \"" + value + "\"";
        return false;
    }
    if (v < minimum || v > maximum)
    {
        error = name + " must be from " + juce::String(minimum) + " to " + juce::String(maximum) + ", not " + value;
        return false;
    }
    // The cast loses nothing, as the limits that the callers pass lie within int.
    result = (int) v;
    return true;
}
} // namespace

bool RenderOptions::parse(const juce::StringArray& arguments, const juce::File& workingDirectory, RenderOptions& result,
                          juce::String& error)
{
    // Starts from the defaults, so nothing of an earlier parse remains.
    result = RenderOptions();
    error.clear();

    juce::String inputText, outputText, presetText;
    bool optionsEnded = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const juce::String argument = arguments[i];

        // A lone "-" and whatever follows "--" count as file names, so "-- -take.mid" can name a
        // file that starts with a dash.
        if (optionsEnded || ! argument.startsWithChar('-') || argument == "-")
        {
            // Empty text stands for "no input yet", which is why an empty name is refused below
            // instead of being stored.
            if (inputText.isNotEmpty())
            {
                error =
                    "only one MIDI file can be rendered at a time (got \"" + inputText + "\" and \"" + argument + "\")";
                return false;
            }
            if (argument.isEmpty())
            {
                error = "the MIDI file name is empty";
                return false;
            }
            inputText = argument;
            continue;
        }

        if (argument == "--")
        {
            optionsEnded = true;
            continue;
        }

        if (argument == "-h" || argument == "--help")
        {
            // The loop goes on, so a wrong option is still reported: "--help --foo" fails.
            result.showHelp = true;
            continue;
        }

        // "--name=value" or "--name value" (and "-o value").
        juce::String name = argument, value;
        bool hasValue = false;
        // "--rate=44100" splits into "--rate" and "44100". The first "=" counts, so a value may
        // contain more of them. Short names are not split: "-o=x.wav" is an unknown option.
        if (argument.startsWith("--") && argument.containsChar('='))
        {
            name = argument.upToFirstOccurrenceOf("=", false, false);
            value = argument.fromFirstOccurrenceOf("=", false, false);
            hasValue = true;
        }

        const bool known = name == "-o" || name == "--output" || name == "--rate" || name == "--block" ||
                           name == "--tail" || name == "--preset" || name == "--bits";
        // Tested before a value is fetched, so a mistyped last option is called unknown rather
        // than short of a value.
        if (! known)
        {
            error = "unknown option " + name.quoted() + " (try --help)";
            return false;
        }

        if (! hasValue)
        {
            if (i + 1 >= arguments.size())
            {
                error = name + " needs a value";
                return false;
            }
            // Takes the next argument even if it starts with a dash, so "--tail -1" gets the range
            // message. Advancing i keeps the loop from reading the value again as an argument.
            value = arguments[++i];
        }

        if (name == "-o" || name == "--output")
        {
            if (value.isEmpty())
            {
                error = name + " needs a file name";
                return false;
            }
            // An option given twice keeps its last value.
            outputText = value;
        }
        else if (name == "--preset")
        {
            if (value.isEmpty())
            {
                error = "--preset needs a file name";
                return false;
            }
            presetText = value;
        }
        else if (name == "--rate")
        {
            if (! readIntegerOption(name, value, minimumRate, maximumRate, result.sampleRate, error))
                return false;
        }
        else if (name == "--block")
        {
            if (! readIntegerOption(name, value, 1, maximumBlockSize, result.blockSize, error))
                return false;
        }
        else if (name == "--bits")
        {
            long long bits = 0;
            if (! parseInteger(value, bits) || (bits != 24 && bits != 32))
            {
                error = "--bits must be 24 or 32, not \"" + value + "\"";
                return false;
            }
            result.bitsPerSample = (int) bits;
        }
        else if (name == "--tail")
        {
            double seconds = 0.0;
            if (! parseNumber(value, seconds))
            {
                error = "--tail needs a number of seconds, not \"" + value + "\"";
                return false;
            }
            if (seconds < 0.0 || seconds > maximumTailSeconds)
            {
                error = "--tail must be from 0 to " + juce::String((int) maximumTailSeconds) + " seconds, not " + value;
                return false;
            }
            result.tailSeconds = seconds;
        }
    }

    // Help needs no input file, so it returns before the checks below.
    if (result.showHelp)
        return true;

    if (inputText.isEmpty())
    {
        error = "no MIDI file given (try --help)";
        return false;
    }

    result.input = workingDirectory.getChildFile(inputText);
    // The default lies beside the input, not in the working directory: "songs/a.mid" gives
    // "songs/a.wav".
    result.output =
        outputText.isNotEmpty() ? workingDirectory.getChildFile(outputText) : result.input.withFileExtension("wav");
    if (presetText.isNotEmpty())
        result.preset = workingDirectory.getChildFile(presetText);

    // This also catches an input that itself ends in ".wav" when no output is given, as the
    // derived name is then the same.
    if (result.output == result.input)
    {
        error = "the output would replace the MIDI file " + result.input.getFullPathName();
        return false;
    }
    return true;
}

juce::String RenderOptions::getUsage(const juce::String& programName)
{
    return "Usage: " + programName +
           " [options] input.mid\n"
           "Renders a Standard MIDI File through Vamel into a stereo WAV file.\n"
           "\n"
           "  -o, --output FILE  the WAV file to write (default: the input with .wav)\n"
           "      --rate HZ      sample rate, " +
           juce::String(minimumRate) + " to " + juce::String(maximumRate) +
           " (default 48000)\n"
           "      --block N      samples per processing block, 1 to " +
           juce::String(maximumBlockSize) +
           " (default 512)\n"
           "      --tail SEC     release time rendered after the last MIDI event (default 2)\n"
           "      --bits N       24 for 24-bit integer, 32 for 32-bit float samples (default 24)\n"
           "      --preset FILE  a .vamelpreset file to load before rendering\n"
           "  -h, --help         show this text\n";
}
} // namespace vamel
