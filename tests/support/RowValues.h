#pragma once

#include "LocalParameters.h"
#include "QNParam.h"

namespace rowvalues
{
/** A value of a row other than its current one, inside its range. */
inline float otherValue (QNGParameterList& list, QNGRow index)
{
    auto* p = list.getParam (index);
    const float now = list.getParameter (index);
    if (p->kind == QNParam::kindBool)
        return now > 0.5f ? 0.0f : 1.0f;
    if (p->kind == QNParam::kindInt)
        return now + 1.0f <= p->max ? now + 1.0f : p->min;
    const float v = p->min + (p->max - p->min) * 0.3718f;
    return v == now ? p->min : v;
}
} // namespace rowvalues
