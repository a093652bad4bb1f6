// vamel-archive-writer: writes and lists asset archives.
//
//   vamel-archive-writer write ARCHIVE [--folder DIR]... [NAME=FILE]...
//       Writes ARCHIVE from the files given as NAME=FILE and every file below each DIR (named by
//       its path relative to DIR), in name order, then re-opens it with the reader to check it.
//   vamel-archive-writer list ARCHIVE
//       Prints index, offset, size and name of every entry.

#include "tools/archive-writer/ArchiveWriter.h"

#include <iostream>

namespace
{
int usage()
{
    std::cerr << "usage: vamel-archive-writer write ARCHIVE [--folder DIR]... [NAME=FILE]...\n"
                 "       vamel-archive-writer list ARCHIVE\n";
    return 2;
}

int fail(const juce::String& message)
{
    std::cerr << "vamel-archive-writer: " << message << "\n";
    return 1;
}

juce::File fileFromArgument(const juce::String& argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(argument);
}

int write(const juce::StringArray& arguments)
{
    using namespace vamel::archivewriter;

    const auto output = fileFromArgument(arguments[2]);
    std::vector<Entry> entries;
    juce::String error;

    for (int i = 3; i < arguments.size(); ++i)
    {
        if (arguments[i] == "--folder")
        {
            if (++i >= arguments.size())
                return usage();

            if (! addFolder(fileFromArgument(arguments[i]), entries, error))
                return fail(error);
        }
        else
        {
            Entry entry;

            if (! parseEntryArgument(arguments[i], entry, error))
                return fail(error);

            entries.push_back(entry);
        }
    }

    if (! writeArchive(entries, output, error))
        return fail(error);

    std::cout << "Wrote " << entries.size() << (entries.size() == 1 ? " entry" : " entries") << " to "
              << output.getFullPathName() << "\n";
    return 0;
}

int list(const juce::StringArray& arguments)
{
    const auto archive = fileFromArgument(arguments[2]);

    if (! archive.existsAsFile())
        return fail("\"" + archive.getFullPathName() + "\" is not a file");

    std::cout << vamel::archivewriter::listArchive(archive);
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    juce::StringArray arguments;

    for (int i = 0; i < argc; ++i)
        arguments.add(juce::String::fromUTF8(argv[i]));

    if (arguments.size() >= 3 && arguments[1] == "write")
        return write(arguments);

    if (arguments.size() == 3 && arguments[1] == "list")
        return list(arguments);

    return usage();
}
