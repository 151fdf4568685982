/*
 * Each hit restrikes the source note at the cycle's next velocity.
 */
#include "QNTabTremoloPickingModule.h"

#include "QNTabPlayer.h"

bool QNTabTremoloPickingModule::onHit()
{
    const int k = hitCount();
    // Keeps the index in 0..15: k = 0 gives 15.
    note.velocity = VELOCITIES[((k - 1) % 16 + 16) % 16];
    if (source != nullptr)
        player->simpleNoteOn (*source, note.velocity);
    hits += 1.0;
    return false;
}
