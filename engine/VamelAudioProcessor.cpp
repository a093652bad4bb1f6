#include "engine/VamelAudioProcessor.h"

#include "engine/RhodesChannel.h"
#include "presets/PresetStore.h"

#include <cmath>
#include <cstring>

namespace vamel
{

VamelAudioProcessor::VamelAudioProcessor() : presetExtension("vamelpreset"), appGroupId("group.rudmarsen.vamel")
{
    initialise();
    channel = new RhodesChannel(&VamelAudioProcessor::lockCallback, this, 44100.0f);
    ccMap.build();

    for (int i = 0; i < channel->getNumParameters(); ++i)
    {
        const ParameterInfo info = getParameterTableInfo(i);
        auto* parameter =
            new juce::AudioParameterFloat(juce::ParameterID { info.name, 1 }, info.name,
                                          juce::NormalisableRange<float>(0.0f, 1.0f, 0.0f, 1.0f), info.defaultValue);
        // The list holds plain pointers in channel index order; addParameter hands ownership to
        // the JUCE processor, so nothing here deletes them.
        parameterList.push_back(parameter);
        addParameter(parameter);
    }
    reservedWordA = 0;
    reservedWordB = 0;
    presetStore->selectByName("Factory Presets", initPresetName);
}

VamelAudioProcessor::~VamelAudioProcessor()
{
    delete channel;
}

void VamelAudioProcessor::lockCallback(bool enter, void* userData)
{
    // JUCE's CriticalSection is re-entrant, so beginBlock can enter it again on a thread that
    // already holds it.
    const juce::CriticalSection& lock = static_cast<VamelAudioProcessor*>(userData)->getCallbackLock();
    if (enter)
        lock.enter();
    else
        lock.exit();
}

void VamelAudioProcessor::prepareToPlay(double sampleRate, int)
{
    channel->prepare(sampleRate);
}

bool VamelAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    // The first output bus must be stereo; inputs and further outputs are not checked.
    return layouts.outputBuses.size() >= 1 && layouts.outputBuses[0].size() == 2;
}

void VamelAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Flush-to-zero (and denormals-are-zero on x86) for the block; the caller's mode comes back after.
    const juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();

    // Before the host has set a rate, the channel's own rate times the ramps.
    const double rate = getSampleRate() > 0.0 ? getSampleRate() : channel->getSampleRate();
    const double rampSeconds = (double) n / rate;
    for (int i = 0; i < numParameters; ++i)
        channel->setParameter(i, parameterList[(std::size_t) i]->get(), rampSeconds);

    for (const auto metadata : midi)
    {
        const std::uint8_t* bytes = metadata.data;
        const int size = metadata.numBytes;
        if (size != 2 && size != 3)
            continue;

        const std::uint8_t b0 = bytes[0], b1 = bytes[1], b2 = size == 3 ? bytes[2] : 0;
        channel->handleMidiMessage(b0, b1, b2, metadata.samplePosition, true);

        // Data bytes with the top bit set are not MIDI data: the channel ignores them, and so does the map.
        if ((b0 & 0xF0) == 0xB0 && b1 != 64 && b1 < 128 && b2 < 128)
            if (const int index = ccMap.controllerToParameter[b1]; index >= 0)
                parameterList[(std::size_t) index]->setValueNotifyingHost((float) b2 / 127.0f);
    }

    channel->beginBlock(0, n);

    const int numChannels = buffer.getNumChannels();
    float* left = numChannels > 0 ? buffer.getWritePointer(0) : nullptr;
    float* right = numChannels > 1 ? buffer.getWritePointer(1) : nullptr;

    channel->renderBlock(n, left, right);

    // Channels past the stereo pair would otherwise hand the host whatever the buffer held.
    for (int c = 2; c < numChannels; ++c)
        buffer.clear(c, 0, n);

    if (left == nullptr)
        return;

    // The block's peaks first, then one raise each: the editor may take the peaks at any moment.
    const float newLeft = raisePeak(peakLeft, buffer.getMagnitude(0, 0, n));
    if (numChannels == 2)
        raisePeak(peakRight, buffer.getMagnitude(1, 0, n));
    else if (n > 0) // not stereo: the right peak is the left one
        peakRight.store(newLeft, std::memory_order_relaxed);
}

