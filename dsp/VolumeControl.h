#pragma once

#include "MultiBandDist.h"

/** The gain knob of a head or pedal: a pre-gain, a multiband distortion and
    a post-gain, all driven by this knob. The gain wraps and the band wraps
    are members of the model's subclass, which builds them on this knob and
    adds the children (pre-gain, distortion, post-gain) with addGainStages.

    Threading: as SingleValueControl. */
class VolumeControl : public SingleValueControl
{
public:
    explicit VolumeControl (float initialValue) noexcept : SingleValueControl (initialValue) {}

    /** Stores v; updates the pre-gain, every target, then the post-gain. NaN is ignored. */
    void setValue (float v) override;

    QNAmpGainWrap* preGain = nullptr;
    QNAmpGainWrap* postGain = nullptr;
    MultiBandDist multiBand;

protected:
    /** Stores the pre- and post-gain (either may be null) and adds the children in
        their order: pre-gain, the bands, post-gain. */
    void addGainStages (QNAmpGainWrap* pre, QNAmpGainWrap* post);
};
