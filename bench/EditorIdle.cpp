// vamel-editor-idle: what an open editor costs, on a real X display (Xvfb in the scripts).
//
//   vamel-editor-idle [--seconds N] [--signal | --bare | --window] [--xvfb-pid PID]
//       opens the product editor in a window, lets the message loop run for N seconds (10 by
//       default) after a 2 s settling time and reports the process's CPU time as a share of one
//       core (user and system apart), the display server's share when its process id is given,
//       and how often the window was painted. With --signal the output peaks follow a repeating
//       piano-like decay (written from a 5 ms timer of its own), so that the meters move; without
//       it the editor is at rest (silence). --bare opens a window of the same size with a 16 ms
//       timer that does nothing instead, --window the window alone: the floors that JUCE's window
//       (with its own repaint timer) and one timer more cost.
//
//   vamel-editor-idle --frames DIR
//       plays a fixed sequence of levels into the meters, one editor timer tick at a time, and
//       after each tick compares the window's pixels on the display with a full repaint of the
//       editor. Writes every frame as a PNG file into DIR and exits with 1 when a frame differs by
//       more than JUCE's rounding at the ends of clipped runs.
//
// VAMEL_DATA_DIR must name a data folder with appdata/Assets.rma (bench/editor-idle.sh makes one).

#include "engine/VamelAudioProcessor.h"
#include "tools/common/PictureTools.h"
#include "ui/editor/VamelAudioProcessorEditor.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace
{
// User and system time of this process, in seconds.
std::pair<double, double> ownTimes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t)
    { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return { seconds(usage.ru_utime), seconds(usage.ru_stime) };
}

