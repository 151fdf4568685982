#pragma once

#include "QNAmpModule.h"
#include "QNBackgroundBuild.h"

#include <algorithm>

/** An amplifier model whose heavy part (a head, or the channels behind their
    switch) is built up front, or by a builder thread only once the model is
    wanted (QNBackgroundBuild), and is then the model's one child.

    A part built on the preparing thread joins the children at once. One from
    the builder thread joins them on the audio thread, when a block first
    finds it built: the model first brings it the settings that arrived while
    it was built (catchUp). Until then every block is silence and asks the
    builder thread for the part.

    Threading: buildHere() on the preparing thread while nothing plays;
    processChannels() and takeBuilt() on the audio thread (or the preparing
    thread while nothing plays); isBuilt() and requestBuild() from any thread
    (lock-free); waitForBuild() as QNBackgroundBuild's. */
class QNLateBuiltAmp : public AmpProcessor
{
public:
    /** When the part is built: at once (at 44100 Hz), or by the first
        setSampleRate() (an owner that always sets the rate before it plays,
        so that the part is not built twice). */
    enum class Build
    {
        now,
        atFirstRate,
        /** At the rate when selected, else when a block first plays the model. */
        whenSelected
    };

    /** True once the part is built. */
    bool isBuilt() const noexcept { return partBuild.isBuilt(); }
    /** Asks the builder thread for the part (lock-free; once). */
    void requestBuild() noexcept { partBuild.request(); }
    /** Asks for the part and waits at most timeoutMs until it is built; true
        when it is. False at once when no builder runs (no rate yet). Not the
        audio thread of a real-time host. */
    bool waitForBuild (int timeoutMs) { return partBuild.waitForBuild (timeoutMs); }

protected:
    /** The part once it is taken (playBuilt), silence until then. */
    void processChannels (int numSamples, float* const* channels, int numChannels) override
    {
        if (! takeBuilt())
        {
            for (int c = 0; c < numChannels; ++c)
                std::fill (channels[c], channels[c] + std::max (numSamples, 0), 0.0f);
            return;
        }
        playBuilt (numSamples, channels, numChannels);
    }

    /** A block of the part taken (the children by default). */
    virtual void playBuilt (int numSamples, float* const* channels, int numChannels)
    {
        processChildren (numSamples, channels, numChannels);
    }

    /** Audio thread: plays a part the builder has finished; false while there is none. */
    bool takeBuilt() noexcept
    {
        if (playing)
            return true;
        if (! isBuilt())
        {
            requestBuild();
            return false;
        }
        catchUp();
        addSubProcessor (builtPart()); // within the capacity reserved at construction
        playing = true;
        return true;
    }

    /** Builds the part here (make), makes it the one child and publishes it as built. */
    template <typename Make>
    void buildHere (Make&& make)
    {
        children.clear();
        playing = false;
        make();
        addSubProcessor (builtPart());
        playing = true;
        partBuild.markBuilt();
    }

    /** The built part: the child it becomes. */
    virtual AmpProcessor* builtPart() noexcept = 0;
    /** Audio thread, before a part from the builder first plays: the settings
        that arrived while it was built reach it. */
    virtual void catchUp() noexcept = 0;

    /** The part is among the children (audio thread, or the preparing thread while none plays). */
    bool playing = false;
    /** Built once the part is complete; read before it is used. An owner
        stops it before the parts its build function touches go. */
    QNBackgroundBuild partBuild;
};
