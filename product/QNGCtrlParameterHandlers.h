#pragma once

class QNGLocalCtrlModule;
class QNGParameterList;

/** Registers the handlers of the parameter rows that drive the control
    module: the capo (15), the strum-mode toggle (18), the string tuners
    (300..305) and the capo logic (320).
    Threading: registerHandlers on the message thread while the processor is
    built; the handlers themselves run where the table's dispatch runs engine
    work (the audio thread). */
class QNGCtrlParameterHandlers
{
public:
    /** Installs the handlers on the table; the module must outlive the table's use of them. */
    static void registerHandlers (QNGParameterList& params, QNGLocalCtrlModule& module);
};
