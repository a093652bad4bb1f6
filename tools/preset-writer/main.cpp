// Writes the factory banks from the preset table:
//   vamel-preset-writer <table.csv> <output folder>
// makes <output folder>/Factory Presets/<NN>_<bank>/<NN>_<name>.vamelpreset, numbered in table
// order, each file a 16-byte preset header followed by the 44-byte preset state (nine normalised
// float32 values, then two zero words).

#include "engine/ParameterTable.h"
#include "presets/PresetFileHeader.h"
#include "presets/PresetStore.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace
{
constexpr const char* factoryFolderName = "Factory Presets";
constexpr const char* initBankName = "Factory Presets";
constexpr const char* initPresetName = "INIT";
// Held without its dot; writeBanks puts the "." in front when it builds a file name.
constexpr const char* extension = "vamelpreset";

// One data line of the table. The values keep the column order, which is the parameter index
// order, and line is the 1-based line in the table, kept so that checks made after reading can
// still point at it.
struct Row
{
    juce::String bank;
    juce::String name;
    float values[vamel::numParameters] {};
    int line = 0;
};

// A bank's place in the vector, and a preset's place in presets, become the NN numbers on disk, so
// neither may be reordered after reading.
struct Bank
{
    juce::String name;
    std::vector<Row> presets;
};

// Returns false every time, so a check can report and give up in a single return statement.
bool fail(const juce::String& message)
{
    std::cerr << "vamel-preset-writer: " << message << std::endl;
    return false;
}

// Names become file and folder names behind a "NN_" prefix; a dot would be dropped from the shown name.
bool checkName(const juce::String& name, const juce::String& what, int line)
{
    if (! vamel::PresetStore::isAcceptablePresetName(name) || name.containsChar('.') || name.trim() != name)
        return fail("line " + juce::String(line) + ": unusable " + what + " name \"" + name + "\"");
    return true;
}

// The number must take up the whole text: for "0.5x" strtof stops after three of the four
// characters, so end misses the end of the string and the value is refused. Empty text, NaN and
// anything outside 0..1 are refused too. result is overwritten even then, so use it only after
// true.
bool parseValue(const juce::String& text, float& result)
{
    const auto utf8 = text.toStdString();
    char* end = nullptr;
    result = std::strtof(utf8.c_str(), &end);
    return ! utf8.empty() && end == utf8.c_str() + utf8.size() && std::isfinite(result) && result >= 0.0f &&
           result <= 1.0f;
}

// Appends to banks, and stops at the first bad line with the earlier rows already in it, so the
// contents count only when this returns true. Rows of one bank need not be adjacent: each joins
// its bank by name, and banks are numbered by first appearance.
bool readTable(const juce::File& table, std::vector<Bank>& banks)
{
    if (! table.existsAsFile())
        return fail("no table at " + table.getFullPathName());

    juce::StringArray lines;
    table.readLines(lines);

    bool headerSeen = false;
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = lines[i].trim();
        const int lineNumber = i + 1;
        if (line.isEmpty() || line.startsWithChar('#'))
            continue;

        juce::StringArray fields;
        // No quote characters are set, so a comma inside a quoted name still splits it and the
        // field count below no longer fits.
        fields.addTokens(line, ",", "");
        for (auto& field : fields)
            field = field.trim();

        // Only the first line that is neither blank nor a # comment can be the header. If its
        // first field isn't "bank", it is read as a preset.
        if (! headerSeen)
        {
            headerSeen = true;
            if (fields[0] == "bank")
                continue;
        }

        // The exact count also makes the fields[1] and fields[2 + k] lookups below valid.
        if (fields.size() != 2 + vamel::numParameters)
            return fail("line " + juce::String(lineNumber) + ": expected bank, name and " +
                        juce::String(vamel::numParameters) + " values");

        Row row;
        row.bank = fields[0];
        row.name = fields[1];
        row.line = lineNumber;
        if (! checkName(row.bank, "bank", lineNumber) || ! checkName(row.name, "preset", lineNumber))
            return false;

        for (int k = 0; k < vamel::numParameters; ++k)
            if (! parseValue(fields[2 + k], row.values[k]))
                return fail("line " + juce::String(lineNumber) + ": value " + juce::String(k + 1) +
                            " is not a number in 0..1: \"" + fields[2 + k] + "\"");

        // The search is case-sensitive, so "bass" after "Bass" isn't found here and is then
        // refused by the loop below instead of opening a second bank.
        auto bank = std::find_if(banks.begin(), banks.end(), [&](const Bank& b) { return b.name == row.bank; });
        if (bank == banks.end())
        {
            for (const auto& other : banks)
                if (other.name.equalsIgnoreCase(row.bank))
                    return fail("line " + juce::String(lineNumber) + ": bank \"" + row.bank + "\" differs from \"" +
                                other.name + "\" only in case");
            banks.push_back({ row.bank, {} });
            // push_back may move the vector's storage, which invalidates bank, so it is taken
            // afresh.
            bank = banks.end() - 1;
        }

        // Names must differ by more than case within a bank, while two banks may each have a
        // preset of the same name.
        for (const auto& other : bank->presets)
            if (other.name.equalsIgnoreCase(row.name))
                return fail("line " + juce::String(lineNumber) + ": preset \"" + row.name + "\" appears twice in \"" +
                            row.bank + "\"");

        bank->presets.push_back(row);
    }

    // Prefixes have two digits. A hundredth entry would get "100_", which sorts by name between
    // "10_" and "11_".
    if (banks.size() > 99)
        return fail("more than 99 banks");
    for (const auto& bank : banks)
        if (bank.presets.size() > 99)
            return fail("more than 99 presets in \"" + bank.name + "\"");
    return true;
}

