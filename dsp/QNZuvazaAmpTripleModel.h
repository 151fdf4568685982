#pragma once

#include "QNLateBuiltAmp.h"
#include "QNZuvazaAmpTriple.h"

#include <array>
#include <atomic>
#include <memory>

/** The stage's "Metal Treble": the head (QNZuvazaAmpTriple, with its eight
    sub-paths' filters, bands and oversamplers) built up front or only once the
    model is wanted, as the "Mesa Double" builds its channels (same Build).

    Until the head is built the model keeps a mirror of every value set
    (setParam's indices) and of the rate changes, so that a head built later
    ends exactly where a head built up front would be: a head is built at
    44100 Hz, takes the values set before the last change of rate, is told
    that change, then takes the values set after it. Nothing that a head does
    before it first plays depends on more of its history than that (the
    ramps jump to their targets and the filters take their designs at a change
    of rate; values set twice end as the later one).

    A model built when selected builds its head at the rate when the stage's
    stored model is it; while playing, a block that finds no head renders
    silence and asks the model's builder thread for one, and the first block
    after it is in plays it, with the values set while it was built. Rendering
    offline waits for it with waitForBuild().

    Threading: built, setSampleRate() and setSelected() on the preparing
    thread (allocates, never while processing); process() and reset() on the
    audio thread; setParam() from one control thread at a time (the stage's
    handlers run it on the audio thread), as the head's. The builder thread
    builds the head alone and hands it over through an atomic flag; the audio
    thread never waits for it. */
class QNZuvazaAmpTripleModel : public QNLateBuiltAmp
{
public:
    using ParamIndex = QNZuvazaAmpTriple::ParamIndex;
    static constexpr int numParams = QNZuvazaAmpTriple::numParams;

    explicit QNZuvazaAmpTripleModel (Build when = Build::now);
    ~QNZuvazaAmpTripleModel() override;

    /** Tells a built head the rate; before that, notes a change of rate and
        builds the head when its build says so (or starts the builder). */
    void setSampleRate (float rate) override;
    /** Resets a built head (one not built yet has nothing to reset). */
    void reset() override;

    /** As the head's setParam(); reaches the head once there is one. */
    void setParam (ParamIndex index, float value);
    /** The channel selected last (0 to 2). */
    int getChannel() const noexcept;
    /** The stored mode of channel c (0 to 2); -1 for another c. */
    int getChannelMode (int c) const noexcept;

    /** Marks the model as the stage's selected amplifier, or not (preparing thread). */
    void setSelected (bool isSelected) noexcept { selected = isSelected; }

    /** The head, for tests and tools; only once built. */
    QNZuvazaAmpTriple& head() noexcept { return *builtHead; }

protected:
    /** The head. */
    AmpProcessor* builtPart() noexcept override { return builtHead.get(); }
    /** The values set while the builder ran reach the head. */
    void catchUp() noexcept override;

private:
    /** Values by index, and which indices were set: a float each (NaN: not set). */
    using Values = std::array<std::atomic<float>, numParams>;

    void build();
    std::unique_ptr<QNZuvazaAmpTriple> makeHead();

    std::unique_ptr<QNZuvazaAmpTriple> builtHead;
    const Build buildWhen;
    bool selected = false;

    /** The values set before the last change of rate (frozen while a head is built). */
    Values beforeRate;
    /** The values set since (all values, once no change of rate was seen). */
    Values sinceRate;
    /** What the builder gave the head of sinceRate; the rest reaches it when it is taken. */
    std::array<float, numParams> builtWith {};
    /** The rate a head built up front would run at, and the one it ran at before its last change. */
    float headRate = 44100.0f, rateBefore = 44100.0f;
    bool rateChanged = false;
};
