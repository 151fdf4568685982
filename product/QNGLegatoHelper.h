#pragma once

#include "QNCtrlMsg.h"

class QNGLocalCtrlModule;

/** Legato phrases and slides of the guitar's control module: the shape
    of the phrase played with LS or HP held, the moves of that shape (one slide
    of single keys for long LS moves), and the position that follows a legato
    move.

    Threading: audio thread, as its module. */
class QNGLegatoHelper
{
public:
    explicit QNGLegatoHelper (QNGLocalCtrlModule& module) noexcept : ctrl (module) {}

    /** Forgets the frets and notes of the phrase. */
    void resetPhraseRange();
    /** A new phrase begins: its first notes set the shape. */
    void startPhrase();
    /** Moves the position for a legato move to a new absolute fret. */
    void legatoCheckPos (int newAbsoluteFret, const QNCtrlExt& previous);
    /** A key played while LS or HP is held; false when it is an ordinary note. */
    bool legatoPhraseNote (int key, int velocity, QNCtrlMsg& msg);

private:
    void moveShape (int d, int velocity);

private:
    QNGLocalCtrlModule& ctrl;
};
