#include "UiTestSupport.h"

#include "XInput.h"

#include <gtest/gtest.h>

// The command-line host's real X input (tools/orvo-host/XInput) against JUCE
// windows of this process: what it types, presses and clicks arrives as the
// user's own would, and the windows it lists are the ones on the screen.

namespace
{
/** A desktop window at a known place with a text field and a pad that
    records its clicks. */
struct InputWindow : juce::Component
{
    struct Pad : juce::Component
    {
        void mouseDown (const juce::MouseEvent& e) override
        {
            ++presses;
            rightPresses += e.mods.isRightButtonDown() ? 1 : 0;
        }
        void mouseDoubleClick (const juce::MouseEvent&) override { ++doubleClicks; }
        int presses = 0, rightPresses = 0, doubleClicks = 0;
    };

    InputWindow()
    {
        setName ("XInput probe");
        addAndMakeVisible (field);
        addAndMakeVisible (pad);
        field.addMouseListener (&fieldPresses, false);
        field.setBounds (10, 10, 280, 24);
        pad.setBounds (10, 50, 280, 100);
        setOpaque (true);
        addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        setBounds (120, 90, 300, 160);
        setVisible (true);
        uitest::pumpUntil ([this] { return isShowing(); });
    }
    ~InputWindow() override
    {
        field.removeMouseListener (&fieldPresses);
        removeFromDesktop();
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::grey); }

    /** Counts the presses that reach the text field, so that a field left
        without focus tells a click that never arrived from one that did. */
    struct PressCount : juce::MouseListener
    {
        void mouseDown (const juce::MouseEvent&) override { ++presses; }
        int presses = 0;
    };

    juce::TextEditor field;
    Pad pad;
    PressCount fieldPresses;
};

/** The screen's top-level windows, bottom to top, for a failure message. */
std::string listWindows (XInput& input)
{
    std::string seen;
    for (auto& w : input.topLevelWindows())
        seen += "[" + w.title + " " + std::to_string (w.x) + "," + std::to_string (w.y) + " " + std::to_string (w.width)
              + "x" + std::to_string (w.height) + "]";
    return seen;
}

/** Runs the message loop until the condition holds (the X server delivers
    events in order, so what was sent before has arrived by then). */
bool arrives (const std::function<bool()>& condition) { return uitest::pumpUntil (condition, 3000); }
} // namespace

TEST (XInput, TypesKeysAndClicksIntoAJuceWindowAndListsIt)
{
    XInput input;
    if (! input.isReady())
        GTEST_SKIP() << "no X display with XTEST";
    // JUCE reads typed characters in the environment's locale: a UTF-8 one.
    setenv ("LC_ALL", "C.UTF-8", 1);
    InputWindow window;

    // The window is listed with its title and screen rectangle.
    bool listed = false;
    ASSERT_TRUE (arrives ([&] {
        for (auto& w : input.topLevelWindows())
            listed = listed || (w.title == "XInput probe" && w.x == 120 && w.y == 90 && w.width == 300 && w.height == 160);
        return listed;
    })) << listWindows (input);

    // Keys reach the focused field: letters on both levels, characters the
    // keyboard map lacks (through a borrowed key), named keys with modifiers.
    input.moveTo (150, 112);
    input.button (true);
    input.button (false);
    ASSERT_TRUE (arrives ([&] { return window.field.hasKeyboardFocus (false); }))
        << "presses on the field: " << window.fieldPresses.presses << ", window focused: "
        << (window.getPeer() != nullptr && window.getPeer()->isFocused()) << ", windows: " << listWindows (input);
    const juce::String typed = juce::CharPointer_UTF8 ("Mine_Ab 1x/\xc3\xa9\xe2\x82\xac");
    ASSERT_TRUE (input.type (typed.toStdString()));
    ASSERT_TRUE (arrives ([&] { return window.field.getText() == typed; })) << window.field.getText();
    ASSERT_TRUE (input.key ("BackSpace"));
    ASSERT_TRUE (arrives ([&] { return window.field.getText() == typed.dropLastCharacters (1); })) << window.field.getText();
    ASSERT_TRUE (input.key ("ctrl+a"));
    ASSERT_TRUE (input.type ("Z"));
    EXPECT_TRUE (arrives ([&] { return window.field.getText() == "Z"; })) << window.field.getText();

    EXPECT_FALSE (input.key ("NoSuchKey"));
    EXPECT_FALSE (input.key ("hyper+a"));
    EXPECT_FALSE (XInput::isKeyName (""));
    EXPECT_TRUE (XInput::isKeyName ("shift+Tab"));
    EXPECT_FALSE (input.type ("\xc3")) << "not UTF-8";

    // A double click is one double click; a right press says so.
    input.moveTo (270, 190);
    for (int i = 0; i < 2; ++i)
    {
        input.button (true);
        input.button (false);
    }
    EXPECT_TRUE (arrives ([&] { return window.pad.doubleClicks == 1; })) << window.pad.presses;
    input.button (true, 3);
    input.button (false, 3);
    EXPECT_TRUE (arrives ([&] { return window.pad.rightPresses == 1; }));
}

// The real prompt's file chooser is a window of its own, titled as asked:
// Escape cancels it (an empty answer), and it closes unanswered with the
// component that owns it.
TEST (XInput, ARealFileChooserAnswersEscapeAndDiesWithItsOwner)
{
    XInput input;
    if (! input.isReady())
        GTEST_SKIP() << "no X display with XTEST";
    QNPrompt::setCurrent (nullptr);
    auto chooserShown = [&input] (const std::string& title) {
        for (auto& w : input.topLevelWindows())
            if (w.title == title)
                return true;
        return false;
    };

    juce::Component owner;
    QNPrompt::FileRequest request;
    request.mode = QNPrompt::FileRequest::Mode::saveFile;
    request.title = "Save File As";
    request.start = juce::File::getSpecialLocation (juce::File::tempDirectory);
    request.patterns = "*.orvostate";
    int answers = 0;
    juce::File answer ("/not/yet");
    QNPrompt::getCurrent().chooseFile (request, owner, [&] (const juce::File& f) {
        ++answers;
        answer = f;
    });
    ASSERT_TRUE (arrives ([&] { return chooserShown ("Save File As"); }));
    ASSERT_TRUE (input.key ("Escape"));
    ASSERT_TRUE (arrives ([&] { return answers == 1; }));
    EXPECT_EQ (answer, juce::File());
    EXPECT_TRUE (arrives ([&] { return ! chooserShown ("Save File As"); }));

    auto doomed = std::make_unique<juce::Component>();
    request.mode = QNPrompt::FileRequest::Mode::folder;
    request.title = "Select a folder";
    QNPrompt::getCurrent().chooseFile (request, *doomed, [&] (const juce::File&) { ++answers; });
    ASSERT_TRUE (arrives ([&] { return chooserShown ("Select a folder"); }));
    doomed.reset();
    EXPECT_TRUE (arrives ([&] { return ! chooserShown ("Select a folder"); }));
    uitest::drain();
    EXPECT_EQ (answers, 1);
}
