/*
 * Checks the archive writer against the reader that has to open its output, so a difference in
 * format between the two fails here. The fixture makes two pictures and a text file in a temporary
 * folder. The tests pass them as entries to writeArchive or buildArchive, then open the result
 * with RMAssetArchive or compare it with the bytes ArchiveBuilder lays out. Writing reports
 * failure as a false result plus an error text, and the refusal tests check both. The last test
 * has no fixture: it opens the archive that the build produced and fails when that is missing.
 */
#include "tools/archive-writer/ArchiveWriter.h"

#include "support/ArchiveBuilder.h"
#include "support/EditorFixture.h"
#include "support/JucePrinters.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

namespace vamel
{
namespace
{
using archivewriter::Entry;

class ArchiveWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so a machine without the font reports this
        // message instead of confusing failures further on.
        ASSERT_TRUE(testing::systemFontFile().existsAsFile()) << "needs Debian's fonts-dejavu-core";
        // ArchiveDoesNotDependOnTheOrderOfTheInputs makes these pictures again and compares bytes,
        // and the folder test lists exactly the files under "in". Sizes, colours and file names
        // must change in all those places together.
        green = data.writeFile("in/led_green.png", testing::makePng(8, 6, juce::Colour(0xff10c020)));
        panel = data.writeFile("in/scale9_panel.png", testing::makePng(30, 30, juce::Colour(0xffe0e0e0)));
        text = data.writeText("in/readme.txt", "plain bytes");
    }

    // Declared first, so JUCE is running before the other members are built and until after they
    // are destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    testing::TempDataFolder data;
    juce::File green, panel, text;
};

TEST_F(ArchiveWriterTest, WrittenArchiveOpensWithTheReader)
{
    // Deliberately not in name order. Sorted, they become fonts/, led_green, notes/, scale9_panel,
    // which is why index 0 is the font and index 3 the panel in the checks below.
    const std::vector<Entry> entries { { "led_green.png", green },
                                       { "fonts/overpass-regular.ttf", testing::systemFontFile() },
                                       { "scale9_panel.png", panel },
                                       { "notes/readme.txt", text } };
    const auto output = data.file("appdata/Assets.rma");

    juce::String error;
    ASSERT_TRUE(archivewriter::writeArchive(entries, output, error)) << error;

    RMAssetArchive archive(findInDataFolder("Vamel", "appdata/Assets.rma"));
    ASSERT_EQ(archive.getNumEntries(), 4);

    const auto image = loadArchiveImage(archive, "led_green.png");
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getWidth(), 8);
    // In an 8 by 6 picture (7, 5) is the last pixel, so this also shows that the rows were decoded
    // to the end.
    EXPECT_EQ(image.getPixelAt(7, 5).getARGB(), 0xff10c020u);
    EXPECT_EQ(loadArchiveImage(archive, "scale9_panel.png").getWidth(), 30);
    EXPECT_EQ(loadArchiveFont(archive, "fonts/overpass-regular.ttf").getTypefacePtr()->getName(), "DejaVu Sans");

    int size = 0;
    const auto* bytes = archive.getData("notes/readme.txt", size);
    ASSERT_NE(bytes, nullptr);
    // The text is built from the reported size, so the check does not rely on a terminator after
    // the entry's bytes.
    EXPECT_EQ(std::string(static_cast<const char*>(bytes), static_cast<size_t>(size)), "plain bytes");

    // Entries are stored in name order, right after the directory.
    juce::String name;
    std::int64_t offset = 0;
    std::int32_t entrySize = 0;
    ASSERT_TRUE(archive.getEntry(0, name, offset, entrySize));
    EXPECT_EQ(name, "fonts/overpass-regular.ttf");
    EXPECT_EQ(offset, RMAssetArchiveDirectory::sizeFor(4));
    ASSERT_TRUE(archive.getEntry(3, name, offset, entrySize));
    EXPECT_EQ(name, "scale9_panel.png");
    // The last entry ends exactly where the file does, so nothing may be appended after the
    // payloads.
    EXPECT_EQ(offset + entrySize, output.getSize());
}

