/*
 * Sends one delayed note-off, slide key or note-on through the player, then ends by returning
 * true.
 */
#include "QNTabNoteModule.h"

#include "QNTabPlayer.h"

bool QNTabNoteModule::onHit()
{
    if (! noteOnMode)
    {
        player->sendNote (QNCtrlMsg::noteOff, note.string, note.fret, -1, -1);
        return true;
    }

    // A slide out downwards is the slide key of the control module.
    if (note.slideType == 2)
    {
        player->sendKey (QNTabPlayer::keySlide, true, player->humanise (note.velocity));
        return true;
    }

    // Group -1 means no case applies; string 3 sliding out upwards gives 73, a slide in from above
    // gives 49.
    int group = -1;
    if (note.slideType == 3)
        group = note.string + 70;
    else if (note.slideType == 5)
        group = note.string + 46;
    else if (note.grace)
        group = note.graceTransition == 1 ? note.string + 70 : note.string;

    player->sendNote (QNCtrlMsg::noteOn, note.string, note.fret, player->humanise (note.velocity), group);
    return true;
}
