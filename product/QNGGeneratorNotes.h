#pragma once

#include "QNCtrlMsg.h"

class QNGLocalCtrlModule;

/** Notes given by string and fret, as the strummer, the riffer, the tab
    player and the fretboard send them to the guitar's control module: LS and
    HP turn them into legato moves and slides on a held string, NH into
    fretted harmonics; their note-offs end the held notes and arm the release
    noises.

    Threading: audio thread, as its module. */
class QNGGeneratorNotes
{
public:
    explicit QNGGeneratorNotes (QNGLocalCtrlModule& module) noexcept : ctrl (module) {}

    /** A note-on; msg becomes "nothing" when no note sounds at once. */
    void startNote (QNCtrlMsg& msg);
    /** A note-off or fast note-off; msg becomes "nothing". */
    void endNote (QNCtrlMsg& msg);

private:
    QNGLocalCtrlModule& ctrl;
};