TEST_F(ArchiveWriterTest, ArchiveDoesNotDependOnTheOrderOfTheInputs)
{
    // Neither this order (b, led_green, a) nor its reverse (a, led_green, b) is sorted, so both
    // calls have to sort to give equal bytes.
    std::vector<Entry> entries { { "b.txt", text }, { "led_green.png", green }, { "a.png", panel } };
    juce::MemoryBlock first, second;
    juce::String error;
    ASSERT_TRUE(archivewriter::buildArchive(entries, first, error)) << error;

    std::reverse(entries.begin(), entries.end());
    ASSERT_TRUE(archivewriter::buildArchive(entries, second, error)) << error;
    EXPECT_EQ(first, second);

    // The same as the byte-level builder lays out.
    const auto expected = testing::ArchiveBuilder()
                              .add("a.png", testing::makePng(30, 30, juce::Colour(0xffe0e0e0)))
                              .add("b.txt", "plain bytes")
                              .add("led_green.png", testing::makePng(8, 6, juce::Colour(0xff10c020)))
                              .build();
    EXPECT_EQ(first, expected);
}

TEST_F(ArchiveWriterTest, FolderEntriesAreNamedByTheirRelativePaths)
{
    std::vector<Entry> entries;
    juce::String error;
    ASSERT_TRUE(archivewriter::addFolder(data.file("in"), entries, error)) << error;
    // Sorting first keeps the comparison independent of the order in which the folder is scanned.
    archivewriter::sortByName(entries);

    juce::StringArray names;
    for (const auto& entry : entries)
        names.add(entry.name);
    EXPECT_EQ(names, juce::StringArray({ "led_green.png", "readme.txt", "scale9_panel.png" }));

    data.writeText("in/sub/deeper/x.txt", "x");
    entries.clear();
    ASSERT_TRUE(archivewriter::addFolder(data.file("in"), entries, error)) << error;
    archivewriter::sortByName(entries);
    // This entry sorts last because "su" comes after "sc" of scale9_panel.png. Its name keeps both
    // folder levels, joined by forward slashes.
    EXPECT_EQ(entries.back().name, "sub/deeper/x.txt");

    EXPECT_FALSE(archivewriter::addFolder(data.file("missing"), entries, error));
}

TEST_F(ArchiveWriterTest, NamesMustBeNonEmptyPrintableAsciiOf63BytesAndUnique)
{
    // 63 is the longest name that still leaves room for a terminator in the 64 bytes stored for
    // it.
    const auto ok = juce::String::repeatedString("n", 63);
    EXPECT_TRUE(archivewriter::checkName(ok).isEmpty());
    EXPECT_TRUE(archivewriter::checkName("fonts/overpass-regular.ttf").isEmpty());

    // One case for each rule: empty, one byte too long, bytes beyond ASCII, and two control
    // characters.
    const juce::String refused[] = { "", juce::String::repeatedString("n", 64),
                                     juce::String::fromUTF8("gr\xc3\xbcn.png"), "tab\there", "line\nbreak" };
    for (const auto& name : refused)
    {
        // checkName returns the reason for a refusal, so an empty string means the name is
        // accepted.
        EXPECT_FALSE(archivewriter::checkName(name).isEmpty()) << name;

        juce::MemoryBlock bytes;
        juce::String error;
        EXPECT_FALSE(archivewriter::buildArchive({ { name, text } }, bytes, error)) << name;
        EXPECT_FALSE(error.isEmpty());
    }

    juce::MemoryBlock bytes;
    juce::String error;
    // The equal names are not neighbours and refer to different files, so neither comparing
    // adjacent inputs nor comparing contents would find the clash.
    EXPECT_FALSE(
        archivewriter::buildArchive({ { "same", text }, { "other", green }, { "same", green } }, bytes, error));
    EXPECT_TRUE(error.contains("names two entries")) << error;
}

TEST_F(ArchiveWriterTest, RefusesInputsTheReaderCouldNotUse)
{
    const auto notPng = data.writeText("in/fake.png", "not a picture");
    const auto notFont = data.writeText("in/fake.ttf", "not a font");
    const auto output = data.file("out.rma");

    // Two files whose contents do not match their extension, a file that does not exist, and a
    // folder in place of a file.
    for (const auto& entry : { Entry { "fake.png", notPng }, Entry { "fake.ttf", notFont },
                               Entry { "gone.png", data.file("in/gone.png") }, Entry { "folder", data.file("in") } })
    {
        juce::String error;
        EXPECT_FALSE(archivewriter::writeArchive({ entry }, output, error)) << entry.name;
        EXPECT_FALSE(error.isEmpty());
        // A refused write must leave no output behind. The path is shared by all four cases, so a
        // leftover would fail the later ones too.
        EXPECT_FALSE(output.exists());
    }
}