juce::AudioProcessorEditor* VamelAudioProcessor::createEditor()
{
    return createVamelEditor(*this);
}

void VamelAudioProcessor::noteOn(int note, float velocity)
{
    channel->noteOn(1, note, velocity, 0, false);
}

void VamelAudioProcessor::noteOff(int note, float velocity)
{
    channel->noteOff(1, note, velocity, 0, false);
}

// ---- State ------------------------------------------------------------------------------------

void VamelAudioProcessor::saveState(juce::MemoryBlock& destination, bool forPreset)
{
    // The flag appends to what destination already holds instead of replacing it.
    juce::MemoryOutputStream stream(destination, true);
    for (auto* parameter : parameterList)
        stream.writeFloat(parameter->get());
    stream.writeInt(reservedWordA);
    stream.writeInt(reservedWordB);

    // Presets end after the reserved words. Host state adds two hashes that let loadState find the
    // selected preset again; with nine parameters that makes 36 + 8 + 8 = 52 bytes.
    if (const auto current = presetStore->getCurrent(); ! forPreset && current.valid)
    {
        const auto banks = presetStore->getBanks();
        const juce::String bankName = juce::isPositiveAndBelow(current.bankIndex, banks.size())
                                          ? banks.getReference(current.bankIndex).displayName
                                          : juce::String();
        stream.writeInt(bankName.hashCode());
        stream.writeInt(current.displayName.hashCode());
    }
    // Flushing trims the block to the bytes written, since the stream may have grown it further.
    stream.flush();
}

void VamelAudioProcessor::loadState(const void* data, int size, bool forPreset)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Null data or a negative size counts as empty. Each parameter then reads a zero word and is
    // set to 0, not to its default.
    const int length = bytes != nullptr ? std::max(size, 0) : 0;
    int position = 0;
    // Little-endian words; a word cut short by the end of the data is 0.
    auto readWord = [&]() -> std::uint32_t
    {
        if (length - position < 4)
        {
            // Moving to the end makes later reads return 0 too and the length checks below fail.
            position = length;
            return 0;
        }
        const std::uint32_t word = (std::uint32_t) bytes[position] | ((std::uint32_t) bytes[position + 1] << 8) |
                                   ((std::uint32_t) bytes[position + 2] << 16) |
                                   ((std::uint32_t) bytes[position + 3] << 24);
        position += 4;
        return word;
    };

    for (juce::AudioProcessorParameter* parameter : parameterList)
    {
        const std::uint32_t word = readWord();
        float v;
        // Copying the bytes reinterprets the word as a float without breaking the aliasing rules.
        std::memcpy(&v, &word, sizeof v);
        // A value that is not a finite number would silence the instance for good.
        v = std::isfinite(v) ? juce::jlimit(0.0f, 1.0f, v) : parameter->getDefaultValue();
        parameter->setValue(v);
        parameter->sendValueChangedMessageToListeners(v);
    }

    // Data that ends after the floats is accepted, and the reserved words keep their present
    // values.
    if (position < length)
    {
        const auto a = readWord();
        const auto b = readWord();
        // The comparison is unsigned, so a negative word is rejected too. The parameters have been
        // applied by then; the reserved words and preset selection stay as they were.
        if (a > 8u || b != 0u)
            return;
        reservedWordA = (std::int32_t) a;
        reservedWordB = (std::int32_t) b;
    }

    if (! forPreset && position < length)
    {
        // The hashes are read in the order saveState writes them, bank first. If no preset
        // matches, the loaded values stay but no preset counts as current.
        const auto bankHash = (std::int32_t) readWord();
        const auto presetHash = (std::int32_t) readWord();
        if (! presetStore->selectByHashes(bankHash, presetHash))
            presetStore->invalidateCurrent();
    }

    sendChangeMessage(); // a no-op without listeners
}
} // namespace vamel
