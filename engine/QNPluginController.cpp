#include "QNPluginController.h"

#include "QNTimeBase.h"

QNPluginController::QNPluginController (juce::AudioProcessor& processorToUse)
    : guiUpdateFlags (updateFlags.data()),
      processor (processorToUse)
{
    for (auto& flag : updateFlags)
        flag.store (false);
}

QNPluginController::~QNPluginController()
{
    stopTimer();
}

//==============================================================================
bool QNPluginController::pushMidiEvent (const QNMidiEvent& event)
{
    const std::lock_guard<std::mutex> g (procQueueLock);
    return procMidiQueue.push (event);
}

bool QNPluginController::pushMidiEventPair (const QNMidiEvent& first, const QNMidiEvent& second)
{
    // Under the producers' lock the free room can only grow (the audio thread
    // only takes records out), so two free places now means both pushes succeed.
    const std::lock_guard<std::mutex> g (procQueueLock);
    if (procMidiQueue.getCapacity() - procMidiQueue.getNumReady() < 2)
        return false;
    procMidiQueue.push (first);
    procMidiQueue.push (second);
    return true;
}

bool QNPluginController::pushCtrlMsg (const QNCtrlMsg& msg)
{
    const std::lock_guard<std::mutex> g (procQueueLock);
    return procMsgQueue.push (msg);
}

void QNPluginController::notifyUiNoteUpdate (const QNCtrlMsg& msg)
{
    // The audio thread is the only producer; the try-lock only keeps an
    // unexpected second caller from corrupting the queue, and never waits.
    const juce::SpinLock::ScopedTryLockType producer (guiQueueLock);
    if (! producer.isLocked() || ! guiMsgQueue.push (msg))
        guiQueueOverflow.store (true, std::memory_order_release);
}

void QNPluginController::tick (double nowMs)
{
    lastTickMs = nowMs;
    processGuiUpdate();
}

void QNPluginController::timerCallback()
{
    timerCallbackAt (QNTimeBase::nowMs());
}

void QNPluginController::timerCallbackAt (double now)
{
    if (framesTimeTick && getTimerInterval() == frameWatchMs)
    {
        // Frames still coming: they run the tick, the watch has nothing to do.
        if (now - lastFrameMs < (double) frameWatchMs)
            return;
        startTimer (timerTickMs);
    }
    // Anything else restarted the timer meanwhile: it times the tick again.
    framesTimeTick = false;
    tick (now);
}

void QNPluginController::displayFrame()
{
    displayFrame (QNTimeBase::nowMs());
}

void QNPluginController::displayFrame (double now)
{
    if (! isTimerRunning())
        return;
    lastFrameMs = now;
    if (! framesTimeTick || getTimerInterval() != frameWatchMs)
    {
        // Take over from the timer; the tick keeps its time from the last run.
        timerTickMs = getTimerInterval();
        framesTimeTick = true;
        startTimer (frameWatchMs);
    }
    if (now - lastTickMs >= (double) (timerTickMs - frameSlackMs))
        tick (now);
}

void QNPluginController::displayFramesEnded()
{
    if (! framesTimeTick)
        return;
    framesTimeTick = false;
    if (isTimerRunning())
        startTimer (timerTickMs);
}

//==============================================================================
bool QNPluginController::hasActiveEditor() noexcept
{
    // JUCE's own test for the message thread takes a mutex: compare with the thread that built us.
    if (juce::Thread::getCurrentThreadId() == messageThread
        && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        const bool open = editorsPresent.load() > 0 || processor.getActiveEditor() != nullptr;
        editorSeen.store (open, std::memory_order_relaxed);
        return open;
    }
    return editorSeen.load (std::memory_order_relaxed);
}

void QNPluginController::editorOpening() noexcept
{
    ++editorsPresent;
    ++editorsInProcess;
    editorSeen.store (true, std::memory_order_relaxed);
}

void QNPluginController::editorClosing() noexcept
{
    if (editorsPresent.load() > 0)
        --editorsInProcess;
    if (--editorsPresent <= 0)
    {
        editorsPresent.store (0);
        editorSeen.store (false, std::memory_order_relaxed);
    }
}

void QNPluginController::raiseUpdateFlag (int flag) noexcept
{
    if ((unsigned int) flag < (unsigned int) numUpdateFlags && hasActiveEditor())
        updateFlags[(size_t) flag].store (true);
}

bool QNPluginController::takeUpdateFlag (int flag) noexcept
{
    if ((unsigned int) flag >= (unsigned int) numUpdateFlags)
        return false;
    return updateFlags[(size_t) flag].exchange (false);
}

bool QNPluginController::isUpdateFlagRaised (int flag) const noexcept
{
    return (unsigned int) flag < (unsigned int) numUpdateFlags && updateFlags[(size_t) flag].load();
}

//==============================================================================
void QNPluginController::drainSoundingNotes()
{
    // Every source of notes (MIDI, the on-screen keyboard, the fretboard, the
    // strummer, riffer and tab player) reaches the display through this queue,
    // so the display is told here, once per tick, whenever the list changed.
    bool changed = false;
    QNCtrlMsg msg;
    while (guiMsgQueue.pop (msg))
    {
        const auto& e = msg.ext;
        switch (msg.type)
        {
            case QNCtrlMsg::noteOn:
                uiNoteList.push_back (e);
                changed = true;
                break;

            case QNCtrlMsg::noteOff:
            case QNCtrlMsg::fastNoteOff:
                changed = uiNoteList.remove_if ([&e] (const QNCtrlExt& n)
                {
                    return n.displayString == e.displayString && n.absoluteFret == e.absoluteFret
                        && n.capoOffset == e.capoOffset;
                }) > 0 || changed;
                break;

            case QNCtrlMsg::releaseAll:
            case QNCtrlMsg::fastReleaseAll:
                changed = changed || ! uiNoteList.empty();
                uiNoteList.clear();
                break;

            default:
                break;
        }
    }

    // A copy was lost: its release may have been among them, so show nothing
    // rather than a note that no longer sounds.
    if (guiQueueOverflow.exchange (false, std::memory_order_acquire))
    {
        uiNoteList.clear();
        changed = true;
    }

    if (changed)
        raiseUpdateFlag (flagSoundingNotes);
}
