/*
 * Moves measured levels into the meters. Each tick takes the stage's four slots once into
 * lastLevels, and the input meter, the output meter and the master column all read that copy, so
 * they do not compete for the same maximum. Meters and sources that are null are skipped.
 */
#include "QNAmpMeterTick.h"

namespace
{
/** Sets a meter's levels and repaints it only when what it draws of them,
    drawn (level), changes; true when it repainted. */
template <typename Meter, typename Drawn>
bool showWhenDrawnChanges (Meter& meter, float left, float right, Drawn drawn) noexcept
{
    // The comparison needs the old levels, so it comes before they are overwritten. Levels that
    // give the same bar size count as unchanged and are stored without a repaint.
    const bool changed = drawn (left) != drawn (meter.leftLevel) || drawn (right) != drawn (meter.rightLevel);
    meter.leftLevel = left;
    meter.rightLevel = right;
    if (changed)
        meter.repaint();
    return changed;
}
} // namespace

void QNAmpMeterTick::setStageMeters (FXMeterH* in, FXMeterH* out) noexcept
{
    input = in;
    output = out;
}

void QNAmpMeterTick::setColumnMeters (const std::array<FXMeter*, AmpMeterParts::numChannels + 1>& meters) noexcept
{
    columns = meters;
}

bool QNAmpMeterTick::show (FXMeterH& meter, float left, float right) noexcept
{
    return showWhenDrawnChanges (meter, left, right, [&meter] (float level) { return meter.barColumns (level); });
}

bool QNAmpMeterTick::show (FXMeter& meter, float left, float right) noexcept
{
    return showWhenDrawnChanges (meter, left, right, [&meter] (float level) { return meter.barLength (level); });
}

int QNAmpMeterTick::tick (bool withColumns) noexcept
{
    int repainted = 0;
    // Without a stage the levels keep their last values, at first -70.
    if (parts.stage != nullptr)
        for (int slot = 0; slot < 4; ++slot)
            lastLevels[(size_t) slot] = parts.stage->takeLoudestDb (slot);
    if (input != nullptr)
        repainted += show (*input, lastLevels[0], lastLevels[1]) ? 1 : 0;
    if (output != nullptr)
        repainted += show (*output, lastLevels[2], lastLevels[3]) ? 1 : 0;
    if (! withColumns)
        return repainted;
    for (int c = 0; c < AmpMeterParts::numChannels; ++c)
        if (auto* channel = parts.channels[c]; channel != nullptr && columns[(size_t) c] != nullptr)
            repainted += show (*columns[(size_t) c], channel->takeLoudestDb (AmpHistory::outputLeft),
                               channel->takeLoudestDb (AmpHistory::outputRight)) ? 1 : 0;
    // The master column has no channel behind it: it sits after the channels and shows the stage's
    // output, slots 2 and 3.
    if (auto* master = columns[AmpMeterParts::numChannels])
        repainted += show (*master, lastLevels[2], lastLevels[3]) ? 1 : 0;
    return repainted;
}

// This goes through show as well, so meters already at the floor are not repainted. lastLevels is
// left as it was.
void QNAmpMeterTick::showStopped() noexcept
{
    if (input != nullptr)
        show (*input, stoppedDb, stoppedDb);
    if (output != nullptr)
        show (*output, stoppedDb, stoppedDb);
    for (auto* column : columns)
        if (column != nullptr)
            show (*column, stoppedDb, stoppedDb);
}