double secondsOf(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// User plus system time of another process, in seconds; negative when it cannot be read.
double processSeconds(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (pid <= 0 || ! std::getline(in, line))
        return -1.0;

    // The fields after the command name, which is in parentheses and may hold spaces.
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return -1.0;
    std::istringstream fields(line.substr(close + 2));
    std::vector<std::string> values;
    for (std::string field; fields >> field;)
        values.push_back(field);
    // utime and stime are fields 14 and 15 of the whole line, 12 and 13 after the name.
    if (values.size() < 13)
        return -1.0;
    const double ticks = std::stod(values[11]) + std::stod(values[12]);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The product editor, counting its paints: every repaint of a widget or meter paints the part of
// the editor's background behind it.
class CountingEditor : public vamel::VamelAudioProcessorEditor
{
public:
    using vamel::VamelAudioProcessorEditor::VamelAudioProcessorEditor;

    void paint(juce::Graphics& g) override
    {
        ++paints;
        vamel::VamelAudioProcessorEditor::paint(g);
    }

    long paints = 0;
};

// A window of the editor's size with nothing but, when asked for, a 16 ms timer that does nothing.
class BareWindow : public juce::Component, private juce::Timer
{
public:
    explicit BareWindow(bool withTimer)
    {
        setSize(1024, 335);
        if (withTimer)
            startTimer(16);
    }

    void paint(juce::Graphics& g) override
    {
        ++paints;
        g.fillAll(juce::Colours::grey);
    }

    long paints = 0;

private:
    void timerCallback() override {}
};

// The peak a sounding note would leave: a strike every 1.5 s, decaying, the right channel a little
// quieter and later.
class PeakSignal : public juce::Timer
{
public:
    explicit PeakSignal(vamel::VellumAudioProcessor& processorToUse) : processor(processorToUse) { startTimer(5); }

    void timerCallback() override
    {
        const double t = secondsOf(CLOCK_MONOTONIC) - start;
        vamel::VellumAudioProcessor::raisePeak(processor.peakLeft, level(std::fmod(t, 1.5)));
        vamel::VellumAudioProcessor::raisePeak(processor.peakRight, 0.8f * level(std::fmod(t + 1.5 - 0.1, 1.5)));
    }

private:
    static float level(double sinceStrike) { return static_cast<float>(0.9 * std::exp(-sinceStrike / 0.35)); }

    vamel::VellumAudioProcessor& processor;
    const double start = secondsOf(CLOCK_MONOTONIC);
};

// JUCE leaves X errors to the application when it is not one itself (a host sets its own handler):
// a window without a window manager asks for properties that do not exist.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

void pump(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// The window's pixels as the display server holds them.
class WindowGrabber
{
public:
    WindowGrabber() : display(XOpenDisplay(nullptr)) {}
    ~WindowGrabber()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }

    bool isOpen() const { return display != nullptr; }

    juce::Image grab(juce::Component& component)
    {
        auto* peer = component.getPeer();
        if (display == nullptr || peer == nullptr)
            return {};

        const auto window = static_cast<::Window>(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()));
        const int w = component.getWidth(), h = component.getHeight();
        XSync(display, False);
        XImage* x =
            XGetImage(display, window, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
        if (x == nullptr)
            return {};

        juce::Image image(juce::Image::RGB, w, h, false);
        for (int y = 0; y < h; ++y)
            for (int px = 0; px < w; ++px)
            {
                const auto p = XGetPixel(x, px, y);
                image.setPixelAt(px, y,
                                 juce::Colour(static_cast<juce::uint8>((p & x->red_mask) >> 16),
                                              static_cast<juce::uint8>((p & x->green_mask) >> 8),
                                              static_cast<juce::uint8>(p & x->blue_mask)));
            }
        XDestroyImage(x);
        return image;
    }

private:
    Display* display;
};

// How far two pictures of one size are apart: the pixels that differ and the largest difference
// of one colour channel.
struct Difference
{
    int pixels = 0;
    int largest = 0;
    juce::Rectangle<int> box;
};

Difference compare(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return { a.getWidth() * a.getHeight(), 255, a.getBounds() };

    Difference d;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            const int channel = std::max({ std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                                           std::abs(p.getBlue() - q.getBlue()) });
            if (channel == 0)
                continue;
            d.box = d.pixels == 0 ? juce::Rectangle<int>(x, y, 1, 1) : d.box.getUnion({ x, y, 1, 1 });
            d.largest = std::max(d.largest, channel);
            ++d.pixels;
        }
    return d;
}

// The peaks of tick i of the frame sequence: a loud strike, its fall, a quieter strike on the right
// alone, a clipping one, then silence until every LED is dark.
std::pair<float, float> framePeaks(int tick)
{
    if (tick == 0)
        return { 1.0f, 0.9f };
    if (tick == 30)
        return { 0.0f, 0.3f };
    if (tick == 45)
        return { 1.8f, 1.2f };
    if (tick > 45 && tick < 50)
        return { 0.5f, 0.4f };
    return { 0.0f, 0.0f };
}

int runFrames(CountingEditor& editor, vamel::VellumAudioProcessor& processor, const juce::File& folder)
{
    WindowGrabber grabber;
    if (! grabber.isOpen() || ! folder.createDirectory())
    {
        std::cerr << "no display, or cannot make " << folder.getFullPathName() << "\n";
        return 1;
    }

    // JUCE's image drawing rounds the last pixel of a clipped run a little differently from a
    // full repaint; a difference this small is that, anything larger a missed repaint.
    constexpr int rounding = 8;
    // The editor's own timer would add ticks of its own; the sequence drives them one by one.
    editor.stopTimer();
    constexpr int ticks = 170;
    int roundedFrames = 0, wrongFrames = 0;
    for (int tick = 0; tick < ticks; ++tick)
    {
        const auto [left, right] = framePeaks(tick);
        processor.peakLeft = left;
        processor.peakRight = right;
        editor.timerCallback();
        pump(25);

        const auto full = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);
        auto onScreen = grabber.grab(editor);
        auto d = compare(onScreen, full);
        if (d.largest > rounding)
        {
            // A blit still on its way: one more wait tells it apart.
            pump(100);
            onScreen = grabber.grab(editor);
            d = compare(onScreen, full);
        }
        const auto name = "tick-" + juce::String(tick).paddedLeft('0', 3);
        if (d.largest > rounding)
        {
            ++wrongFrames;
            std::cerr << "tick " << tick << ": " << d.pixels << " pixels differ from a full repaint by up to "
                      << d.largest << ", within " << d.box.toString() << "\n";
            vamel::picturetools::writePng(full, folder.getChildFile(name + "-full.png"));
        }
        else if (d.pixels > 0)
        {
            ++roundedFrames;
        }
        vamel::picturetools::writePng(onScreen, folder.getChildFile(name + ".png"));
    }

    std::cout << ticks << " ticks: " << wrongFrames << " frames differ from a full repaint, " << roundedFrames
              << " by rounding alone (up to " << rounding << " levels); " << editor.paints << " editor paints\n";
    return wrongFrames == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    double seconds = 10.0;
    bool signal = false, bare = false, timer = true;
    int xvfbPid = 0;
    juce::String frames;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--seconds" && hasValue)
            seconds = std::atof(argv[++i]);
        else if (arg == "--xvfb-pid" && hasValue)
            xvfbPid = std::atoi(argv[++i]);
        else if (arg == "--frames" && hasValue)
            frames = juce::String::fromUTF8(argv[++i]);
        else if (arg == "--signal")
            signal = true;
        else if (arg == "--bare")
            bare = true;
        else if (arg == "--window")
            bare = true, timer = false;
        else
        {
            std::cerr << "usage: vamel-editor-idle [--seconds N] [--signal | --bare | --window] [--xvfb-pid PID] | "
                         "--frames DIR\n";
            return 2;
        }
    }

    XSetErrorHandler(ignoreXError);
    juce::ScopedJuceInitialiser_GUI juce;
    vamel::VamelAudioProcessor processor;
    std::unique_ptr<CountingEditor> editor;
    std::unique_ptr<BareWindow> bareWindow;
    juce::Component* window = nullptr;
    if (bare)
        window = (bareWindow = std::make_unique<BareWindow>(timer)).get();
    else
        window = (editor = std::make_unique<CountingEditor>(processor)).get();
    const auto paintCount = [&] { return editor != nullptr ? editor->paints : bareWindow->paints; };
    window->setTopLeftPosition(0, 0);
    window->addToDesktop(0);
    window->setVisible(true);
    pump(500);

    if (frames.isNotEmpty() && editor != nullptr)
        return runFrames(*editor, processor, juce::File::getCurrentWorkingDirectory().getChildFile(frames));

    std::unique_ptr<PeakSignal> peaks;
    if (signal)
        peaks = std::make_unique<PeakSignal>(processor);

    // The loop blocks for the next event, as a host's does (runDispatchLoopUntil polls instead).
    double wall0 = 0.0, cpu0 = 0.0, server0 = 0.0, wall = 0.0, cpu = 0.0, server = 0.0;
    std::pair<double, double> times0, times;
    long paints0 = 0, paints = 0;
    constexpr int settlingMs = 2000;
    juce::Timer::callAfterDelay(settlingMs,
                                [&]
                                {
                                    wall0 = secondsOf(CLOCK_MONOTONIC);
                                    cpu0 = secondsOf(CLOCK_PROCESS_CPUTIME_ID);
                                    times0 = ownTimes();
                                    server0 = processSeconds(xvfbPid);
                                    paints0 = paintCount();
                                });
    juce::Timer::callAfterDelay(settlingMs + static_cast<int>(seconds * 1000.0),
                                [&]
                                {
                                    wall = secondsOf(CLOCK_MONOTONIC) - wall0;
                                    cpu = secondsOf(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
                                    times = ownTimes();
                                    times = { times.first - times0.first, times.second - times0.second };
                                    server = processSeconds(xvfbPid) - server0;
                                    paints = paintCount() - paints0;
                                    juce::MessageManager::getInstance()->stopDispatchLoop();
                                });
    juce::MessageManager::getInstance()->runDispatchLoop();

    const char* what = "editor at rest";
    if (bare)
        what = timer ? "bare window with a 16 ms timer" : "bare window alone";
    else if (signal)
        what = "editor with moving meters";
    std::printf("%s for %.1f s: process %.2f %% of a core (user %.2f %%, system %.2f %%)", what, wall,
                100.0 * cpu / wall, 100.0 * times.first / wall, 100.0 * times.second / wall);
    if (server0 >= 0.0)
        std::printf(", display server %.2f %%", 100.0 * server / wall);
    std::printf(", %.1f window paints per second\n", static_cast<double>(paints) / wall);

    peaks.reset();
    editor.reset();
    bareWindow.reset();
    return 0;
}
