#pragma once

#include "QNGCtrlCore.h"

/** Notes given by string and fret, as the strummer, the riffer, the tab
    player and the fretboard send them to the guitar's control module: LS and
    HP turn them into legato moves and slides on a held string, NH into
    fretted harmonics; their note-offs end the held notes and arm the release
    noises. It keeps no state and reaches its module through Module.

    Threading: audio thread, as its module. */
class QNGGeneratorNotes
{
public:
    /** What generator notes ask of their control module besides the shared core. */
    class Module : public QNGCtrlCore
    {
    public:
        /** Recomputes the playing window from the position (it may have come from a state document). */
        virtual void recomputeWindow() = 0;
        /** The slide of a string (0..5), and stopping a clock that runs. */
        virtual QNSlideSmoother& stringSlide (int string) = 0;
        virtual void removeClockIfRunning (QNClock& clock) = 0;
        /** A note reached the instrument: it is not idle. */
        virtual void markPlaying() = 0;
        /** With the last note ended, SIO goes back to Sus and a finished LS or HP phrase to the saved articulation. */
        virtual void revertArticulationAfterRelease() = 0;
        /** Plays the release noise of the last ended note after ms milliseconds. */
        virtual void releaseNoiseLater (const QNCtrlMsg& noise, double ms) = 0;

    protected:
        ~Module() = default;
    };

    explicit QNGGeneratorNotes (Module& module) noexcept : ctrl (module) {}

    /** A note-on; msg becomes "nothing" when no note sounds at once. */
    void startNote (QNCtrlMsg& msg);
    /** A note-off or fast note-off; msg becomes "nothing". */
    void endNote (QNCtrlMsg& msg);

private:
    Module& ctrl;
};
