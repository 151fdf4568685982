#pragma once

#include <span>

class QNGLocalCtrlModule;
class QNGParameterList;
template <typename Owner>
struct QNGRowHandler;

/** Registers the handlers of the parameter rows that drive the control
    module: the capo, the strum-mode toggle, the string tuners, the capo logic
    and the chord slots' root, type and position rows (which rebuild their
    chord of the table's chord bank): a table of named rows whose owner is
    the module; the work reads the rows from the module's own table.
    Threading: registerHandlers on the message thread while the processor is
    built; the handlers themselves run where the table's dispatch runs engine
    work (the audio thread), the chord rows on the message thread. */
class QNGCtrlParameterHandlers
{
public:
    /** Installs the handlers on the table, which must be the module's own; the
        module must outlive the table's use of them. */
    static void registerHandlers (QNGParameterList& params, QNGLocalCtrlModule& module);

    /** The handlers registerHandlers() installs. */
    static std::span<const QNGRowHandler<QNGLocalCtrlModule>> handlerTable();
};
