#pragma once

#include "QNGCtrlCore.h"
#include "QNGCtrlIds.h"
#include "QNStateToggle.h"

#include <array>

/** Legato phrases and slides of the guitar's control module: the shape
    of the phrase played with LS or HP held, the moves of that shape (one slide
    of single keys for long LS moves), and the position that follows a legato
    move. It keeps the phrase and its range, and reaches the rest of its module
    through Module.

    Threading: audio thread, as its module. */
class QNGLegatoHelper
{
public:
    /** What legato phrases ask of their control module besides the shared core. */
    class Module : public QNGCtrlCore
    {
    public:
        /** The hand position follows legato moves. */
        virtual bool followsPosition() const = 0;
        /** The last fret of the playing window above the position. */
        virtual int windowTop() const = 0;

    protected:
        ~Module() = default;
    };

    explicit QNGLegatoHelper (Module& module) noexcept : ctrl (module) {}

    /** Forgets the frets and notes of the phrase. */
    void resetPhraseRange();
    /** A new phrase begins: its first notes set the shape. */
    void startPhrase();
    /** Forgets the notes of the phrase (every note ended, or the module's reset). */
    void clearPhrase() noexcept { phrase.clear(); }
    /** The first notes of the phrase are still setting its shape. */
    bool phraseStarting() const noexcept { return phraseStart; }
    /** Moves the position for a legato move to a new absolute fret. */
    void legatoCheckPos (int newAbsoluteFret, const QNCtrlExt& previous);
    /** A key played while LS or HP is held; false when it is an ordinary note. */
    bool legatoPhraseNote (int key, int velocity, QNCtrlMsg& msg);

private:
    void moveShape (int d, int velocity);

    Module& ctrl;
    QNGCtrlCore::Notes phrase;
    /** Lowest fret, highest fret, lowest note, highest note of the phrase. */
    std::array<int, 4> phraseRange { QNGCtrlIds::maxFret, -1, 127, -1 };
    /** True while the first notes set the shape; a clock ends it 45 ms after the first note. */
    bool phraseStart = false;
    QNStateToggle phraseStartClock { &phraseStart };
};