// The start-up preset must exist and hold exactly the parameter defaults.
bool checkInitPreset(const std::vector<Bank>& banks)
{
    for (const auto& bank : banks)
    {
        if (bank.name != initBankName)
            continue;
        for (const auto& row : bank.presets)
        {
            if (row.name != initPresetName)
                continue;
            for (int k = 0; k < vamel::numParameters; ++k)
            {
                const auto info = vamel::getParameterTableInfo(k);
                // The comparison is exact, with no tolerance: the table's text must parse to the
                // very same float as the default, so a rounded decimal fails.
                if (row.values[k] != info.defaultValue)
                    return fail("line " + juce::String(row.line) + ": " + initPresetName +
                                " must hold the default of \"" + info.name + "\" (" + juce::String(info.defaultValue) +
                                ")");
            }
            return true;
        }
    }
    return fail(juce::String("no preset \"") + initPresetName + "\" in bank \"" + initBankName + "\"");
}

juce::MemoryBlock makePresetFile(const Row& row)
{
    juce::MemoryBlock payload;
    {
        // The stream has to be gone before the payload is measured, because its destructor trims
        // the block to the bytes really written. Nine floats and two words make 44.
        juce::MemoryOutputStream out(payload, false);
        for (auto value : row.values)
            out.writeFloat(value); // little-endian
        out.writeInt(0);           // reservedWordA
        out.writeInt(0);           // reservedWordB
    }

    unsigned char header[vamel::PresetFileHeader::size];
    // The header is made from the payload size, so it must be built before the insert below, which
    // grows the block from 44 to 60 bytes.
    vamel::PresetFileHeader::forPayload(vamel::PresetStore::defaultFormatWord, payload.getSize()).writeTo(header);
    payload.insert(header, sizeof(header), 0);
    return payload;
}

// Turns a 0-based index into a 1-based prefix: index 0 with "INIT" gives "01_INIT", index 11 gives
// "12_" and the name.
juce::String numbered(size_t index, const juce::String& name)
{
    return juce::String(static_cast<int>(index + 1)).paddedLeft('0', 2) + "_" + name;
}

// Deletes the whole factory folder first, so presets renamed, renumbered or dropped from the table
// leave no old files behind. A failure later on leaves the folder partly filled, and filesWritten
// then holds the number finished so far.
bool writeBanks(const std::vector<Bank>& banks, const juce::File& outputFolder, int& filesWritten)
{
    const auto factoryFolder = outputFolder.getChildFile(factoryFolderName);
    if (factoryFolder.exists() && ! factoryFolder.deleteRecursively())
        return fail("cannot clear " + factoryFolder.getFullPathName());

    for (size_t b = 0; b < banks.size(); ++b)
    {
        const auto bankFolder = factoryFolder.getChildFile(numbered(b, banks[b].name));
        if (! bankFolder.createDirectory())
            return fail("cannot create " + bankFolder.getFullPathName());

        for (size_t p = 0; p < banks[b].presets.size(); ++p)
        {
            const auto& row = banks[b].presets[p];
            const auto file = bankFolder.getChildFile(numbered(p, row.name) + "." + extension);
            const auto bytes = makePresetFile(row);
            // The size on disk is compared as well, so a file that came out short counts as a
            // failure.
            if (! file.replaceWithData(bytes.getData(), bytes.getSize()) ||
                file.getSize() != static_cast<juce::int64>(bytes.getSize()))
                return fail("cannot write " + file.getFullPathName());
            ++filesWritten;
        }
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: vamel-preset-writer <table.csv> <output folder>" << std::endl;
        return 2;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // getChildFile returns an absolute path as it is, so both arguments may be absolute or
    // relative to the working directory.
    const auto table = cwd.getChildFile(juce::String::fromUTF8(argv[1]));
    const auto outputFolder = cwd.getChildFile(juce::String::fromUTF8(argv[2]));

    std::vector<Bank> banks;
    // Both checks come before writeBanks, so a faulty table ends the run while the existing
    // presets are still in place. Exit code 1 means bad input or a failed write, 2 wrong usage.
    if (! readTable(table, banks) || ! checkInitPreset(banks))
        return 1;

    int filesWritten = 0;
    if (! writeBanks(banks, outputFolder, filesWritten))
        return 1;

    std::cout << "vamel-preset-writer: " << filesWritten << " presets in " << banks.size() << " banks written to "
              << outputFolder.getChildFile(factoryFolderName).getFullPathName() << std::endl;
    return 0;
}
