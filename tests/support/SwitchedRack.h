#pragma once

#include "QNFxModuleV1.h"
#include "QNGDspSettings.h"
#include "QNGParameterRowNames.h"
#include "support/StoredParameterRows.h"

#include <initializer_list>

/** An effects rack switched by stored rows: the effects on and the given
    switch rows set before the rack is built, the rack made ready at 44.1 kHz.
    Tests change rows later through rows. */
struct SwitchedRack
{
    struct SwitchRows : StoredParameterRows
    {
        explicit SwitchRows (std::initializer_list<QNParamRow> on)
        {
            setParameter (QNGRow::fxBypassed, 1.0f);
            for (auto row : on)
                setParameter (row, 1.0f);
        }
    };

    explicit SwitchedRack (std::initializer_list<QNParamRow> on = {}) : rows (on) { rack.reInit (44100.0); }

    SwitchRows rows;
    QNGDspSettings settings { rows };
    QNFxModuleV1 rack { &settings };
};
