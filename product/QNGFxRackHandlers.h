#pragma once

#include "QNGParameterRowNames.h"

#include <atomic>
#include <span>

class QNGParameterList;
class QNFxModuleV1;
class QNInstrument;
template <typename Owner>
struct QNGRowHandler;

/** The parameter rows of the effects rack: the effects switch ("FX-Bypassed",
    which switches the effects on when it is on), the compressor, the
    equaliser, the delay, the reverb, and the doubling width, whose line the
    rack holds: a table of named rows.

    Threading: light settings (levels, pans, feedback, flags, the equaliser's
    frequency, Q and gain) run on the audio thread, the table's hand-off. Rows
    whose change builds something run on the thread that changes them: the
    equaliser's type, order, activated and enabled rows (filters), the delay's
    grid and time rows (storage) and the reverb's response rows; the
    compressor's threshold, ratio and knee hand their work to the rack's
    worker. */
class QNGFxRackHandlers
{
public:
    QNGFxRackHandlers (QNGParameterList& params, QNFxModuleV1& rack, QNInstrument& instrument);

    /** Installs the row handlers on the table. */
    void registerHandlers();
    /** The row handlers registerHandlers() installs. */
    static std::span<const QNGRowHandler<QNGFxRackHandlers>> handlerTable();

private:
    float value (QNGRow row) const;
    bool flag (QNGRow row) const;
    void effectsSwitch (bool on);
    /** Builds an equaliser band from its rows, the changed one (of parameter
        type) last. */
    template <int type>
    static void buildBand (QNGFxRackHandlers& self, QNGRow row, int band);

    QNGParameterList& params;
    QNFxModuleV1& rack;
    QNInstrument& instrument;
    bool effectsOn = false;
    bool delayOn = false;
};
