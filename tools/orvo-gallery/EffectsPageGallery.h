#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Receives one picture of the gallery: family, name, picture. */
using GalleryPictureSink = std::function<void (const juce::String&, const juce::String&, const juce::Image&)>;

/** Photographs the effects page's compressor and equaliser pages as a
    guitar playing through them would leave them: each whole page in software
    and in OpenGL (the frame's own drawing read back, then its controls over
    it), the curve panels, the band row with the type popup open, and the
    meters. Runs a processor of its own under a temporary root; needs a
    display. Message thread. */
void shootEffectsPages (const GalleryPictureSink& add);
