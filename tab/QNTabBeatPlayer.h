#pragma once

#include <array>
#include <cstddef>

class QNTabPlayer;
struct QNTabBeat;
struct QNTabNote;

/** Plays the beats of the tab player's track: the note-ons of a beat with
    their key switches, legato, harmonics and effect clocks (bends, vibrato,
    trills, tremolo picking), brush strokes through the strummer, and the
    note-offs of the beat that ends.

    Threading: audio thread, as the tab player's clock. */
class QNTabBeatPlayer
{
public:
    explicit QNTabBeatPlayer (QNTabPlayer& owner) noexcept : player (owner) {}

    /** Plays the player's next beat, after the last one. */
    void beatOn();
    /** Ends the notes of the player's last beat that the next beat does not hold on. */
    void beatOff();
    /** See QNTabPlayer::simpleNoteOn. */
    void simpleNoteOn (const QNTabNote& note, int tabVelocity);

private:
    void brushStroke (const QNTabBeat& beat);

    /** A free clock of a pool; null (and counted as dropped) when the pool or the module list is full. */
    template <typename Module, size_t N>
    Module* take (std::array<Module, N>& pool) noexcept;

    QNTabPlayer& player;
};
