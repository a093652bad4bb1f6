// Writes the demo MIDI file: a short electric-piano progression in F major.
//   vamel-demo-midi <output.mid>
// Track 0 holds the tempo map (with a closing ritardando), the time and key signatures; track 1
// the piano on MIDI channel 1: bass notes, rootless chord voicings, a melody, the sustain pedal
// lifted and pressed again at every chord change, and slow moves of volume (CC 7), wobble
// speed and depth (CC 75, 76) and air (CC 91). The same file comes out on every run.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <vector>

namespace
{
constexpr int ticksPerQuarter = 480;
constexpr int beatsPerBar = 4;
constexpr int ticksPerBar = ticksPerQuarter * beatsPerBar;
constexpr double tempoBpm = 84.0;
constexpr int midiChannel = 1;

// Times in quarter notes from the start of the piece.
double bar(int number)
{
    return (double) ((number - 1) * beatsPerBar);
}

int toTicks(double quarters)
{
    return (int) std::lround(quarters * ticksPerQuarter);
}

struct Chord
{
    double start;                       // quarters
    double length;                      // quarters
    int bass;                           // root in the left hand
    int fifth;                          // a second bass note half-way through long chords; 0 for none
    std::initializer_list<int> voicing; // right hand, bottom to top
};

struct Note
{
    double start;
    double length;
    int note;
};

class DemoWriter
{
public:
    DemoWriter() : random(0x56616d6c) {}

    juce::MidiFile build()
    {
        writeConductor();
        writeChords();
        writeMelody();
        writePedal();
        writeControllers();

        piano.addEvent(juce::MidiMessage::endOfTrack(), (double) endTicks);
        conductor.addEvent(juce::MidiMessage::endOfTrack(), (double) endTicks);
        piano.sort();
        conductor.sort();

        juce::MidiFile file;
        file.setTicksPerQuarterNote(ticksPerQuarter);
        file.addTrack(conductor);
        file.addTrack(piano);
        return file;
    }

private:
    // ii-V-I-vi in F, then again with a suspended dominant and a iii-VI turnaround back to ii-V-I.
    const std::vector<Chord> chords {
        { bar(1), 4.0, 43, 50, { 58, 62, 65, 69 } },      // Gm9:     Bb D F A over G
        { bar(2), 4.0, 36, 43, { 58, 62, 64, 69 } },      // C13:     Bb D E A over C
        { bar(3), 4.0, 41, 48, { 57, 60, 64, 67 } },      // Fmaj9:   A C E G over F
        { bar(4), 4.0, 38, 45, { 53, 57, 60, 64 } },      // Dm9:     F A C E over D
        { bar(5), 4.0, 43, 50, { 53, 57, 58, 62 } },      // Gm9:     F A Bb D over G
        { bar(6), 2.0, 36, 0, { 58, 62, 65, 67 } },       // C9sus4:  Bb D F G over C
        { bar(6) + 2.0, 2.0, 36, 0, { 58, 61, 64, 69 } }, // C13b9:   Bb Db E A over C
        { bar(7), 2.0, 45, 0, { 60, 64, 67, 71 } },       // Am9:     C E G B over A
        { bar(7) + 2.0, 2.0, 38, 0, { 60, 63, 66, 71 } }, // D13b9:   C Eb F# B over D
        { bar(8), 2.0, 43, 0, { 58, 62, 65, 69 } },       // Gm9
        { bar(8) + 2.0, 2.0, 36, 0, { 58, 62, 64, 69 } }, // C13
        { bar(9), 6.0, 41, 0, { 57, 60, 64, 67, 72 } },   // Fmaj9, held through the ritardando
    };

