/*
 * Each hit flips between two frets and sends one note-on.
 */
#include "QNTabTrillModule.h"

#include "QNTabPlayer.h"

bool QNTabTrillModule::onHit()
{
    // Flipped before sending, so the first hit sounds the trill fret.
    upperSounding = ! upperSounding;
    const int velocity = player->humanise (note.velocity);
    const int hammer = note.string, pull = note.string + 24;

    // A rise in pitch takes hammer, a fall pull, whichever fret is higher.
    if (upperSounding)
        player->sendNote (QNCtrlMsg::noteOn, note.string, note.trillFret, velocity, upward ? hammer : pull);
    else
        player->sendNote (QNCtrlMsg::noteOn, note.string, note.fret, velocity, upward ? pull : hammer);

    hits += 1.0;
    return false;
}
