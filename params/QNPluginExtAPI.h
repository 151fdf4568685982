#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "QNParamRow.h"

class QNAutomationControl;

/** The services of the audio processor to the parameter table and the pages.

    Everything outside the processor holds a QNPluginExtAPI*, never the processor
    itself. The processor is the only implementation.

    Threading: setParameterFromGUI, saveStateToFile, loadStateFromFile, setInstDir and
    suspendAudioIO on the message thread (suspendAudioIO never from the audio callback);
    setParameterFromAudio and updateBpm on the audio thread; isHostNonRealtime anywhere.
*/
class QNPluginExtAPI
{
public:
    /** Destructor. */
    virtual ~QNPluginExtAPI();

    /** A control changed a value: sets the parameter (rows outside the table are
        ignored), then marks every other bound control of the row dirty. source is the
        control that made the change, or null. */
    virtual void setParameterFromGUI (QNParamRow row, float value, QNAutomationControl* source) = 0;

    /** The engine changed a value: sets the parameter and, while an editor is open,
        marks every bound control of the row dirty. */
    virtual void setParameterFromAudio (QNParamRow row, float value) = 0;

    /** The keyboard state of the on-screen keyboard. */
    virtual juce::MidiKeyboardState& getKeyboardState() = 0;

    /** Switches the sample database to the given folder; true when the switch started. */
    virtual bool setInstDir (const juce::String& path) = 0;

    /** Writes the plug-in state document to a file; false when it could not be written. */
    virtual bool saveStateToFile (const juce::String& path) = 0;

    /** Reads and applies a plug-in state document; false (and nothing changed) when the
        file holds no document. */
    virtual bool loadStateFromFile (const juce::String& path) = 0;

    /** Stops or resumes the work of the audio callback; returns after a callback in
        progress has finished. */
    virtual void suspendAudioIO (bool suspend) = 0;

    /** True while the host renders offline. */
    virtual bool isHostNonRealtime() = 0;

    /** Takes a new host tempo and time-signature denominator. */
    virtual void updateBpm (double bpm, int timeSigDenominator) = 0;
};