    const std::vector<Note> melody {
        { bar(1) + 0.5, 0.5, 74 }, { bar(1) + 1.0, 0.5, 77 }, { bar(1) + 1.5, 1.5, 81 }, { bar(1) + 3.0, 0.5, 79 },
        { bar(1) + 3.5, 0.5, 77 }, { bar(2), 1.5, 76 },       { bar(2) + 1.5, 0.5, 74 }, { bar(2) + 2.0, 1.5, 72 },
        { bar(2) + 3.5, 0.5, 74 }, { bar(3), 2.0, 76 },       { bar(3) + 2.5, 0.5, 72 }, { bar(3) + 3.0, 0.5, 79 },
        { bar(3) + 3.5, 0.5, 76 }, { bar(4), 1.5, 77 },       { bar(4) + 1.5, 0.5, 76 }, { bar(4) + 2.0, 1.0, 72 },
        { bar(4) + 3.0, 1.0, 69 }, { bar(5) + 0.5, 0.5, 74 }, { bar(5) + 1.0, 0.5, 77 }, { bar(5) + 1.5, 0.5, 81 },
        { bar(5) + 2.0, 1.5, 82 }, { bar(5) + 3.5, 0.5, 81 }, { bar(6), 1.5, 79 },       { bar(6) + 1.5, 0.5, 77 },
        { bar(6) + 2.0, 1.0, 76 }, { bar(6) + 3.0, 1.0, 73 }, { bar(7), 1.5, 76 },       { bar(7) + 1.5, 0.5, 79 },
        { bar(7) + 2.0, 1.0, 78 }, { bar(7) + 3.0, 0.5, 75 }, { bar(7) + 3.5, 0.5, 74 }, { bar(8), 1.0, 74 },
        { bar(8) + 1.0, 0.5, 77 }, { bar(8) + 1.5, 0.5, 74 }, { bar(8) + 2.0, 1.5, 76 }, { bar(8) + 3.5, 0.5, 79 },
        { bar(9), 6.0, 81 },
    };

    // The last sound ends here; the tail of the render follows.
    const int endTicks = toTicks(bar(9) + 6.0) + 60;

    juce::MidiMessageSequence conductor;
    juce::MidiMessageSequence piano;
    juce::Random random;

    int vary(int amount) { return random.nextInt(2 * amount + 1) - amount; }

    void addNote(int startTicks, int endTicksOfNote, int note, int velocity)
    {
        const auto v = (juce::uint8) juce::jlimit(1, 127, velocity);
        piano.addEvent(juce::MidiMessage::noteOn(midiChannel, note, v), (double) startTicks);
        piano.addEvent(juce::MidiMessage::noteOff(midiChannel, note), (double) endTicksOfNote);
    }

    void addController(int ticks, int controller, int value)
    {
        piano.addEvent(juce::MidiMessage::controllerEvent(midiChannel, controller, juce::jlimit(0, 127, value)),
                       (double) ticks);
    }

    void writeConductor()
    {
        conductor.addEvent(juce::MidiMessage::textMetaEvent(3, "Vamel demo"), 0.0);
        conductor.addEvent(juce::MidiMessage::timeSignatureMetaEvent(4, 4), 0.0);
        conductor.addEvent(juce::MidiMessage::keySignatureMetaEvent(-1, false), 0.0);
        conductor.addEvent(juce::MidiMessage::tempoMetaEvent((int) std::lround(60.0e6 / tempoBpm)), 0.0);

        // Ritardando over the last bar: a tempo step every beat.
        const double slowing[] = { 80.0, 74.0, 68.0, 62.0, 56.0 };
        for (int i = 0; i < 5; ++i)
            conductor.addEvent(juce::MidiMessage::tempoMetaEvent((int) std::lround(60.0e6 / slowing[i])),
                               (double) toTicks(bar(8) + 3.0 + i));
    }

    void writeChords()
    {
        for (std::size_t c = 0; c < chords.size(); ++c)
        {
            const Chord& chord = chords[c];
            const int start = toTicks(chord.start);
            const int end = toTicks(chord.start + chord.length) - 12;
            const bool downbeat = std::fmod(chord.start, (double) beatsPerBar) == 0.0;
            const bool last = c + 1 == chords.size();

            // Left hand: the root, and in the long chords the fifth on beat 3.
            const int bassVelocity = (downbeat ? 84 : 76) + vary(6);
            if (chord.fifth > 0)
            {
                addNote(start, start + 2 * ticksPerQuarter - 12, chord.bass, bassVelocity);
                addNote(start + 2 * ticksPerQuarter, end, chord.fifth, bassVelocity - 14 + vary(4));
            }
            else
            {
                addNote(start, end, chord.bass, bassVelocity);
                if (last)
                    addNote(start + 8, end, chord.bass - 12, bassVelocity - 10);
            }

            // Right hand: rolled a little from the bottom, the top voice a touch louder; the long
            // chords are struck again softly on the "and" of beat 2.
            int voice = 0;
            const int chordVelocity = (downbeat ? 66 : 60) + vary(5);
            for (const int note : chord.voicing)
            {
                const int roll = 10 + voice * 7 + vary(3);
                const int velocity = chordVelocity + voice * 2 + vary(4);
                if (chord.fifth > 0)
                {
                    const int restrike = start + toTicks(2.5);
                    addNote(start + roll, restrike - 8, note, velocity);
                    addNote(restrike + roll / 2, end, note, velocity - 16 + vary(4));
                }
                else
                {
                    addNote(start + roll, end, note, last ? velocity - 6 : velocity);
                }
                ++voice;
            }
        }
    }