TEST_F(ArchiveWriterTest, EmptyListWritesAnArchiveWithoutEntries)
{
    const auto output = data.file("empty.rma");
    juce::String error;
    ASSERT_TRUE(archivewriter::writeArchive({}, output, error)) << error;
    // Without entries or payloads the file is the fixed part alone, 32 bytes.
    EXPECT_EQ(output.getSize(), 32);

    RMAssetArchive archive(output);
    EXPECT_EQ(archive.getNumEntries(), 0);
    EXPECT_TRUE(archivewriter::listArchive(output).contains("0 entries"));
}

TEST_F(ArchiveWriterTest, ListShowsEveryEntryAndMarksThoseOutsideTheFile)
{
    auto bytes = testing::ArchiveBuilder().add("inside.png", "1234").add("outside.png", "5678").build();
    // The second entry now claims 1000 bytes, far more than the file holds. ArchiveBuilder is used
    // because its bytes can be altered before they are written.
    testing::ArchiveBuilder::setInt32(bytes, testing::ArchiveBuilder::sizePosition(2, 1), 1000);
    const auto file = testing::ArchiveBuilder::write(data.file("crafted.rma"), bytes);

    // Without trimEnd a final line break could count as a further, empty line.
    const auto lines = juce::StringArray::fromLines(archivewriter::listArchive(file).trimEnd());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith("inside.png")) << lines[0];
    EXPECT_TRUE(lines[1].contains("outside.png") && lines[1].contains("outside the file")) << lines[1];
    EXPECT_EQ(lines[2], "2 entries");
}

TEST_F(ArchiveWriterTest, EntryArgumentsSplitAtTheFirstEqualsSign)
{
    Entry entry;
    juce::String error;
    // Splitting at the last sign would give the name "a=b". Splitting at the first gives "a" and
    // leaves "b=c.png" as a path relative to the working directory.
    ASSERT_TRUE(archivewriter::parseEntryArgument("a=b=c.png", entry, error));
    EXPECT_EQ(entry.name, "a");
    EXPECT_EQ(entry.file, juce::File::getCurrentWorkingDirectory().getChildFile("b=c.png"));

    ASSERT_TRUE(archivewriter::parseEntryArgument("led_green.png=" + green.getFullPathName(), entry, error));
    EXPECT_EQ(entry.name, "led_green.png");
    EXPECT_EQ(entry.file, green);

    EXPECT_FALSE(archivewriter::parseEntryArgument("no-equals-sign", entry, error));
}

TEST(BuiltArchiveTest, HoldsOnlyThePicturesAndTheThreeOverpassFontsThatTheProductReads)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto file = testing::builtAssetArchive();
    ASSERT_TRUE(file.existsAsFile()) << "the build's asset archive is missing: " << file.getFullPathName();
    RMAssetArchive archive(file);
    ASSERT_GT(archive.getNumEntries(), 0);

    int fonts = 0;
    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        juce::String name;
        std::int64_t offset = 0;
        std::int32_t size = 0;
        ASSERT_TRUE(archive.getEntry(i, name, offset, size));
        if (name.endsWith(".png"))
        {
            EXPECT_TRUE(loadArchiveImage(archive, name).isValid()) << name;
            continue;
        }
        EXPECT_TRUE(name.startsWith("fonts/overpass-") && name.endsWith(".ttf")) << name;
        // A bad font entry yields the default font rather than an error, so the typeface name is
        // what shows that the entry was really loaded.
        EXPECT_TRUE(loadArchiveFont(archive, name).getTypefacePtr()->getName().startsWith("Overpass")) << name;
        // Counts whatever is not a picture, so a stray entry of another kind also upsets the total
        // of three.
        ++fonts;
    }
    EXPECT_EQ(fonts, 3);
}
} // namespace
} // namespace vamel
