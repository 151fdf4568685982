#pragma once

class QNGLocalCtrlModule;
class QNGParameterList;

/** Registers the handlers of the parameter rows that drive the control
    module: the capo, the strum-mode toggle, the string tuners, the capo logic
    and the chord slots' root, type and position rows (which rebuild their
    chord of the table's chord bank).
    Threading: registerHandlers on the message thread while the processor is
    built; the handlers themselves run where the table's dispatch runs engine
    work (the audio thread). */
class QNGCtrlParameterHandlers
{
public:
    /** Installs the handlers on the table; the module must outlive the table's use of them. */
    static void registerHandlers (QNGParameterList& params, QNGLocalCtrlModule& module);
};
