// The asset archive reader on the fuzzed bytes as "appdata/Assets.rma" in the data folder. Every
// named entry is looked up, decoded as an image and as a font, and drawn. Lookups must agree with
// the directory as worked out here from the bytes alone.

#include "fuzz/FuzzSupport.h"
#include "ui/framework/RMAssetArchive.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

namespace
{
// Beyond every entry an archive within the run's input length (8 KiB) can have; past this many
// distinct names the rest are not looked up one by one (the reader still sees them all).
constexpr int maxEntriesLookedUp = 128;

std::int32_t intAt(const std::uint8_t* p)
{
    return (std::int32_t)((std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) |
                          ((std::uint32_t) p[3] << 24));
}

struct ExpectedEntry
{
    bool named = false;
    std::string name;
    std::int64_t offset = 0;
    std::int32_t size = 0;
    bool readable = false;
};

// The directory as the format defines it; empty when the archive has no entries.
std::vector<ExpectedEntry> expectedEntries(const std::uint8_t* data, std::size_t size)
{
    std::vector<ExpectedEntry> entries;
    if (size < 8 || intAt(data) != 0x726D6172) // "ramr"
        return entries;
    const std::int64_t count = intAt(data + 4);
    if (count < 0 || 32 + 72 * count > (std::int64_t) size)
        return entries;

    for (std::int64_t i = 0; i < count; ++i)
    {
        ExpectedEntry entry;
        const auto* name = reinterpret_cast<const char*>(data + 32 + 64 * i);
        const auto length = ::strnlen(name, 64);
        entry.named = length < 64;
        entry.name.assign(name, entry.named ? length : 0);
        entry.offset = intAt(data + 32 + 64 * count + 4 * i);
        entry.size = intAt(data + 32 + 68 * count + 4 * i);
        entry.readable = entry.offset >= 0 && entry.size >= 0 && entry.offset + entry.size <= (std::int64_t) size;
        entries.push_back(entry);
    }
    return entries;
}

void draw(const juce::Image& image, const juce::Font& font)
{
    juce::Image canvas(juce::Image::ARGB, 48, 24, true);
    juce::Graphics g(canvas);
    if (image.isValid())
        g.drawImage(image, canvas.getBounds().toFloat());
    g.setColour(juce::Colours::black);
    g.setFont(font.withHeight(18.0f));
    g.drawSingleLineText("Vamel Ag 0123", 1, 18);
    VAMEL_FUZZ_CHECK(std::isfinite(font.getStringWidthFloat("Drive Low")));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vamel::fuzz::ProcessDataFolder::get();
    vamel::fuzz::initialiseJuceForProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto written = vamel::fuzz::ProcessDataFolder::get().getChildFile("appdata/Assets.rma");
    written.getParentDirectory().createDirectory();
    VAMEL_FUZZ_CHECK(size == 0 ? (written.deleteFile() && written.create().wasOk())
                               : written.replaceWithData(data, size));

    const auto file = vamel::findInDataFolder("Vamel", "appdata/Assets.rma");
    VAMEL_FUZZ_CHECK(file == written);

    const auto expected = expectedEntries(data, size);
    vamel::RMAssetArchive archive(file);
    VAMEL_FUZZ_CHECK(archive.getNumEntries() == (int) expected.size());

    std::set<std::string> lookedUp;
    for (int i = 0; i < archive.getNumEntries() && (int) lookedUp.size() < maxEntriesLookedUp; ++i)
    {
        const auto& entry = expected[(std::size_t) i];
        juce::String name;
        std::int64_t offset = 0;
        std::int32_t entrySize = 0;
        VAMEL_FUZZ_CHECK(archive.getEntry(i, name, offset, entrySize) == entry.readable);
        VAMEL_FUZZ_CHECK(offset == entry.offset && entrySize == entry.size);
        VAMEL_FUZZ_CHECK(name.isEmpty() == (! entry.named || entry.name.empty()));

        if (! entry.named || ! lookedUp.insert(entry.name).second)
            continue;

        // The first readable entry of that name wins.
        const ExpectedEntry* winner = nullptr;
        for (const auto& other : expected)
            if (other.named && other.readable && other.name == entry.name)
            {
                winner = &other;
                break;
            }

        int found = -1;
        const void* bytes = archive.getData(entry.name.c_str(), found);
        if (winner == nullptr)
        {
            VAMEL_FUZZ_CHECK(bytes == nullptr && found == 0 && ! archive.isCached(entry.name.c_str()));
        }
        else
        {
            VAMEL_FUZZ_CHECK(bytes != nullptr && found == winner->size);
            VAMEL_FUZZ_CHECK(std::memcmp(bytes, data + winner->offset, (std::size_t) found) == 0);
            VAMEL_FUZZ_CHECK(archive.isCached(entry.name.c_str()));
            int again = -1;
            VAMEL_FUZZ_CHECK(archive.getData(entry.name.c_str(), again) == bytes && again == found);
            archive.release(entry.name.c_str());
            VAMEL_FUZZ_CHECK(! archive.isCached(entry.name.c_str()));
        }

        // Names that are not UTF-8 reach the loaders as some other name.
        const auto key = juce::String::fromUTF8(entry.name.data(), (int) entry.name.size());
        const auto image = vamel::loadArchiveImage(archive, key);
        VAMEL_FUZZ_CHECK(! image.isValid() || (image.getWidth() > 0 && image.getHeight() > 0));
        if (image.isValid() && key.toStdString() == entry.name)
            VAMEL_FUZZ_CHECK(winner != nullptr);
        VAMEL_FUZZ_CHECK(! archive.isCached(key.toRawUTF8()));
        draw(image, vamel::loadArchiveFont(archive, key));
    }
    return 0;
}
