// Plays MIDI into a JACK MIDI input and records two JACK audio outputs, then checks what came back. Three takes:
//   note       one note: silence before it, a prompt onset, the pitch on both channels, finite samples, the release
//   chords     20 chords of 8 notes, each sent in one JACK period: every note's onset within one period of the first
//   malformed  events that are no complete channel message, in one period: silence after them, then the note take
//
// Usage: vamel_jack_note_probe CLIENT_NAME MIDI_INPUT LEFT_OUTPUT RIGHT_OUTPUT [TIMEOUT_SECONDS [TAKE]]
// The server is the one JACK_DEFAULT_SERVER names; none is started. Every wait shares one deadline, TIMEOUT_SECONDS
// (30 by default) from the start. TAKE is note by default. Exits 0 when every check passes.

#include <jack/jack.h>
#include <jack/midiport.h>

#include "support/SignalAnalysis.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace vamel::testing
{
// Set by SIGTERM and SIGINT: the probe then closes its client, since a client that just vanishes makes the
// server slow to stop.
inline volatile std::sig_atomic_t stopRequested = 0;

// A MIDI event, sent in the cycle that holds its frame.
struct ProbeEvent
{
    jack_nframes_t frame;
    std::vector<std::uint8_t> bytes;
};

// One client whose output feeds the host and whose inputs read the host back, so the host's output reaches it one
// block later. Positions count the frames of the cycles the graph ran, not the server's clock: a cycle the server
// drops on a loaded machine is dropped for the host too, and the recording stays the host's unbroken output.
class JackProbe
{
public:
    explicit JackProbe(double timeoutSeconds)
        : deadline(clock::now() +
                   std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(timeoutSeconds)))
    {
    }
    ~JackProbe() { close(); }

    bool open(const char* name)
    {
        while (client == nullptr)
        {
            jack_status_t status {};
            client = jack_client_open(name, static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), &status);
            if (client != nullptr)
                break;
            if (stopRequested || clock::now() > deadline)
                return fail("no JACK server answered");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }

        midiOut = jack_port_register(client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        inputs[0] = jack_port_register(client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        inputs[1] = jack_port_register(client, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (midiOut == nullptr || inputs[0] == nullptr || inputs[1] == nullptr)
            return fail("could not register the probe's ports");

        rate = jack_get_sample_rate(client);
        jack_set_process_callback(client, process, this);
        jack_set_xrun_callback(client, onXrun, this);
        jack_on_shutdown(client, onShutdown, this);
        if (jack_activate(client) != 0)
            return fail("could not activate the probe's client");
        return true;
    }

    // Waits for the host's ports to appear, then connects them, retrying until the deadline. Prints how long each
    // port took to appear.
    bool connect(const std::string& midiTarget, const std::string& left, const std::string& right)
    {
        const std::string own[3] = { jack_port_name(midiOut), jack_port_name(inputs[0]), jack_port_name(inputs[1]) };
        const std::string sources[3] = { own[0], left, right };
        const std::string destinations[3] = { midiTarget, own[1], own[2] };
        jack_port_t* const ports[3] = { midiOut, inputs[0], inputs[1] };
        const auto begin = clock::now();
        double appearedMs[3] = { -1.0, -1.0, -1.0 };
        while (true)
        {
            bool done = true;
            for (int i = 0; i < 3; ++i)
            {
                const std::string& other = i == 0 ? destinations[i] : sources[i];
                const bool present = jack_port_by_name(client, other.c_str()) != nullptr;
                if (present && appearedMs[i] < 0.0)
                    appearedMs[i] = std::chrono::duration<double, std::milli>(clock::now() - begin).count();
                if (present && ! jack_port_connected_to(ports[i], other.c_str()))
                    jack_connect(client, sources[i].c_str(), destinations[i].c_str());
                done = done && present && jack_port_connected_to(ports[i], other.c_str());
            }
            if (done)
            {
                std::printf("the host's ports appeared %.0f, %.0f and %.0f ms after the probe connected\n",
                            appearedMs[0], appearedMs[1], appearedMs[2]);
                return true;
            }
            if (shutDown.load())
                return fail("the JACK server shut down");
            if (stopRequested)
                return fail("stopped");
            if (clock::now() > deadline)
                return fail("the host's ports " + midiTarget + ", " + left + ", " + right + " did not all connect");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Once: records frames frames from the next cycle on, sending the events (in order of their frames) on the way,
    // and waits until the recording is full.
    bool record(std::vector<ProbeEvent> toSend, jack_nframes_t frames)
    {
        events = std::move(toSend);
        sent.assign(events.size(), -1);
        totalFrames = frames;
        recording[0].assign(totalFrames, 0.0f);
        recording[1].assign(totalFrames, 0.0f);
        armed.store(true, std::memory_order_release);
        while (recorded.load(std::memory_order_acquire) < totalFrames)
        {
            if (shutDown.load())
                return fail("the JACK server shut down while recording");
            if (stopRequested)
                return fail("stopped");
            if (clock::now() > deadline)
                return fail("recorded only " + std::to_string(recorded.load()) + " of " + std::to_string(totalFrames) +
                            " frames in time");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        armed.store(false);
        return true;
    }

    // Deactivating first stops the process callback before the client goes away. Clearing the
    // pointer makes a second call do nothing, which matters because main() closes the probe and
    // the destructor does so again.
    void close()
    {
        if (client != nullptr)
        {
            jack_deactivate(client);
            jack_client_close(client);
            client = nullptr;
        }
    }

    jack_nframes_t seconds(double s) const { return static_cast<jack_nframes_t>(std::lround(s * rate)); }
    jack_nframes_t sampleRate() const { return rate; }
    jack_nframes_t period() const { return blockSize.load(); }
    int xrunCount() const { return xruns.load(); }
    // The frame at which each event went out, -1 for one that did not.
    const std::vector<long>& sentFrames() const { return sent; }
    std::vector<double> channel(int c) const { return std::vector<double>(recording[c].begin(), recording[c].end()); }

private:
    using clock = std::chrono::steady_clock;

    // Returns false so that a caller can report and give up in one statement.
    static bool fail(const std::string& what)
    {
        std::fprintf(stderr, "FAILED: %s\n", what.c_str());
        return false;
    }

    static int process(jack_nframes_t frames, void* arg)
    {
        auto& self = *static_cast<JackProbe*>(arg);
        void* buffer = jack_port_get_buffer(self.midiOut, frames);
        jack_midi_clear_buffer(buffer);
        if (! self.armed.load(std::memory_order_acquire) || self.position >= self.totalFrames)
            return 0;

        self.blockSize.store(frames);
        for (; self.nextEvent < self.events.size() && self.events[self.nextEvent].frame < self.position + frames;
             ++self.nextEvent)
        {
            const ProbeEvent& e = self.events[self.nextEvent];
            if (jack_midi_event_write(buffer, e.frame - self.position, e.bytes.data(), e.bytes.size()) == 0)
                self.sent[self.nextEvent] = static_cast<long>(e.frame);
        }

        const jack_nframes_t count = std::min(frames, self.totalFrames - self.position);
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* in = static_cast<const float*>(jack_port_get_buffer(self.inputs[channel], frames));
            std::copy(in, in + count, self.recording[channel].begin() + self.position);
        }
        self.position += count;
        self.recorded.store(self.position, std::memory_order_release);
        return 0;
    }

    static int onXrun(void* arg)
    {
        static_cast<JackProbe*>(arg)->xruns.fetch_add(1);
        return 0;
    }

    static void onShutdown(void* arg) { static_cast<JackProbe*>(arg)->shutDown.store(true); }

    const clock::time_point deadline;
    jack_client_t* client = nullptr;
    jack_port_t* midiOut = nullptr;
    jack_port_t* inputs[2] = { nullptr, nullptr };
    jack_nframes_t rate = 48000;
    // Set before the recording is armed, then the process thread's alone until recorded reaches totalFrames.
    std::vector<ProbeEvent> events;
    std::vector<long> sent;
    std::vector<float> recording[2];
    jack_nframes_t totalFrames = 0;
    std::size_t nextEvent = 0;
    jack_nframes_t position = 0;
    std::atomic<bool> armed { false };
    std::atomic<bool> shutDown { false };
    std::atomic<jack_nframes_t> recorded { 0 }, blockSize { 0 };
    std::atomic<int> xruns { 0 };
};

// Collects failed checks; each one is printed.
class Checks
{
public:
    void expect(bool condition, const std::string& what)
    {
        if (! condition)
        {
            std::fprintf(stderr, "FAILED: %s\n", what.c_str());
            ok = false;
        }
    }
    bool passed() const { return ok; }

private:
    bool ok = true;
};

long firstAbove(const std::vector<double>& x, std::size_t begin, double level)
{
    for (std::size_t i = begin; i < x.size(); ++i)
        if (std::abs(x[i]) > level)
            return static_cast<long>(i);
    return -1;
}

// A note from its note-on to the end of the recording: silence before it (from silentFrom), a prompt onset, the
// pitch on both channels, both channels sounding and the fade after its note-off.
void checkNote(const JackProbe& probe, const std::vector<double>& left, const std::vector<double>& right,
               std::size_t silentFrom, std::size_t on, std::size_t off, std::uint8_t note, Checks& checks)
{
    const std::size_t totalFrames = left.size();
    const jack_nframes_t rate = probe.sampleRate();
    const double before = std::max(peakMagnitude(left, silentFrom, on), peakMagnitude(right, silentFrom, on));
    const long onset = std::min(firstAbove(left, on, 1e-4), firstAbove(right, on, 1e-4));
    const std::size_t heldBegin = on + probe.seconds(0.05);
    const double heldLeft = rms(left, heldBegin, off);
    const double heldRight = rms(right, heldBegin, off);
    const std::size_t pitchBegin = on + probe.seconds(0.1);
    const std::size_t pitchEnd = on + probe.seconds(0.6);
    const double pitchLeft = autocorrelationFrequency(left, pitchBegin, pitchEnd, rate, 200.0, 1000.0);
    const double pitchRight = autocorrelationFrequency(right, pitchBegin, pitchEnd, rate, 200.0, 1000.0);
    const std::size_t window = probe.seconds(0.2);
    const double beforeRelease = std::max(rms(left, off - window, off), rms(right, off - window, off));
    const double end =
        std::max(rms(left, totalFrames - window, totalFrames), rms(right, totalFrames - window, totalFrames));
    std::vector<double> difference(left.size());
    for (std::size_t i = 0; i < left.size(); ++i)
        difference[i] = left[i] - right[i];
    const double sideToLeft = heldLeft > 0.0 ? rms(difference, heldBegin, off) / heldLeft : 0.0;

    std::printf("rate %u Hz, block %u, note-on at %.3f s, note-off at %.3f s, onset %+.1f ms, %d xruns\n", rate,
                probe.period(), on / double(rate), off / double(rate),
                onset < 0 ? -1.0 : 1000.0 * (onset - long(on)) / rate, probe.xrunCount());
    std::printf("pre-note peak %.3g; held RMS left %.4f right %.4f; L-R/L %.3f\n", before, heldLeft, heldRight,
                sideToLeft);
    std::printf("pitch left %.2f Hz right %.2f Hz; RMS before release %.4f, at the end %.6f\n", pitchLeft, pitchRight,
                beforeRelease, end);

    const double expectedHz = 440.0 * std::pow(2.0, (note - 69) / 12.0);
    checks.expect(before < 1e-4, "silence before the note");
    checks.expect(onset >= 0 && onset - long(on) < long(probe.seconds(0.05)),
                  "the note sounds within 50 ms of its note-on");
    checks.expect(heldLeft > 1e-3, "the left channel sounds");
    checks.expect(heldRight > 1e-3, "the right channel sounds");
    checks.expect(std::abs(pitchLeft - expectedHz) < 0.01 * expectedHz, "left pitch within 1 % of the note");
    checks.expect(std::abs(pitchRight - expectedHz) < 0.01 * expectedHz, "right pitch within 1 % of the note");
    checks.expect(end < 0.5 * beforeRelease, "the note fades after its note-off");
}

bool checkAllSentAndFinite(const JackProbe& probe, const std::vector<double>& left, const std::vector<double>& right,
                           Checks& checks)
{
    const auto& sent = probe.sentFrames();
    checks.expect(std::all_of(sent.begin(), sent.end(), [](long frame) { return frame >= 0; }), "every event was sent");
    checks.expect(allFinite(left) && allFinite(right), "every sample is finite");
    return checks.passed();
}

constexpr std::uint8_t noteA4 = 69;
constexpr std::uint8_t noteVelocity = 100;

// One note: half a second of silence, a second held, a second of release.
bool noteTake(JackProbe& probe)
{
    const jack_nframes_t on = probe.seconds(0.5), off = on + probe.seconds(1.0);
    if (! probe.record({ { on, { 0x90, noteA4, noteVelocity } }, { off, { 0x80, noteA4, 0 } } },
                       off + probe.seconds(1.0)))
        return false;
    const auto left = probe.channel(0), right = probe.channel(1);
    Checks checks;
    if (! checkAllSentAndFinite(probe, left, right, checks))
        return false;
    checkNote(probe, left, right, 0, on, off, noteA4, checks);
    return checks.passed();
}

// Events that are not one complete channel message, all in one period; then, after a silence, the note take.
// Played as they come, some would change what the note sounds like: a controller without its value reads as
// the value 0, and the volume controller sets the note's level.
bool malformedTake(JackProbe& probe)
{
    const std::vector<std::vector<std::uint8_t>> malformed = {
        { 0x90 },                               // a one-byte note-on
        { 0x90, noteA4 },                       // a note-on without its velocity
        { 0x90, noteA4, 0x80 },                 // a velocity byte of 0x80
        { 0x90, 0xC5, noteVelocity },           // a note byte of 0xC5
        { 0x90, noteA4, noteVelocity, 0x00 },   // a four-byte event
        { noteA4, noteVelocity },               // data bytes alone
        { 0xB0, 7 },                            // the volume controller without its value
        { 0xB0, 64 },                           // the sustain pedal without its value
        { 0xB0, 7, 0xFF },                      // a volume of 0xFF
        { 0xC0, 5, 0 },                         // a program change with a byte too many
        { 0xE0, 0x00 },                         // a pitch bend cut short
        { 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7 }, // system exclusive
        { 0xF2, 0x10, 0x20 },                   // song position
        { 0xF8 },                               // timing clock
        { 0xFA },                               // start
        { 0xFF },                               // system reset
    };
    const jack_nframes_t malformedAt = probe.seconds(0.3);
    const jack_nframes_t on = probe.seconds(1.0), off = on + probe.seconds(1.0);
    std::vector<ProbeEvent> events;
    for (const auto& bytes : malformed)
        events.push_back({ malformedAt, bytes });
    events.push_back({ on, { 0x90, noteA4, noteVelocity } });
    events.push_back({ off, { 0x80, noteA4, 0 } });
    if (! probe.record(events, off + probe.seconds(1.0)))
        return false;

    const auto left = probe.channel(0), right = probe.channel(1);
    Checks checks;
    if (! checkAllSentAndFinite(probe, left, right, checks))
        return false;
    const double after = std::max(peakMagnitude(left, malformedAt, on), peakMagnitude(right, malformedAt, on));
    std::printf("%zu malformed events at %.3f s; peak after them %.3g\n", malformed.size(),
                malformedAt / double(probe.sampleRate()), after);
    checks.expect(after < 1e-4, "silence after the malformed events");
    checkNote(probe, left, right, 0, on, off, noteA4, checks);
    return checks.passed();
}

// The amplitude of the component at hz in each window of the given length, hop by hop from begin: a Hann-windowed
// Goertzel sum, the same filter for every tone, so that their onsets compare.
std::vector<double> toneLevels(const std::vector<double>& x, std::size_t begin, std::size_t end, double rate, double hz,
                               std::size_t window, std::size_t hop)
{
    const double pi = 3.141592653589793;
    std::vector<std::complex<double>> kernel(window);
    double sum = 0.0;
    for (std::size_t i = 0; i < window; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * pi * (double) i / (double) window);
        kernel[i] = std::polar(w, -2.0 * pi * hz * (double) i / rate);
        sum += w;
    }
    std::vector<double> levels;
    for (std::size_t t = begin; t + window <= std::min(end, x.size()); t += hop)
    {
        std::complex<double> z = 0.0;
        for (std::size_t i = 0; i < window; ++i)
            z += kernel[i] * x[t + i];
        levels.push_back(2.0 * std::abs(z) / sum);
    }
    return levels;
}

// Eight notes whose fundamentals, and their second harmonics, lie at least 170 Hz from each other's: played softly
// (the third harmonic 50 dB down), each one's onset shows in a band of its own. Sent in one period, the order
// rotating from chord to chord, so that each note is sometimes the last message of its period.
constexpr std::uint8_t chordNotes[] = { 45, 70, 77, 91, 93, 95, 99, 101 };
constexpr std::uint8_t chordVelocity = 30;

// Twenty chords, each held 0.3 s and left to fade 0.6 s. A note's onset is where its band first reaches half its
// peak within 0.3 s of the chord (the window's middle): every onset must lie within one period of the first.
bool chordTake(JackProbe& probe)
{
    constexpr int tries = 20;
    constexpr std::size_t noteCount = sizeof(chordNotes);
    constexpr std::size_t window = 1024, hop = 8;
    const jack_nframes_t lead = probe.seconds(0.2), hold = probe.seconds(0.3), tryFrames = probe.seconds(1.1);
    std::vector<ProbeEvent> events;
    for (int t = 0; t < tries; ++t)
    {
        const jack_nframes_t at = (jack_nframes_t) t * tryFrames + lead;
        for (std::size_t n = 0; n < noteCount; ++n)
            events.push_back({ at, { 0x90, chordNotes[(n + (std::size_t) t) % noteCount], chordVelocity } });
        for (std::size_t n = 0; n < noteCount; ++n)
            events.push_back({ at + hold, { 0x80, chordNotes[n], 0 } });
    }
    if (! probe.record(events, (jack_nframes_t) tries * tryFrames))
        return false;

    const auto left = probe.channel(0), right = probe.channel(1);
    Checks checks;
    if (! checkAllSentAndFinite(probe, left, right, checks))
        return false;
    std::vector<double> mono(left.size());
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.5 * (left[i] + right[i]);

    const long period = (long) probe.period();
    const double rate = probe.sampleRate();
    int inTime = 0;
    long worst = 0;
    std::printf("rate %.0f Hz, block %ld, %d xruns; onsets in frames after each chord's send:\n", rate, period,
                probe.xrunCount());
    for (int t = 0; t < tries; ++t)
    {
        const std::size_t at = (std::size_t) t * tryFrames + lead;
        const double before = peakMagnitude(mono, at - probe.seconds(0.1), at);
        const std::size_t begin = at - window;
        long first = -1, last = -1;
        bool allSound = true;
        std::string line;
        for (std::size_t n = 0; n < noteCount; ++n)
        {
            const double hz = 440.0 * std::pow(2.0, (chordNotes[n] - 69) / 12.0);
            const auto levels = toneLevels(mono, begin, at + probe.seconds(0.3), rate, hz, window, hop);
            const double peak = levels.empty() ? 0.0 : *std::max_element(levels.begin(), levels.end());
            long onset = -1;
            for (std::size_t i = 0; i < levels.size() && peak > 2e-3; ++i)
                if (levels[i] >= 0.5 * peak)
                {
                    onset = (long) (begin + i * hop + window / 2) - (long) at;
                    break;
                }
            allSound = allSound && onset >= 0;
            first = first < 0 || (onset >= 0 && onset < first) ? onset : first;
            last = std::max(last, onset);
            line += " " + std::to_string(chordNotes[n]) + ":" + std::to_string(onset);
        }
        const long spread = last - first;
        const bool ok = before < 1e-3 && allSound && first < (long) probe.seconds(0.05) && spread <= period;
        inTime += ok ? 1 : 0;
        worst = std::max(worst, spread);
        std::printf("chord %2d: spread %4ld, before %.1e;%s\n", t + 1, spread, before, line.c_str());
        checks.expect(before < 1e-3, "quiet before chord " + std::to_string(t + 1));
        checks.expect(allSound, "every note of chord " + std::to_string(t + 1) + " sounds");
        checks.expect(first < (long) probe.seconds(0.05), "chord " + std::to_string(t + 1) + " sounds within 50 ms");
        checks.expect(spread <= period,
                      "chord " + std::to_string(t + 1) + ": every onset within one period of the first");
    }
    std::printf("%d of %d chords with every onset within one period (%ld frames) of the first; widest spread %ld "
                "frames (%.1f ms)\n",
                inTime, tries, period, worst, 1000.0 * worst / rate);
    return checks.passed();
}
} // namespace vamel::testing

int main(int argc, char** argv)
{
    using namespace vamel::testing;
    if (argc < 5)
    {
        std::fprintf(
            stderr,
            "usage: %s CLIENT_NAME MIDI_INPUT LEFT_OUTPUT RIGHT_OUTPUT [TIMEOUT_SECONDS [note|chords|malformed]]\n",
            argv[0]);
        return 2;
    }
    const double timeout = argc > 5 ? std::atof(argv[5]) : 30.0;
    const std::string take = argc > 6 ? argv[6] : "note";
    bool (*run)(JackProbe&) = take == "note"        ? noteTake
                              : take == "chords"    ? chordTake
                              : take == "malformed" ? malformedTake
                                                    : nullptr;
    if (run == nullptr)
    {
        std::fprintf(stderr, "unknown take %s: note, chords or malformed\n", take.c_str());
        return 2;
    }
    std::signal(SIGTERM, [](int) { stopRequested = 1; });
    std::signal(SIGINT, [](int) { stopRequested = 1; });
    JackProbe probe(timeout);
    const bool ok = probe.open(argv[1]) && probe.connect(argv[2], argv[3], argv[4]) && run(probe);
    probe.close();
    return ok ? 0 : 1;
}
