/*
 * Keeps a set of named pages, builds each one when it is first needed and switches which one the
 * window shows, either at once or with a vertical slide. Entries are added first, open() then
 * shows the stored page and show() moves between pages. Two pointers carry the state: current is
 * the page shown or arriving, previous the one still sliding out. The animator's change message
 * ends a slide, and a one-shot timer runs a page's shown hook after a delay.
 */
#include "QNGPageTable.h"

#include "QNTimeBase.h"

#include <cmath>

QNGPageTable::QNGPageTable (juce::Component& windowToUse, juce::String& storedNameToUse, const bool& animationsOffFlag,
                            bool delayedHooksAllowed, juce::Component* below)
    : window (windowToUse),
      storedName (storedNameToUse),
      animationsOff (animationsOffFlag),
      delayedHooks (delayedHooksAllowed),
      wholeWindowBelow (below),
      animator (juce::Desktop::getInstance().getAnimator())
{
    // The desktop's animator is shared, so messages also arrive for animations that have nothing
    // to do with these pages.
    animator.addChangeListener (this);
}

QNGPageTable::~QNGPageTable()
{
    animator.removeChangeListener (this);
    stopTimer();
    // A slide still running holds the pages and puts proxies into the window:
    // end it here, before either goes.
    for (auto& slot : slots)
        if (slot->page != nullptr)
        {
            animator.cancelAnimation (slot->page.get(), false);
            window.removeChildComponent (slot->page.get());
        }
    current = previous = nullptr;
    slots.clear();
}

// Entries without a builder and repeated names are dropped silently, so the first entry of a name
// wins. Slots are held by pointer, which keeps their addresses valid while the vector grows.
void QNGPageTable::add (Entry entry)
{
    if (entry.build == nullptr || find (entry.name) != nullptr)
        return;
    auto slot = std::make_unique<Slot>();
    slot->entry = std::move (entry);
    slots.push_back (std::move (slot));
}

// An unknown stored name is replaced by firstPage, in the stored setting too. If that page is
// missing as well, the setting stays as it was and false is returned.
bool QNGPageTable::open()
{
    auto* slot = find (storedName);
    if (slot == nullptr)
    {
        slot = find (firstPage);
        if (slot == nullptr)
            return false;
        storedName = firstPage;
    }
    build (*slot);
    placeAtOnce (*slot);
    previous = nullptr;
    if (delayedHooks && slot->entry.shown != nullptr)
        startAttachDelay();
    return true;
}

// An unknown name changes nothing. Asking for the current page stores the name and returns true
// without running hooks.
bool QNGPageTable::show (const juce::String& name)
{
    auto* slot = find (name);
    if (slot == nullptr)
        return false;

    storedName = slot->entry.name;
    auto& page = build (*slot);
    if (&page == current)
        return true;

    // A slide still under way ends where it was going.
    if (previous != nullptr)
    {
        // If A is giving way to B when C is requested, A jumps to its end position and is hidden;
        // B is then finished the same way before it leaves.
        animator.cancelAnimation (previous, true);
        previous->setVisible (false);
        previous = nullptr;
    }
    // Drops a shown hook still waiting for the page being left. That page's hidden hook runs
    // regardless, so it can run without shown having come first.
    stopTimer();

    auto* old = current;
    auto* oldSlot = slotOf (old);
    if (old != nullptr)
        animator.cancelAnimation (old, true);
    if (oldSlot != nullptr && delayedHooks && oldSlot->entry.hidden != nullptr)
        oldSlot->entry.hidden (*old);

    // A slide needs two ordinary pages and animations switched on; other cases swap at once.
    if (slot->entry.wholeWindow || old == nullptr || (oldSlot != nullptr && oldSlot->entry.wholeWindow)
        || animationsOff)
    {
        if (old != nullptr)
            old->setVisible (false);
        placeAtOnce (*slot);
    }
    else
    {
        for (auto& s : slots)
            if (s->entry.wholeWindow && s->page != nullptr)
                s->page->setVisible (false);
        page.setTopLeftPosition (0, window.getHeight() > 0 ? window.getHeight() : pageTop + pageHeight);
        page.setVisible (true);
        current = &page;
        previous = old;
        const juce::Rectangle<int> below (0, pageTop + pageHeight, pageWidth, pageHeight);
        const juce::Rectangle<int> shown (0, pageTop, pageWidth, pageHeight);
        // Both pages move down and up at constant speed through proxies. The old one ends with
        // alpha 1 and visible, so changeListenerCallback has to hide it.
        animator.animateComponent (old, below, 1.0f, slideMs, true, 1.0, 1.0);
        animator.animateComponent (&page, shown, 1.0f, slideMs, true, 1.0, 1.0);
    }

    if (delayedHooks && slot->entry.shown != nullptr)
        startAttachDelay();
    return true;
}

