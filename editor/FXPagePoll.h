#pragma once

#include "QNGParameterRowNames.h"
#include "QNPollPace.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QNGParameterList;

/** The timer of an effect page that shows what its effect hands over
    (levels, histories, spectra), and the rule that runs it: the page is live
    while it is shown in its window (FXPageHeader::isShownInWindow) and both
    its own switch row and the rack's ("FX-Bypassed") are above 0.5.

    Going live empties the rings of what came while the page was not polling,
    starts the timer at the pace's own interval and turns the feed on. Going
    off turns the feed off, stops the timer and clears the display. After
    each poll the page hands paceNextPoll whether anything arrived, so that a
    page with nothing coming rests (QNPollPace).

    Threading: message thread. */
class FXPagePoll : protected juce::Timer
{
public:
    ~FXPagePoll() override = default;

    /** Starts or stops the live display by the rule above. */
    void updateLiveDisplay();
    /** True while the timer runs and the effect feeds the page. */
    bool isLive() const noexcept { return isTimerRunning(); }
    /** One tick of the timer (tests call it directly). */
    void tick() { timerCallback(); }

    /** The timer's pace: its own interval while values arrive, a rest poll when nothing comes. */
    QNPollPace pace;

protected:
    /** page: the page this poll belongs to (constructed before this part);
        pageSwitchRow: the page's own switch. */
    FXPagePoll (const juce::Component& page, QNGParameterList& params, QNGRow pageSwitchRow, int intervalMs);

    /** For the page's destructor: the timer stopped, the feed off, the rings emptied. */
    void endPolling();
    /** After a poll: busy is whether anything arrived (or is still to show). */
    void paceNextPoll (bool busy);

    /** False when the page has no effect to read (the page is then never live). */
    virtual bool hasFeed() const { return true; }
    /** Turns the effect's feed of the page on or off. */
    virtual void setFeedOn (bool on) = 0;
    /** Reads away what the rings hold. */
    virtual void emptyRings() = 0;
    /** The display at rest once the timer stopped. */
    virtual void clearDisplay() = 0;

private:
    bool shouldBeLive() const;

    const juce::Component& page;
    QNGParameterList& params;
    const QNGRow pageSwitchRow;
};
