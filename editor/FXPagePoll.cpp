/*
 * Decides from the page's visibility and two switch rows whether polling runs, and moves the timer
 * and the feed together on each change.
 */
#include "FXPagePoll.h"

#include "QNFXPanelV2.h"
#include "LocalParameters.h"

FXPagePoll::FXPagePoll (const juce::Component& pageToWatch, QNGParameterList& paramsToRead, QNGRow switchRow, int intervalMs)
    : pace (intervalMs), page (pageToWatch), params (paramsToRead), pageSwitchRow (switchRow)
{
}

bool FXPagePoll::shouldBeLive() const
{
    return hasFeed() && FXPageHeader::isShownInWindow (page) && params.getParameter (pageSwitchRow) > 0.5f
           && params.getParameter (QNGRow::fxBypassed) > 0.5f;
}

void FXPagePoll::updateLiveDisplay()
{
    if (shouldBeLive())
    {
        if (! isTimerRunning())
            emptyRings(); // what a block added after the last stop
        // Also reached while the page is already live; startTimer then begins a new countdown.
        startTimer (pace.start());
        setFeedOn (true);
        return;
    }
    if (hasFeed())
        setFeedOn (false);
    stopTimer();
    clearDisplay();
}

void FXPagePoll::endPolling()
{
    stopTimer();
    if (hasFeed())
        setFeedOn (false);
    emptyRings();
}

void FXPagePoll::paceNextPoll (bool busy)
{
    const int wanted = pace.next (busy);
    // startTimer resets the countdown, so only a changed interval reaches it; a stopped timer
    // stays stopped.
    if (isTimerRunning() && getTimerInterval() != wanted)
        startTimer (wanted);
}