    void writeMelody()
    {
        for (const Note& n : melody)
        {
            const int start = toTicks(n.start) + vary(6);
            const int end = toTicks(n.start + n.length) - 20;
            // Phrases lean on notes that fall on the beat and on the long ones.
            const bool onBeat = std::fmod(n.start, 1.0) == 0.0;
            const int velocity = 80 + (onBeat ? 8 : 0) + (n.length >= 1.5 ? 6 : 0) + vary(7);
            addNote(juce::jmax(0, start), end, n.note, velocity);
        }
    }

    void writePedal()
    {
        // Down just after the first chord; at each change up as the new chord sounds, then down
        // again once it has been caught.
        addController(toTicks(chords.front().start) + 60, 64, 127);
        for (std::size_t c = 1; c < chords.size(); ++c)
        {
            const int change = toTicks(chords[c].start);
            addController(change + 6, 64, 0);
            addController(change + 84, 64, 127);
        }
        addController(endTicks - 30, 64, 0);
    }

    // One controller step every eighth note along a curve over [from, to) in quarters.
    void writeCurve(int controller, double from, double to, const std::function<double(double)>& curve)
    {
        int previous = -1;
        for (double q = from; q < to; q += 0.5)
        {
            const int value = juce::jlimit(0, 127, (int) std::lround(curve((q - from) / (to - from))));
            if (value != previous)
                addController(toTicks(q), controller, value);
            previous = value;
        }
    }

    void writeControllers()
    {
        const double end = (double) endTicks / ticksPerQuarter;
        const double pi = juce::MathConstants<double>::pi;

        // Volume: a short swell into the first bar, a gentle fade over the final chord.
        writeCurve(7, 0.0, 2.0, [](double x) { return 84.0 + 8.0 * x; });
        writeCurve(7, bar(9) + 1.0, end, [](double x) { return 92.0 - 22.0 * x; });

        // Air opens up over the second half.
        addController(0, 91, 36);
        writeCurve(91, bar(5), bar(9) + 2.0, [](double x) { return 36.0 + 30.0 * x; });

        // Wobble: depth swells over bars 5 to 8 and settles on the last chord; speed rises with it.
        addController(0, 75, 36);
        addController(0, 76, 10);
        writeCurve(76, bar(5), bar(9), [&](double x) { return 10.0 + 38.0 * std::sin(pi * x); });
        writeCurve(75, bar(5), bar(9), [&](double x) { return 36.0 + 20.0 * std::sin(pi * x); });
        writeCurve(76, bar(9), end, [](double x) { return 14.0 + 10.0 * x; });
    }
};

bool writeDemo(const juce::File& target)
{
    const juce::MidiFile file = DemoWriter().build();
    juce::MemoryOutputStream bytes;
    if (! file.writeTo(bytes, 1))
        return false;
    if (! target.getParentDirectory().createDirectory())
        return false;
    return target.replaceWithData(bytes.getData(), bytes.getDataSize());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || juce::String(argv[1]).startsWithChar('-'))
    {
        std::fprintf(stderr, "Usage: vamel-demo-midi <output.mid>\n");
        return 2;
    }

    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(argv[1]));
    if (target.isDirectory() || ! writeDemo(target))
    {
        std::fprintf(stderr, "vamel-demo-midi: error: cannot write %s\n", target.getFullPathName().toRawUTF8());
        return 1;
    }
    return 0;
}
