#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "QNParamRow.h"

#include <atomic>
#include <functional>
#include <memory>

class QNParameterList;
class ParamControls;
class QNAutomationControl;

/** One adjustable value of the instrument, addressed by its fixed index.

    A parameter is one of four kinds (QNParamFloat, QNParamFloatLog, QNParamInt,
    QNParamBool). The product's table builds every parameter, gives it its name,
    range and default with assignParam(), binds its changeFunction to the
    table's dispatch, and creates its host parameter in initParams().

    Threading: the descriptive fields (name, range, index, owner, kind, the
    registry pointer and the host parameter pointer) are written once while the
    table is built, on the message thread, and only read afterwards. The flags
    busy and gesture and each kind's value are atomics: they are
    written by whichever thread changes the parameter (message thread for
    controls and presets, audio thread for MIDI and generators, host threads for
    automation) and read everywhere.
*/
class QNParam
{
public:
    /** Kind codes stored in kind. */
    enum Kind
    {
        kindFloat    = 0,
        kindFloatLog = 1,
        kindInt      = 2,
        kindBool     = 3
    };

    /** Creates an unassigned parameter of the given kind. */
    explicit QNParam (int kindCode);

    /** Destroys the change function and the registry of bound controls. The host
        parameter is owned by the JUCE processor and is neither deleted nor touched. */
    virtual ~QNParam();

    /** Gives the parameter its identity: stores name, row, range, default, tooltip
        and reset flag, puts the parameter into table[row] (replacing what was
        there), clears busy and gives it a new, empty registry of
        bound controls (a previous registry is deleted together with its
        registrations). Does not touch owner, automatable, kind or changeFunction.
        Message thread, while the table is built. */
    void assignParam (const juce::String& name, QNParamRow row, float min, float max, float defaultValue,
                      const juce::String& tooltip, QNParam** table, bool resetAllowed);

    /** Maps a normalised 0..1 value into the parameter's own units. With a host
        parameter, its own conversion is used (range, step, logarithmic mapping,
        integer snapping, toggles 0/1); without one each kind maps linearly. The
        argument is not clamped on the linear path. Any thread. */
    virtual float convertFromNormValue (float v) const = 0;

    /** The current value as a float (integers as float, toggles 1.0 or 0.0). Any thread. */
    virtual float getValueAsFloat() const = 0;

    /** Stores a new current value given as a float: integers are rounded to the
        nearest (halves away from zero), toggles are on when the value is above 0.5
        (so both 1/0 and +1/-1 work). Only stores; reports nothing. Any thread. */
    virtual void storeValue (float newValue) = 0;

    /** Reports a value the plug-in itself changed to the host parameter, so that the
        host records it: nothing when the parameter has no host parameter, when the
        change came from the host (isInHostCallback), or when the host parameter already
        holds the value. busy is set for the duration of the report so that the
        adapter ignores the echo. Call it from the dispatch on the changing thread. */
    void reportValueToHost (float newValue);

    /** Opens a user-interface gesture: sets gesture when it was clear and tells the
        host parameter's listeners. Nothing for a parameter without host parameter. */
    void beginGesture();

    /** Closes a gesture opened by beginGesture(): clears gesture when it was set and
        tells the host parameter's listeners. */
    void endGesture();

    /** Whether a change the host made should be taken: not while the table reports a
        value to the host (busy, the echo) nor while a user-interface gesture is open.
        The host parameter adapters ask this first. Any thread. */
    bool acceptsHostChange() const noexcept { return ! busy.load() && ! gesture.load(); }

    /** Takes a change the host made: runs changeFunction marked as the host's own
        change on this thread (isInHostCallback), so that the dispatch does not report
        the value back, then marks the bound controls dirty. Runs on the host's thread. */
    void applyHostChange (float newValue);

    /** True while the calling thread applies a change the host made to this row. The
        mark is per thread: the host may change one row from its audio thread and its
        message thread at once, and neither may clear the other's mark. */
    bool isInHostCallback() const noexcept;

    /** Marks dirty every control bound to this parameter except source, then every
        range-bound control of the owner whose range holds the index except source.
        Any thread. */
    void markBoundControlsDirty (const QNAutomationControl* source);

    //==============================================================================
    /** Short name, unique in the table; also the host parameter's name and the key in
        state and preset files. */
    juce::String name;
    /** Lowest value; toggles use -1. */
    float min = 0.0f;
    /** Highest value; toggles use -1. */
    float max = 0.0f;
    /** Value applied by initParams and by resets. */
    float defaultValue = 0.0f;
    /** Long name shown as tooltip, optionally followed by "\n*" and a help text. */
    juce::String tooltip;
    /** True while the dispatch reports a new value to the host parameter; the adapter
        ignores host callbacks meanwhile. */
    std::atomic<bool> busy { false };
    /** The table; not owned. */
    QNParameterList* owner = nullptr;
    /** Fixed row in the table. */
    QNParamRow row;
    /** The parameter gets a host parameter (and may be given a MIDI controller). */
    bool automatable = false;
    /** The parameter takes part in resets to default. */
    bool resetAllowed = false;
    /** A user-interface gesture (a drag) is open on the parameter. */
    std::atomic<bool> gesture { false };
    /** The host parameter; null until the table creates it and for parameters the host
        does not see. Owned by the JUCE processor. */
    juce::RangedAudioParameter* hostParameter = nullptr;
    /** Registry of the controls bound to this parameter; created by assignParam. */
    std::unique_ptr<ParamControls> controls;
    /** What a change from the host calls with (row, value); the table binds it to its
        dispatch. */
    std::function<void (QNParamRow, float)> changeFunction;
    /** One of the Kind codes. */
    int kind = kindFloat;

protected:
    /** Linear mapping min + (max - min) * v, used by the kinds without host parameter. */
    float linearFromNorm (float v) const noexcept   { return min + (max - min) * v; }

private:
    JUCE_DECLARE_NON_COPYABLE (QNParam)
};
