#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Photographs the tab viewer with a small song that carries every mark the
    view draws (rests, strokes, bends and tremolo bars with their amounts,
    slides, hammer-ons and pull-offs, grace and trill numbers, ghost and dead
    notes, ties, let ring, tremolo picking, accents, chord names and texts,
    palm mute, harmonics and vibrato runs, beams, tuplets, repeats, endings,
    markers and triplet feel), at its start and with the playing mark on a
    beat. add (family, name, picture) takes each one. Message thread. */
void shootTabViewer (const std::function<void (const juce::String&, const juce::String&, const juce::Image&)>& add);
