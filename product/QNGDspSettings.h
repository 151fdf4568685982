#pragma once

#include "QNDspSettings.h"

class QNParameterList;

/** The amplifier stage's and the effects rack's settings read from the
    parameter table: the rack runs while "FX-Bypassed" is on (the row is the
    effects switch), the compressor and the delay follow their toggles, and
    the stage's model is "AMP-Type-Index".

    Threading: as QNDspSettings; the table's stored values are read without a
    lock. */
class QNGDspSettings final : public QNDspSettings
{
public:
    /** Reads rows (which must outlive this). */
    explicit QNGDspSettings (QNParameterList& rows) noexcept : rows (rows) {}

    bool effectsOn() const noexcept override;
    bool compressorOn() const noexcept override;
    bool delayOn() const noexcept override;
    int ampModel() const noexcept override;

private:
    QNParameterList& rows;
};
