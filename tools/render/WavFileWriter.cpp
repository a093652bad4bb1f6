/*
 * Writes a stereo WAV file under a temporary name and puts it in place of the target only once it
 * has been read back whole. The calls go open(), write() for each block, then finish(). write()
 * counts the frames, and finish() compares that count with the length found in the file. If
 * finish() is not reached, the destructor deletes the temporary file and the target stays as it
 * was.
 */
#include "tools/render/WavFileWriter.h"

namespace vamel
{
WavFileWriter::~WavFileWriter()
{
    // The writer holds the file open, and some systems refuse to delete an open file, so it goes
    // first.
    writer.reset();
    if (temporary != nullptr)
        temporary->deleteTemporaryFile();
}

bool WavFileWriter::open(const juce::File& targetFile, double sampleRate, int bitsPerSample, juce::String& error)
{
    writer.reset();
    temporary.reset();
    target = targetFile;
    framesWritten = 0;

    const juce::String path = target.getFullPathName();
    if (target.isDirectory())
    {
        error = path + " is a folder; give a file name for the WAV output";
        return false;
    }
    if (! target.getParentDirectory().isDirectory())
    {
        error = "cannot write " + path + ": the folder " + target.getParentDirectory().getFullPathName() +
                " does not exist";
        return false;
    }
    if (bitsPerSample != 24 && bitsPerSample != 32)
    {
        error = "WAV files are written with 24 or 32 bits per sample";
        return false;
    }

    // The temporary file lies in the target's folder, so the final replacement can be a rename
    // within one volume.
    temporary = std::make_unique<juce::TemporaryFile>(target, juce::TemporaryFile::useHiddenFile);
    auto stream = std::make_unique<juce::FileOutputStream>(temporary->getFile());
    if (stream->failedToOpen())
    {
        error = "cannot write in " + target.getParentDirectory().getFullPathName() + ": " +
                stream->getStatus().getErrorMessage();
        temporary.reset();
        return false;
    }

    juce::WavAudioFormat format;
    // The stream is passed with get() because the writer takes it over only on success; on failure
    // it is still owned here.
    juce::AudioFormatWriter* created =
        format.createWriterFor(stream.get(), sampleRate, 2, bitsPerSample, juce::StringPairArray(), 0);
    if (created == nullptr)
    {
        stream.reset();
        temporary->deleteTemporaryFile();
        temporary.reset();
        error = "cannot make a WAV file at " + juce::String(sampleRate, 0) + " Hz with " + juce::String(bitsPerSample) +
                " bits";
        return false;
    }
    stream.release(); // the writer owns it now
    writer.reset(created);
    return true;
}

bool WavFileWriter::write(const juce::AudioBuffer<float>& block, int numSamples, juce::String& error)
{
    // A block may have more than two channels; the writer was made for two and takes the first
    // two.
    if (writer == nullptr || block.getNumChannels() < 2 || numSamples > block.getNumSamples())
    {
        error = "nothing to write to";
        return false;
    }
    if (! writer->writeFromAudioSampleBuffer(block, 0, numSamples))
    {
        error = "cannot write " + target.getFullPathName() + " (is the disk full?)";
        return false;
    }
    framesWritten += numSamples;
    return true;
}

bool WavFileWriter::finish(juce::String& error)
{
    if (writer == nullptr || temporary == nullptr)
    {
        error = "nothing to write to";
        return false;
    }

    // Deleting the writer completes the header and closes the stream; reading the file back
    // tells whether all of it reached the disk.
    writer.reset();

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader;
    // The true argument makes createReaderFor() delete the stream if it cannot be opened as WAV,
    // so release() leaks nothing.
    if (auto input = temporary->getFile().createInputStream())
        reader.reset(format.createReaderFor(input.release(), true));
    const bool complete = reader != nullptr && reader->numChannels == 2 && reader->lengthInSamples == framesWritten;
    // Closes the file again before it is moved over the target.
    reader.reset();
    if (! complete)
    {
        error = "cannot write " + target.getFullPathName() + " (is the disk full?)";
        return false;
    }
    if (! temporary->overwriteTargetFileWithTemporary())
    {
        error = "cannot replace " + target.getFullPathName();
        return false;
    }
    // With both pointers null, a later write() or finish() fails instead of touching the finished
    // file.
    temporary.reset();
    return true;
}
} // namespace vamel
