#pragma once

/** What the amplifier stage and the effects rack read of the stored settings
    while they run: the rack's three switches, read at every block, and the
    amplifier model the stage marks as chosen when it is re-rated. The owner
    implements it over its own settings and hands it to both; a stage or rack
    handed none reads every switch off and model 0.

    Threading: the switches are read on the audio thread: they must neither
    lock nor allocate. ampModel is read while no audio runs. */
class QNDspSettings
{
public:
    virtual ~QNDspSettings() = default;

    /** The rack as a whole runs. */
    virtual bool effectsOn() const noexcept = 0;
    /** The rack's compressor runs. */
    virtual bool compressorOn() const noexcept = 0;
    /** The rack's delay lines run. */
    virtual bool delayOn() const noexcept = 0;
    /** The stored amplifier model, in the stage's switch order (0..5). */
    virtual int ampModel() const noexcept = 0;
};
