#pragma once

#include "QNPrompt.h"
#include "engine/QNPluginController.h"
#include "support/MessagePump.h"
#include "support/TestClock.h"
#include "support/TestProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace uitest
{
/** Runs the message loop until the condition holds or the time is up. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    return messagepump::pumpUntil (condition, timeoutMs);
}

using messagepump::drain;

/** A PNG strip of solid frames, top to bottom, one colour each. */
inline juce::MemoryBlock makeStrip (std::initializer_list<juce::uint32> colours, int width, int frameHeight)
{
    // The image cache knows pictures by their data's address: a strip an
    // earlier test freed may have left its picture there under the address
    // this one gets, and a control would show that one instead.
    juce::ImageCache::releaseUnusedImages();
    const int frames = (int) colours.size();
    juce::Image image (juce::Image::ARGB, width, frameHeight * frames, true);
    int i = 0;
    for (auto c : colours)
        image.clear ({ 0, i++ * frameHeight, width, frameHeight }, juce::Colour (c));
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** A 31-frame knob strip of 20 x 20 frames, frame f in red f x 8 (made on
    first use, once JUCE runs). */
inline const juce::MemoryBlock& knobStrip()
{
    static const juce::MemoryBlock strip = [] {
        juce::Image image (juce::Image::ARGB, 20, 20 * 31, true);
        for (int f = 0; f < 31; ++f)
            image.clear ({ 0, f * 20, 20, 20 }, juce::Colour ((juce::uint8) (f * 8), 0, 0));
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }();
    return strip;
}

inline const char* dataOf (const juce::MemoryBlock& b) { return static_cast<const char*> (b.getData()); }
inline int sizeOf (const juce::MemoryBlock& b) { return (int) b.getSize(); }

/** The component as it paints itself (transparent where it draws nothing). */
inline juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

inline juce::Colour pixel (juce::Component& c, int x, int y)
{
    return snapshot (c).getPixelAt (x, y);
}

/** Pixels with any opacity. */
inline int countVisible (const juce::Image& image)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                ++n;
    return n;
}

/** A window on the desktop that routes real mouse events to its content
    through the peer, as the windowing system would. */
class MouseDriver
{
public:
    explicit MouseDriver (juce::Component& content)
    {
        // The display's own pointer stays out of the windows: where it rests
        // inside one, the server's enter, leave and motion events for it (a
        // window mapped or moved under it, late on a loaded machine) reach
        // the peer between a press and its release and move the click away.
        auto screen = juce::Rectangle<int> (0, 0, 1600, 1200);
        if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            screen = display->totalArea;
        juce::Desktop::setMousePosition (screen.getBottomRight() - juce::Point<int> (1, 1));
        // Event times go on from the last driver's: JUCE counts a press that
        // seems to come before the previous one as a second click.
        time = std::max (juce::Time::currentTimeMillis(), lastEventTime() + 1000);
        window.setSize (content.getWidth() + 40, content.getHeight() + 40);
        content.setTopLeftPosition (20, 20);
        window.addAndMakeVisible (content);
        window.setTopLeftPosition (50, 50);
        window.addToDesktop (0);
        window.setVisible (true);
        drain();
    }
    ~MouseDriver()
    {
        window.removeAllChildren();
        window.removeFromDesktop();
    }

    /** Positions are in the coordinates of the window. */
    void move (juce::Point<int> p) { send (p, {}); }
    void press (juce::Point<int> p, juce::ModifierKeys extra = {})
    {
        send (p, {});
        send (p, extra.withFlags (juce::ModifierKeys::leftButtonModifier));
    }
    void drag (juce::Point<int> p, juce::ModifierKeys extra = {})
    {
        send (p, extra.withFlags (juce::ModifierKeys::leftButtonModifier));
    }
    /** Two clicks at one place, close enough in time to count as a double click. */
    void doubleClick (juce::Point<int> p)
    {
        time += 1000; // not the third click of an earlier pair
        click (p);
        click (p);
    }
    /** extra: modifier keys still held as the button goes up. */
    void release (juce::Point<int> p, juce::ModifierKeys extra = {}) { send (p, extra); }
    /** The button goes down and up with no message handled in between. JUCE
        asks the display where the pointer is (which is outside the window)
        whenever a button works out its state by itself: a timer or a focus
        change that did so between a press and its release would let a
        pressed button go, and the release would not click it. */
    void click (juce::Point<int> p)
    {
        send (p, {});
        send (p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), false);
        send (p, {});
    }
    /** The centre of a child of the window, in window coordinates. */
    juce::Point<int> centreOf (juce::Component& c) const { return window.getLocalPoint (&c, c.getLocalBounds().getCentre()); }

    juce::Component window;

private:
    void send (juce::Point<int> p, juce::ModifierKeys mods, bool thenDrain = true)
    {
        time += 20;
        lastEventTime() = time;
        juce::ModifierKeys::currentModifiers = mods;
        if (auto* peer = window.getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        if (thenDrain)
            drain();
    }

    static juce::int64& lastEventTime()
    {
        static juce::int64 last = 0;
        return last;
    }

    juce::int64 time = 0;
};

/** A prompt that records what it was asked and answers from a script. */
class ScriptedPrompt : public QNPrompt
{
public:
    ScriptedPrompt() { QNPrompt::setCurrent (this); }
    ~ScriptedPrompt() override { QNPrompt::setCurrent (nullptr); }

    void showMessage (const juce::String&, const juce::String& message, std::function<void()> done) override
    {
        messages.add (message);
        if (done)
            done();
    }
    void askOkCancel (const juce::String&, const juce::String& message, std::function<void (int)> done) override
    {
        messages.add (message);
        if (done)
            done (nextAnswer);
    }
    void askYesNo (const juce::String& title, const juce::String& message, std::function<void (int)> done) override
    {
        askOkCancel (title, message, std::move (done));
    }
    /** Answers with nextAnswer at once, or, with holdMenus, keeps the answer
        for the test to give later (heldMenu). */
    void showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options&, std::function<void (int)> done) override
    {
        menuIds.clear();
        menuTexts.clear();
        menuTicked.clear();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            menuIds.push_back (it.getItem().itemID);
            menuTexts.add (it.getItem().text);
            if (it.getItem().isTicked)
                menuTicked.push_back (it.getItem().itemID);
        }
        ++menusShown;
        if (holdMenus)
            heldMenu = std::move (done);
        else if (done)
            done (nextAnswer);
    }
    /** Answers with the first of fileAnswers (taken off), else as cancelled. */
    void chooseFile (const FileRequest& request, juce::Component&, std::function<void (const juce::File&)> done) override
    {
        fileRequests.push_back (request);
        juce::File answer;
        if (! fileAnswers.empty())
        {
            answer = fileAnswers.front();
            fileAnswers.erase (fileAnswers.begin());
        }
        if (done)
            done (answer);
    }

    int nextAnswer = 0;
    std::vector<FileRequest> fileRequests;
    std::vector<juce::File> fileAnswers;
    int menusShown = 0;
    bool holdMenus = false;
    std::function<void (int)> heldMenu;
    std::vector<int> menuTicked;
    std::vector<int> menuIds;
    juce::StringArray menuTexts;
    juce::StringArray messages;
};

/** The smallest processor a controller can stand on. */
using NullProcessor = TestProcessor;

/** A controller whose audio side collects the queued MIDI events. */
class RecordingController : public QNPluginController
{
public:
    explicit RecordingController (juce::AudioProcessor& p) : QNPluginController (p) {}
    void processProcUpdate() override
    {
        QNMidiEvent e;
        while (popMidiEvent (e))
            events.push_back (e);
    }
    void processGuiUpdate() override {}
    std::vector<QNMidiEvent> events;
};
} // namespace uitest
