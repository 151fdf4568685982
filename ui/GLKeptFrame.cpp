/*
 * Decides for each frame whether the picture is drawn whole or only under the controls. begin
 * compares the frame with the state kept from the last one and reads back the probe pixel that end
 * has set; end sets that pixel once the controls are known. Until the answer is Probe::kept, begin
 * returns the whole frame.
 */
#include "GLKeptFrame.h"

#include <algorithm>

using namespace juce::gl;

namespace
{
bool sameRectangles (const juce::RectangleList<int>& a, const juce::RectangleList<int>& b)
{
    // Compared in order: the same area split into other rectangles counts as a change, which costs
    // one whole frame.
    return std::equal (a.begin(), a.end(), b.begin(), b.end());
}
} // namespace

juce::RectangleList<int> GLKeptFrame::begin (juce::Point<int> frameSize, const std::vector<juce::uint64>& pictureKey,
                                             const juce::RectangleList<int>* controlsNow)
{
    const juce::Rectangle<int> whole (0, 0, frameSize.x, frameSize.y);
    // The count restarts at 0 with a whole frame, so at most 59 partial frames follow before the
    // 60th is whole.
    bool full = ! haveFrame || frameSize != size || pictureKey != key || ++framesSinceFull >= fullEvery;
    if (probe == Probe::set)
    {
        // The probe pixel (the bottom left one) as the last frame left it?
        juce::uint8 now[4] {};
        glPixelStorei (GL_PACK_ALIGNMENT, 1);
        glReadPixels (0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, now);
        probe = std::equal (now, now + 4, marker) ? Probe::kept : Probe::notKept;
        full = true; // the probe pixel back to the picture
    }
    if (controlsNow != nullptr)
    {
        full = full || ! haveControls || ! sameRectangles (*controlsNow, controls);
        controls = *controlsNow;
        haveControls = true;
    }
    full = full || ! haveControls || probe != Probe::kept;
    haveFrame = true;
    size = frameSize;
    key = pictureKey;
    if (full)
    {
        framesSinceFull = 0;
        return juce::RectangleList<int> (whole);
    }
    auto region = controls;
    region.clipTo (whole);
    return region;
}

bool GLKeptFrame::end()
{
    if (probe != Probe::none || size.x <= 0 || size.y <= 0 || ! haveControls)
        return false;
    // The bottom left pixel, one level bluer or less blue for one frame; JUCE
    // blends the controls over the frame after this, so not under one.
    if (controls.containsPoint ({ 0, size.y - 1 }))
    {
        probe = Probe::notKept;
        return false;
    }
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, marker);
    // Flips the lowest bit of blue, so 200 becomes 201 and 201 becomes 200: the value changes by
    // one and stays within 0 to 255.
    marker[2] ^= 1;
    GLfloat clearColour[4] {};
    glGetFloatv (GL_COLOR_CLEAR_VALUE, clearColour);
    const GLboolean scissor = glIsEnabled (GL_SCISSOR_TEST);
    glEnable (GL_SCISSOR_TEST);
    // glClear obeys the scissor box, so just the probe pixel is written.
    glScissor (0, 0, 1, 1);
    glClearColor (marker[0] / 255.0f, marker[1] / 255.0f, marker[2] / 255.0f, marker[3] / 255.0f);
    glClear (GL_COLOR_BUFFER_BIT);
    glClearColor (clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    if (scissor == GL_FALSE)
        glDisable (GL_SCISSOR_TEST);
    probe = Probe::set;
    return true;
}

void GLKeptFrame::reset()
{
    haveFrame = false;
    haveControls = false;
    controls.clear();
    key.clear();
    framesSinceFull = 0;
    probe = Probe::none;
}

void GLKeptFrame::forgetPicture() noexcept
{
    haveFrame = false;
    // An answer already found stays, as it concerns the frame buffer's behaviour and not its
    // content.
    if (probe == Probe::set)
        probe = Probe::none;
}
