#pragma once

#include "GLKeptFrame.h"
#include "OpenGLComponent.h"
#include "QNGParameterRowNames.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FXRadioButton;
class FXStateButton;
class PresetComponent;
class QNFxModuleV1;
class QNGParameterList;
class QNPluginExtAPI;

/** The header that every effect page builds the same way: the four page tabs
    (compressor, equaliser, delay, reverb, in the order of the effects chain),
    the switch of the whole rack (row "FX-Bypassed") and the page's own switch.
    The page owns one, adds it to itself and lays it out; a click on another
    page's tab becomes that page's message, a click on its own tab nothing.

    The preset bar of the page's kind (compressor, equaliser, echo or reverb
    presets) sits at presetBarBounds_ (241 x 27).

    Threading: message thread. */
class FXPageHeader
{
public:
    /** The effect pages, by their index in the frame (the rack's currentFxPage). */
    enum Page
    {
        compressorPage = 0,
        equaliserPage = 1,
        delayPage = 2,
        reverbPage = 3,
        numPages = 4
    };

    /** The tabs and switches of page ownPage: the page's own tab switched on,
        the rack switch on "FX-Bypassed", the page switch on pageSwitchRow;
        listener hears every click (it is also the switches' change listener). */
    FXPageHeader (int ownPage, juce::Button::Listener* listener, QNGParameterList& params, QNGRow pageSwitchRow);
    ~FXPageHeader();

    /** Adds the controls to the page, visible. */
    void addTo (juce::Component& page);
    /** Places the controls at their bounds of the page. */
    void layOut();

    /** The message a click on this button sends: another page's message for
        its tab, empty for the page's own tab and any other button. */
    juce::String messageFor (const juce::Button* button) const;
    /** Enables or disables the tab of a page (the frame disables the tabs of
        pages it has not got). */
    void setPageAvailable (int page, bool available);
    /** The tab of a page. */
    FXRadioButton& tab (int page) const { return *tabs[(size_t) page]; }

    /** True when the page and every one of its ancestors are visible: the
        page is shown in its window (on the screen or not). A page is live
        only then. */
    static bool isShownInWindow (const juce::Component& page);

    /** The message that selects a page ("EnableComp", "EnableEQ", "EnableDelay", "EnableReverb"). */
    static const char* messageOf (int page);
    /** The page a message selects (letter case ignored), or -1. */
    static int pageOfMessage (const juce::String& message);

    static const juce::Rectangle<int> tabBounds_[numPages];
    static const juce::Rectangle<int> rackSwitchBound_;
    static const juce::Rectangle<int> pageSwitchBound_;
    static const juce::Rectangle<int> presetBarBounds_;

    const int ownPage;
    std::array<std::unique_ptr<FXRadioButton>, numPages> tabs;
    FXRadioButton& compTab;
    FXRadioButton& eqTab;
    FXRadioButton& echoTab;
    FXRadioButton& reverbTab;
    std::unique_ptr<FXStateButton> rackSwitch;
    std::unique_ptr<FXStateButton> pageSwitch;
    std::unique_ptr<PresetComponent> presetBar;

    JUCE_DECLARE_NON_COPYABLE (FXPageHeader)
};

/** One effect page as the frame keeps it. */
struct FXPageEntry
{
    /** The page's component (its GL page part for a page drawn in OpenGL);
        deleting it deletes the whole page. */
    std::unique_ptr<juce::Component> component;
    /** The page's OpenGL part, or null for a page painted in software. */
    GLSubComponent* glPage = nullptr;
    /** Where the page sends the messages of its tabs. */
    juce::ActionBroadcaster* messages = nullptr;
    /** The page's header. */
    FXPageHeader* header = nullptr;
};

/** What a page is built from. */
struct FXPageContext
{
    QNPluginExtAPI* api = nullptr;
    QNGParameterList* params = nullptr;
    /** The page's background: the frame's picture with the page's art over it. */
    juce::Image background;
    /** The frame's context, which the OpenGL pages draw in. */
    juce::OpenGLContext* context = nullptr;
    /** The page's bounds in the frame, (0, 0, W, H). */
    juce::Rectangle<int> bounds;
};

/** The effects page: the four effect pages stacked in one frame that shows one
    of them (the rack's currentFxPage), switches between them on their tabs'
    messages and hosts the OpenGL context of the pages that draw live curves.

    Pages by index. pageMakers_ (QNFXPanelV2.cpp) holds one maker per page
    index: 0 compressor, 1 equaliser, 2 delay, 3 reverb. A page joins the
    frame by its entry there (a function that builds the page from an
    FXPageContext and returns its FXPageEntry); an index without a maker has
    no page: every page's tab for it is disabled and its message is ignored.
    The frame builds each page's background from that page's art, adds the
    pages hidden, registers the OpenGL pages in index order, listens to every
    page's messages and shows the page of currentFxPage.

    OpenGL. enableOpenGL attaches the context, on a display that can give
    one (GLDisplayCheck; elsewhere the pages stay in software, as with
    OpenGL switched off in the settings); the pages keep painting their
    backgrounds in software until the context exists (newOpenGLContextCreated
    marks them). The frame waits for the context's first frame as long as the
    context makes progress towards it (ContextWait); after a second without
    any, it stays in software (the context is detached again), except while
    the render thread is making the context: it is never detached half made,
    the wait starts again instead. The frame draws on
    demand: a page calls triggerRepaint on the context when a tick changed what
    it draws. Each frame draws only the page shown: its background, then its
    live content. Where the window's frame keeps its pixels between frames
    (GLKeptFrame), the background is drawn again only under the controls and
    in the area the page owns, the whole of it when something else changed.
    disableOpenGL detaches (JUCE runs the context's closing on
    the calling thread) and the pages paint in software again.

    Live pages. A page runs its timers and its rack feed only while it is
    shown: the frame tells the pages (visibilityChanged) when the visibility of
    any of its own ancestors changes, as when the editor shows another page.

    Threading: message thread, except the three renderer callbacks (render
    thread). currentFxPage is read by the render thread; the switch writes it
    last. */
