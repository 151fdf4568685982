#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The pages of the plug-in window and the switching between them.

    Each entry names a page, says how to build it, whether it fills the lower
    half of the window (1250 x 290 at y = 290) or the whole window, and what to
    do once it has been shown a while (shown: the delayed OpenGL attachment)
    and when it is left (hidden: the OpenGL detachment). A page is built the
    first time it is wanted and kept until the table goes.

    Switching (show):
      - the stored page name is set to the page's name, even when it is the
        page already shown;
      - to a whole-window page: at once, the current page hidden;
      - from a whole-window page, or with animations off: at once;
      - otherwise the old page slides down out of the window while the new one
        slides up into the lower half, slideMs long, both through snapshot
        proxies; the old page is hidden when the slide has ended;
      - the shown hook runs attachDelayMs after the page was chosen (after the
        slide), only when delayed hooks are allowed and the page is still the
        current one then; the hidden hook of the page left runs at once.

    Threading: message thread only. */
class QNGPageTable : private juce::ChangeListener,
                     private juce::Timer
{
public:
    /** One page. */
    struct Entry
    {
        /** The name stored in the parameter list ("main", "strum", ...). */
        juce::String name;
        /** Makes the page at its own size. */
        std::function<std::unique_ptr<juce::Component>()> build;
        /** The page covers the whole window instead of the lower half. */
        bool wholeWindow = false;
        /** Runs attachDelayMs after the page was chosen (delayed hooks only). */
        std::function<void (juce::Component&)> shown {};
        /** Runs when another page is chosen while this one is current. */
        std::function<void (juce::Component&)> hidden {};
    };

    static constexpr int pageTop = 290;
    static constexpr int pageWidth = 1250;
    static constexpr int pageHeight = 290;
    static constexpr int slideMs = 250;
    static constexpr int attachDelayMs = 300;
    /** The page opened when the stored name is unknown. */
    static constexpr const char* firstPage = "main";

    /** A table for a window. storedName is the parameter list's page name and
        animationsOff its animation switch (both read at every switch, kept by
        reference); delayedHooks allows the shown hooks (OpenGL enabled).
        Whole-window pages are put just below wholeWindowBelow in the window's
        z-order, so that the tab row above them stays usable. */
    QNGPageTable (juce::Component& window, juce::String& storedName, const bool& animationsOff, bool delayedHooks,
                  juce::Component* wholeWindowBelow);
    /** Stops the slides and timers that reach the pages, then deletes them. */
    ~QNGPageTable() override;

    /** Adds a page; a name already present replaces nothing and is ignored. */
    void add (Entry entry);

    /** Opens the window on the stored page: built, placed and visible at
        once. An unknown name opens firstPage and is stored. False when
        neither page is registered. */
    bool open();

    /** Chooses a page (a tab click). False, with nothing changed, for an
        unregistered name. */
    bool show (const juce::String& name);

    /** The page shown (null before open). */
    juce::Component* getCurrentPage() const noexcept { return current; }
    /** The page sliding out, null when none. */
    juce::Component* getPreviousPage() const noexcept { return previous; }
    /** The name of the page shown. */
    juce::String getCurrentName() const;
    /** A page by name, null when not registered or not built yet. */
    juce::Component* getPage (const juce::String& name) const;
    /** True when a page of that name is registered. */
    bool contains (const juce::String& name) const;

private:
    struct Slot
    {
        Entry entry;
        std::unique_ptr<juce::Component> page;
    };

    Slot* find (const juce::String& name);
    const Slot* find (const juce::String& name) const;
    Slot* slotOf (const juce::Component* page);
    juce::Component& build (Slot& slot);
    void placeAtOnce (Slot& slot);
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void startAttachDelay();
    void timerCallback() override;

    juce::Component& window;
    juce::String& storedName;
    const bool& animationsOff;
    const bool delayedHooks;
    juce::Component::SafePointer<juce::Component> wholeWindowBelow;
    juce::ComponentAnimator& animator;
    std::vector<std::unique_ptr<Slot>> slots;
    juce::Component* current = nullptr;
    juce::Component* previous = nullptr;
    double attachDue = 0.0; // millisecond counter at which the shown hook is due

    JUCE_DECLARE_NON_COPYABLE (QNGPageTable)
};
