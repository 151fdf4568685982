#pragma once

#include "QNGParameterRowNames.h"

/** The guitar's rows as its control module's collaborators read and write
    them, each collaborator through its own module interface.

    Threading: audio thread, as the module. */
class QNGRowAccess
{
public:
    /** A row's value (its start value without a table). */
    virtual float rowValue (QNGRow row) const = 0;
    virtual void setRowValue (QNGRow row, float value) = 0;

protected:
    ~QNGRowAccess() = default;
};
