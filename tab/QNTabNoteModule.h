#pragma once

#include "QNTabModule.h"

/** A note-on or note-off that comes a little after its beat: slides out,
    the main note after a slide in from above or a grace note, and the early
    end of a staccato note. Fires once.
    Threading: audio thread only. */
class QNTabNoteModule : public QNTabModule
{
public:
    bool onHit() override;

    /** Note-on (true) or note-off (false). */
    bool noteOnMode = true;
};