juce::String QNGPageTable::getCurrentName() const
{
    for (auto& slot : slots)
        if (slot->page.get() == current && current != nullptr)
            return slot->entry.name;
    return {};
}

// Returns null both for an unknown name and for a page not built yet.
juce::Component* QNGPageTable::getPage (const juce::String& name) const
{
    auto* slot = find (name);
    return slot != nullptr ? slot->page.get() : nullptr;
}

bool QNGPageTable::contains (const juce::String& name) const { return find (name) != nullptr; }

//==============================================================================
QNGPageTable::Slot* QNGPageTable::find (const juce::String& name)
{
    for (auto& slot : slots)
        if (slot->entry.name == name) // exact, case matters
            return slot.get();
    return nullptr;
}

const QNGPageTable::Slot* QNGPageTable::find (const juce::String& name) const
{
    return const_cast<QNGPageTable*> (this)->find (name);
}

// The null test matters because slots not yet built hold a null page and would match.
QNGPageTable::Slot* QNGPageTable::slotOf (const juce::Component* page)
{
    if (page == nullptr)
        return nullptr;
    for (auto& slot : slots)
        if (slot->page.get() == page)
            return slot.get();
    return nullptr;
}

// Pages are built once, added hidden and kept until the table goes. A builder that returns null
// gets an empty component in its place, so the reference is valid.
juce::Component& QNGPageTable::build (Slot& slot)
{
    if (slot.page == nullptr)
    {
        slot.page = slot.entry.build();
        jassert (slot.page != nullptr);
        if (slot.page == nullptr)
            slot.page = std::make_unique<juce::Component>();
        // Inserting at that component's index puts the page directly beneath it.
        if (slot.entry.wholeWindow && wholeWindowBelow != nullptr)
            window.addChildComponent (*slot.page, window.getIndexOfChildComponent (wholeWindowBelow));
        else
            window.addChildComponent (*slot.page);
    }
    return *slot.page;
}

// Expects a built slot. Before the window has a size, the page constants stand in for it.
void QNGPageTable::placeAtOnce (Slot& slot)
{
    auto& page = *slot.page;
    if (slot.entry.wholeWindow)
        page.setBounds (0, 0, window.getWidth() > 0 ? window.getWidth() : pageWidth,
                        window.getHeight() > 0 ? window.getHeight() : pageTop + pageHeight);
    else
    {
        for (auto& s : slots)
            if (s->entry.wholeWindow && s->page != nullptr)
                s->page->setVisible (false);
        page.setBounds (0, pageTop, pageWidth, pageHeight);
    }
    page.setVisible (true);
    current = &page;
    previous = nullptr;
}

void QNGPageTable::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Asks about this page specifically, as the message may concern another animation.
    if (previous != nullptr && ! animator.isAnimating (previous))
    {
        previous->setVisible (false);
        previous = nullptr;
    }
}

void QNGPageTable::startAttachDelay()
{
    attachDue = QNTimeBase::nowMs() + attachDelayMs;
    startTimer (attachDelayMs);
}

void QNGPageTable::timerCallback()
{
    // JUCE's timers may call back early: a timer started while the timer
    // thread waits for the message thread is charged for that wait.
    const auto remaining = attachDue - QNTimeBase::nowMs();
    // With 12.3 ms left the timer restarts for 13; less than 1 ms counts as due.
    if (remaining >= 1.0)
    {
        startTimer ((int) std::ceil (remaining));
        return;
    }
    stopTimer();
    if (auto* slot = slotOf (current))
        if (slot->entry.shown != nullptr)
            slot->entry.shown (*current);
}
