#pragma once

#include "QNAutomationControl.h"
#include "QNParam.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

/** The modifier gestures every bound control answers by itself, and the value
    conversions they share.

    The assign gesture (Alt or the right button) opens the MIDI controller window
    when the parameter is automatable; the reset gesture (Ctrl) sets the default
    when the parameter allows resets. Unbound controls answer neither.
    Threading: message thread. */
struct QNControlGestures
{
    static bool isAssign (const juce::ModifierKeys& m) noexcept
    {
        return m.isAltDown() || m.isRightButtonDown();
    }

    static bool isReset (const juce::ModifierKeys& m) noexcept
    {
        return m.isCtrlDown();
    }

    static bool canAssign (const QNAutomationControl& c, const juce::ModifierKeys& m) noexcept
    {
        return c.boundParam != nullptr && c.boundParam->automatable && isAssign (m);
    }

    static bool canReset (const QNAutomationControl& c, const juce::ModifierKeys& m) noexcept
    {
        return c.boundParam != nullptr && c.boundParam->resetAllowed && isReset (m);
    }

    /** The listener as a change listener, when it is one. */
    template <typename Listener>
    static juce::ChangeListener* changeListenerOf (Listener* listener) noexcept
    {
        return dynamic_cast<juce::ChangeListener*> (listener);
    }

    /** A value as an index: truncated toward zero; NaN reads 0 and the result is
        kept inside the int range. */
    static int truncate (double v) noexcept
    {
        if (std::isnan (v))
            return 0;
        return (int) juce::jlimit (-2147483647.0, 2147483647.0, v);
    }

    /** Decimals shown for a step: 3 below 0.01, 2 below 0.1, 1 below 1, else 0. */
    static int decimalsForStep (double step) noexcept
    {
        return step < 0.01 ? 3 : (step < 0.1 ? 2 : (step < 1.0 ? 1 : 0));
    }
};
