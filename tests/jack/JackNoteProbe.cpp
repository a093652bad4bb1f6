// Plays one note into a JACK MIDI input and records two JACK audio outputs, then checks what came back:
// silence before the note, a prompt onset, the pitch on both channels, finite samples and the release.
//
// Usage: vamel_jack_note_probe CLIENT_NAME MIDI_INPUT LEFT_OUTPUT RIGHT_OUTPUT [TIMEOUT_SECONDS]
// The server is the one JACK_DEFAULT_SERVER names; none is started. Every wait shares one deadline, TIMEOUT_SECONDS
// (30 by default) from the start. Exits 0 when every check passes.

#include <jack/jack.h>
#include <jack/midiport.h>

#include "support/SignalAnalysis.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace vamel::testing
{
// Set by SIGTERM and SIGINT: the probe then closes its client, since a client that just vanishes makes the
// server slow to stop.
inline volatile std::sig_atomic_t stopRequested = 0;

// One client whose output feeds the host and whose inputs read the host back, so the host's output reaches it one
// block later. Positions count the frames of the cycles the graph ran, not the server's clock: a cycle the server
// drops on a loaded machine is dropped for the host too, and the recording stays the host's unbroken output.
class JackNoteProbe
{
public:
    // Note 69 is 440 Hz, which the pitch search range in check() has to contain.
    static constexpr std::uint8_t note = 69;
    static constexpr std::uint8_t velocity = 100;
    static constexpr double silenceSeconds = 0.5; // recorded before the note
    static constexpr double holdSeconds = 1.0;
    static constexpr double tailSeconds = 1.0; // recorded after the note-off

    // The deadline is fixed here, not in open(), so time spent waiting for the server is missing
    // later for the ports and the recording. The cast turns fractional seconds into the clock's
    // whole ticks.
    explicit JackNoteProbe(double timeoutSeconds)
        : deadline(clock::now() +
                   std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(timeoutSeconds)))
    {
    }
    ~JackNoteProbe() { close(); }

    // Must come first: it creates the client and ports, reads the rate that seconds() relies on,
    // sizes the recording and starts the callbacks. On failure a client may remain open, which
    // close() then releases.
    bool open(const char* name)
    {
        while (client == nullptr)
        {
            jack_status_t status {};
            // With the exact-name option a name already in use makes the call fail instead of
            // being altered, so the loop keeps trying until that name is free too.
            client = jack_client_open(name, static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), &status);
            if (client != nullptr)
                break;
            // Tested after the attempt, so even a deadline that has already passed allows one try.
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
        onFrame = seconds(silenceSeconds);
        offFrame = onFrame + seconds(holdSeconds);
        // At 48000 Hz the note starts at frame 24000 and ends at 72000, and the recording is full
        // at 120000.
        totalFrames = offFrame + seconds(tailSeconds);
        // Sized before activation, because the process callback copies into these vectors and must
        // neither allocate nor see them move.
        recording[0].assign(totalFrames, 0.0f);
        recording[1].assign(totalFrames, 0.0f);

        // The callbacks have to be in place before jack_activate, which may start calling them at
        // once.
        jack_set_process_callback(client, process, this);
        jack_set_xrun_callback(client, onXrun, this);
        jack_on_shutdown(client, onShutdown, this);
        if (jack_activate(client) != 0)
            return fail("could not activate the probe's client");
        return true;
    }

    // Waits for the host's ports to appear, then connects them, retrying until the deadline.
    bool connect(const std::string& midiTarget, const std::string& left, const std::string& right)
    {
        const std::string own[3] = { jack_port_name(midiOut), jack_port_name(inputs[0]), jack_port_name(inputs[1]) };
        // Entry 0 runs from the probe to the host and carries MIDI; entries 1 and 2 run from the
        // host to the probe and carry audio.
        const std::string sources[3] = { own[0], left, right };
        const std::string destinations[3] = { midiTarget, own[1], own[2] };
        jack_port_t* const ports[3] = { midiOut, inputs[0], inputs[1] };
        while (true)
        {
            bool done = true;
            // Stops at the first link that is not ready. The next round starts again from 0 and
            // skips the links that already exist.
            for (int i = 0; i < 3 && done; ++i)
            {
                // The host's end is the destination for MIDI but the source for audio. Only this
                // end can be absent, since the probe's own ports exist already.
                const std::string& other = i == 0 ? destinations[i] : sources[i];
                done = jack_port_by_name(client, other.c_str()) != nullptr;
                if (done && ! jack_port_connected_to(ports[i], other.c_str()))
                {
                    jack_connect(client, sources[i].c_str(), destinations[i].c_str());
                    // Success is read from the port itself, so a failed attempt just leads to
                    // another round.
                    done = jack_port_connected_to(ports[i], other.c_str()) != 0;
                }
            }
            if (done)
                return true;
            if (shutDown.load())
                return fail("the JACK server shut down");
            if (stopRequested)
                return fail("stopped");
            if (clock::now() > deadline)
                return fail("the host's ports " + midiTarget + ", " + left + ", " + right + " did not all connect");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // Starts the recording with the next cycle and waits until it is full.
    bool play()
    {
        // Pairs with the acquire load in process(). The audio thread leaves position at 0 until it
        // sees this, so frame 0 is the first frame of the first armed cycle.
        armed.store(true, std::memory_order_release);
        // recorded is stored after the samples are copied. Once it reaches totalFrames the audio
        // thread writes no more samples, and check() can read the recording without a lock.
        while (recorded.load() < totalFrames)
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

    // Runs every check, prints the measurements, and returns whether all passed.
    bool check() const
    {
        const std::vector<double> left(recording[0].begin(), recording[0].end());
        const std::vector<double> right(recording[1].begin(), recording[1].end());
        bool ok = true;
        // Notes a failure and carries on, so one run lists every check that failed.
        auto expect = [&ok](bool condition, const char* what)
        {
            if (! condition)
            {
                std::fprintf(stderr, "FAILED: %s\n", what);
                ok = false;
            }
        };

        // Both positions stay at -1 until JACK has accepted the message.
        expect(sentOnAt.load() >= 0 && sentOffAt.load() > sentOnAt.load(), "note-on and note-off were both sent");
        expect(allFinite(left) && allFinite(right), "every sample is finite");
        // The measurements below use the two positions as indices, so they cannot go on without
        // them.
        if (! ok)
            return false;

        const auto on = static_cast<std::size_t>(sentOnAt.load());
        const auto off = static_cast<std::size_t>(sentOffAt.load());
        const double before = std::max(peakMagnitude(left, 0, on), peakMagnitude(right, 0, on));
        // firstAbove gives -1 for a channel that never sounds, and the minimum passes that on: one
        // silent channel is enough to fail the onset check.
        const long onset = std::min(firstAbove(left, on, 1e-4), firstAbove(right, on, 1e-4));
        // Leaves out the first 50 ms, so that the attack does not weigh on the held level.
        const std::size_t heldBegin = on + seconds(0.05);
        const double heldLeft = rms(left, heldBegin, off);
        const double heldRight = rms(right, heldBegin, off);
        // Half a second of the held note, from 0.1 s to 0.6 s after the note-on, which ends well
        // before the note-off at 1 s.
        const std::size_t pitchBegin = on + seconds(0.1);
        const std::size_t pitchEnd = on + seconds(0.6);
        const double pitchLeft = autocorrelationFrequency(left, pitchBegin, pitchEnd, rate, 200.0, 1000.0);
        const double pitchRight = autocorrelationFrequency(right, pitchBegin, pitchEnd, rate, 200.0, 1000.0);
        const std::size_t window = seconds(0.2);
        // Compares the last 0.2 s before the note-off with the last 0.2 s of the recording, taking
        // the louder channel each time.
        const double beforeRelease = std::max(rms(left, off - window, off), rms(right, off - window, off));
        const double end =
            std::max(rms(left, totalFrames - window, totalFrames), rms(right, totalFrames - window, totalFrames));
        std::vector<double> difference(left.size());
        for (std::size_t i = 0; i < left.size(); ++i)
            difference[i] = left[i] - right[i];
        // The guard avoids dividing by a silent left channel. This ratio is printed for
        // information and decides nothing.
        const double sideToLeft = heldLeft > 0.0 ? rms(difference, heldBegin, off) / heldLeft : 0.0;

        std::printf("rate %u Hz, block %u, note-on at %.3f s, note-off at %.3f s, onset %+.1f ms, %d xruns\n", rate,
                    blockSize.load(), on / double(rate), off / double(rate),
                    onset < 0 ? -1.0 : 1000.0 * (onset - long(on)) / rate, xruns.load());
        std::printf("pre-note peak %.3g; held RMS left %.4f right %.4f; L-R/L %.3f\n", before, heldLeft, heldRight,
                    sideToLeft);
        std::printf("pitch left %.2f Hz right %.2f Hz; RMS before release %.4f, at the end %.6f\n", pitchLeft,
                    pitchRight, beforeRelease, end);

        // For note 69 the exponent is 0, giving 440 Hz, so the 1 % checks accept 435.6 to 444.4
        // Hz.
        const double expectedHz = 440.0 * std::pow(2.0, (note - 69) / 12.0);
        expect(before < 1e-4, "silence before the note");
        // Computed in signed numbers, since onset may be -1. The 50 ms, 2400 frames at 48000 Hz,
        // also have to cover the block of delay on the way back.
        expect(onset >= 0 && onset - long(on) < long(seconds(0.05)), "the note sounds within 50 ms of its note-on");
        expect(heldLeft > 1e-3, "the left channel sounds");
        expect(heldRight > 1e-3, "the right channel sounds");
        expect(std::abs(pitchLeft - expectedHz) < 0.01 * expectedHz, "left pitch within 1 % of the note");
        expect(std::abs(pitchRight - expectedHz) < 0.01 * expectedHz, "right pitch within 1 % of the note");
        expect(end < 0.5 * beforeRelease, "the note fades after its note-off");
        return ok;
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

private:
    using clock = std::chrono::steady_clock;

    // Returns false so that a caller can report and give up in one statement.
    static bool fail(const std::string& what)
    {
        std::fprintf(stderr, "FAILED: %s\n", what.c_str());
        return false;
    }

    static long firstAbove(const std::vector<double>& x, std::size_t begin, double level)
    {
        for (std::size_t i = begin; i < x.size(); ++i)
            if (std::abs(x[i]) > level)
                return static_cast<long>(i);
        return -1;
    }

    // Turns seconds into the nearest whole frame at the current rate. It is only meaningful for
    // the recording once open() has replaced the default rate with the server's.
    jack_nframes_t seconds(double s) const { return static_cast<jack_nframes_t>(std::lround(s * rate)); }

    // Runs on JACK's real-time thread, so it takes no lock and allocates nothing; atomics carry
    // its results to the waiting thread.
    static int process(jack_nframes_t frames, void* arg)
    {
        auto& self = *static_cast<JackNoteProbe*>(arg);
        void* buffer = jack_port_get_buffer(self.midiOut, frames);
        // Needed in every cycle, idle ones included, because the port's buffer is not emptied by
        // itself and old events could be sent again.
        jack_midi_clear_buffer(buffer);
        if (! self.armed.load(std::memory_order_acquire) || self.position >= self.totalFrames)
            return 0;

        self.blockSize.store(frames);
        // Both messages are offered in each block, and send() drops those whose frame lies
        // elsewhere. 0x90 and 0x80 are note-on and note-off on the first channel.
        self.send(buffer, frames, self.onFrame, 0x90, velocity, self.sentOnAt);
        self.send(buffer, frames, self.offFrame, 0x80, 0, self.sentOffAt);

        // The last block is usually cut short: with blocks of 1024 frames, 117 of them fill 119808
        // of 120000, leaving room for 192.
        const jack_nframes_t count = std::min(frames, self.totalFrames - self.position);
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* in = static_cast<const float*>(jack_port_get_buffer(self.inputs[channel], frames));
            std::copy(in, in + count, self.recording[channel].begin() + self.position);
        }
        self.position += count;
        // Stored last, so the waiting thread never counts frames that are not yet copied.
        self.recorded.store(self.position);
        return 0;
    }

    // Sends the message in the block that holds its frame.
    void send(void* buffer, jack_nframes_t frames, jack_nframes_t at, std::uint8_t status, std::uint8_t value,
              std::atomic<long>& sentAt)
    {
        // The block covers position up to, but not including, position + frames. With 1024 frames,
        // frame 24000 falls in the block starting at 23552, at offset 448.
        if (sentAt.load() >= 0 || at < position || at >= position + frames)
            return;
        std::uint8_t message[3] = { status, note, value };
        // If JACK refuses the event, the position stays -1. Later blocks no longer hold that
        // frame, so there is no second try and check() reports it.
        if (jack_midi_event_write(buffer, at - position, message, 3) == 0)
            sentAt.store(static_cast<long>(at));
    }

    // Dropouts are counted for the printed summary and do not fail the probe.
    static int onXrun(void* arg)
    {
        static_cast<JackNoteProbe*>(arg)->xruns.fetch_add(1);
        return 0;
    }

    // Only raises a flag, which the loops in connect() and play() poll to give up before the
    // deadline.
    static void onShutdown(void* arg) { static_cast<JackNoteProbe*>(arg)->shutDown.store(true); }

    const clock::time_point deadline;
    jack_client_t* client = nullptr;
    jack_port_t* midiOut = nullptr;
    jack_port_t* inputs[2] = { nullptr, nullptr };
    jack_nframes_t rate = 48000;
    jack_nframes_t onFrame = 0, offFrame = 0, totalFrames = 0;
    std::vector<float> recording[2];
    jack_nframes_t position = 0; // audio thread only
    std::atomic<bool> armed { false };
    std::atomic<bool> shutDown { false };
    // -1 means not sent, as 0 would be a valid frame.
    std::atomic<long> sentOnAt { -1 }, sentOffAt { -1 };
    std::atomic<jack_nframes_t> recorded { 0 }, blockSize { 0 };
    std::atomic<int> xruns { 0 };
};
} // namespace vamel::testing

int main(int argc, char** argv)
{
    if (argc < 5)
    {
        std::fprintf(stderr, "usage: %s CLIENT_NAME MIDI_INPUT LEFT_OUTPUT RIGHT_OUTPUT [TIMEOUT_SECONDS]\n", argv[0]);
        return 2;
    }
    // atof turns text that is not a number into 0, which puts the deadline at the start itself.
    const double timeout = argc > 5 ? std::atof(argv[5]) : 30.0;
    // A handler may do little more than set such a flag; the waiting loops notice it and let
    // main() close the client normally.
    std::signal(SIGTERM, [](int) { vamel::testing::stopRequested = 1; });
    std::signal(SIGINT, [](int) { vamel::testing::stopRequested = 1; });
    vamel::testing::JackNoteProbe probe(timeout);
    // Each step relies on the one before it, and && stops at the first that fails.
    const bool ok = probe.open(argv[1]) && probe.connect(argv[2], argv[3], argv[4]) && probe.play() && probe.check();
    probe.close();
    // 1 stands for a failed step or check, while wrong usage returns 2 above.
    return ok ? 0 : 1;
}