class QNFXPanelV1 : public OpenGLComponent,
                    public juce::ActionListener,
                    private juce::Timer
{
public:
    static constexpr int numPages = FXPageHeader::numPages;

    /** The wait for a context's first frame. The steps towards it (the native
        context made, the render thread creating the context, each page's
        part of it made, the context ready) are counted; the wait gives up
        once quietMs have passed without a new step while the frame was
        showing (a frame not on the screen gets no context: the wait starts
        when it shows). It looks every checkMs; a look that comes late, after
        the message thread was held up, counts as at most two looks, so a
        machine too busy to run the message thread does not run the clock
        out either. */
    struct ContextWait
    {
        static constexpr double quietMs = 1000.0;
        static constexpr int checkMs = 100;
        enum Verdict
        {
            waiting,
            arrived,
            giveUp
        };

        void start (double nowMs) noexcept;
        /** steps: the steps reached so far; firstFrame: a frame was drawn. */
        Verdict look (double nowMs, int steps, bool firstFrame, bool showing) noexcept;

        double lastLook = 0.0, quiet = 0.0;
        int lastSteps = 0;
    };

    using PageMaker = FXPageEntry (*) (FXPageContext&);
    /** The maker of each page index (null: no page at that index). */
    static const PageMaker pageMakers_[numPages];

    QNFXPanelV1 (QNPluginExtAPI* api, QNGParameterList* params, juce::Image& image);
    /** Detaches the context before any page goes, then deletes the pages. */
    ~QNFXPanelV1() override;

    void newOpenGLContextCreated() override;
    void openGLContextClosing() override;
    void renderOpenGL() override;
    void disableOpenGL() override;
    void enableOpenGL() override;
    void actionListenerCallback (const juce::String& message) override;
    void resized() override;

    /** The page at an index, or null. */
    juce::Component* getPage (int index) const;
    /** The OpenGL part of the page at an index, or null. */
    GLSubComponent* getGLPage (int index) const;
    /** The index of the page shown. */
    int getCurrentPage() const;
    /** True once a context of the current attachment exists. */
    bool hasContext() const noexcept { return contextReady.load(); }
    /** What happens when the context brought no frame: detaches and stays in
        software (nothing once a frame was drawn; while the render thread is
        making the context, the wait starts again). Message thread (the wait's
        timer; tests). */
    void contextDidNotArrive();
    /** The steps the current attachment has made towards its context (see ContextWait). */
    int contextSteps() const noexcept;

    /** Called on the render thread after the context's first creation step,
        before the pages make their parts (tests hold the creation there). Set
        it only while detached. */
    std::function<void()> whileCreating;

    /** Frames drawn so far (the render thread counts; any thread reads). */
    std::atomic<int> framesDrawn { 0 };

    /** The shortest time between the starts of two frames under a software
        renderer, whose every frame costs milliseconds of processor time
        whatever it shows: enough for the live displays' movement. */
    static constexpr int softwareFrameMs = 35;

    /** An image without pixels: the frame's own background (each page carries its own). */
    static juce::Image emptyImg_;

private:
    class AncestorWatcher;

    void timerCallback() override;
    /** The rectangles (viewport pixels) under the visible controls of the
        shown pages, where JUCE blends its picture of the controls over the
        frame. Render thread, holding the message thread's lock. */
    juce::RectangleList<int> controlRectangles();
    void pageVisibilityMayHaveChanged();
    void markPagesDrawnInOpenGL();
    /** Under a software renderer, waits until softwareFrameMs have passed
        since the last frame began; notes this frame's start. Render thread. */
    void waitForFrameSlot();

    QNPluginExtAPI* api;
    QNGParameterList* paramList;
    QNFxModuleV1* rack;
    std::array<FXPageEntry, numPages> pageEntries;
    std::atomic<bool> contextReady { false };
    /** Steps the render thread made while creating the context. */
    std::atomic<int> creationSteps { 0 };
    int framesAtAttach = 0;
    ContextWait contextWait;
    std::unique_ptr<AncestorWatcher> ancestors;
    /** What the window's frame keeps between frames, and the picture's key (render thread). */
    GLKeptFrame keptFrame;
    std::vector<juce::uint64> frameKey;
    /** Whether frames are paced (set before each attachment), and when the last began (render thread). */
    std::atomic<bool> paceFrames { false };
    std::chrono::steady_clock::time_point lastFrameStart {};

    JUCE_DECLARE_WEAK_REFERENCEABLE (QNFXPanelV1)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNFXPanelV1)
};

/** The effects page as the editor places it: the page-area picture with the
    frame inside a one-pixel border.
    Threading: message thread. */
class FXPanelWrapped : public juce::Component
{
public:
    /** Built from the page-area picture (1250 x 290), the processor's services and the table. */
    FXPanelWrapped (juce::Image pageArea, QNPluginExtAPI* api, QNGParameterList* params);
    /** Takes the frame out of OpenGL (synchronously), then deletes it. */
    ~FXPanelWrapped() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    std::unique_ptr<QNFXPanelV1> fxPanel;
    juce::Image background;
    int innerWidth = 0;
    int innerHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXPanelWrapped)
};
