#pragma once

#include <atomic>

class QNGParameterList;
class QNFxModuleV1;
class QNInstrument;

/** The parameter rows of the effects rack: the effects switch (60), the
    compressor (61 to 72), the equaliser (73 to 130), the delay (131 to 194),
    the reverb (195 to 204), and the doubling width (8), whose line the rack
    holds.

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

private:
    float value (int row) const;
    bool flag (int row) const;
    void effectsSwitch (bool on);

    QNGParameterList& params;
    QNFxModuleV1& rack;
    QNInstrument& instrument;
    bool effectsOn = false;
    bool delayOn = false;
};
