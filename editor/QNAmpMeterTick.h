#pragma once

#include "AmpMeterParts.h"
#include "FXMeterH.h"

#include <array>

/** One tick of the amplifier page's meters: the loudest level of each shown
    slot since the last tick goes into its meter, and a meter is repainted only
    when its drawn bars change. The stage's input and output feed the page's
    two meters; while the cabinet view shows, the four channels' outputs and
    the stage's output feed the view's five column meters.

    Threading: message thread. A tick reads atomics only: it takes no lock and
    allocates nothing. */
class QNAmpMeterTick
{
public:
    /** Level shown while the meters are stopped. */
    static constexpr float stoppedDb = -80.0f;

    explicit QNAmpMeterTick (AmpMeterParts parts) noexcept : parts (parts) {}

    /** The page's input and output meters (not owned). */
    void setStageMeters (FXMeterH* input, FXMeterH* output) noexcept;
    /** The cabinet view's column meters, master last (not owned). */
    void setColumnMeters (const std::array<FXMeter*, AmpMeterParts::numChannels + 1>& meters) noexcept;

    /** Takes and shows the levels; the columns only with columns set. Returns
        how many meters were repainted. */
    int tick (bool columns) noexcept;

    /** Shows the stopped level on every meter and repaints those that change. */
    void showStopped() noexcept;

    /** The levels of the last tick: stage input left, right, output left, right. */
    std::array<float, 4> lastLevels { -70.0f, -70.0f, -70.0f, -70.0f };

private:
    /** Sets a meter's levels; true (and repainted) when its drawn bars changed. */
    static bool show (FXMeterH& meter, float left, float right) noexcept;
    static bool show (FXMeter& meter, float left, float right) noexcept;

    AmpMeterParts parts;
    FXMeterH* input = nullptr;
    FXMeterH* output = nullptr;
    std::array<FXMeter*, AmpMeterParts::numChannels + 1> columns {};
};
