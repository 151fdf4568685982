#include "QNGDspSettings.h"

#include "QNGParameterRowNames.h"
#include "QNParameterList.h"

bool QNGDspSettings::effectsOn() const noexcept
{
    // The row keeps its host name, but 1 is the rack on (the button's "Click To Bypass" state).
    return rows.getParameter (QNGRow::fxBypassed) > 0.5f;
}

bool QNGDspSettings::compressorOn() const noexcept
{
    return rows.getParameter (QNGRow::fxCompToggle) > 0.5f;
}

bool QNGDspSettings::delayOn() const noexcept
{
    return rows.getParameter (QNGRow::fxDelayToggle) > 0.5f;
}

int QNGDspSettings::ampModel() const noexcept
{
    return (int) rows.getParameter (QNGRow::ampTypeIndex);
}
