#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "QNParamRow.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class QNParam;
class QNAutomationControl;
class MultiParamControl;
class QNPluginExtAPI;
class QNInstrument;
class QNModControl;
class QNBendControl;

/** The abstract parameter table: the parameters by index, the host tempo and transport
    values, the MIDI controller map with its learn slot, the list-wide registry of
    range-bound controls and the modulation-wheel and bend controls.

    The product's table derives from it, builds its parameters as members, fills params
    (params.assign (count, nullptr), then QNParam::assignParam with params.data()), sets
    each parameter's owner, changeFunction and automatable flag, and implements the
    table operations below. makeHostParameter() creates the matching host adapter for a
    parameter in initParams().

    Threading:
    - The table operations follow the product table's rules (setParameter on any thread
      that changes a value).
    - controllerMap and learnIndex are atomics: the assignment window and state loading
      write them on the message thread, the control module reads and writes them on the
      audio thread.
    - prepared, loadingState, bpm, timeSigDenominator, hostPlaying and ppqPosition are
      atomics, read by the dispatch and the pages on other threads.
    - sampleRate, secondsPerFrame, beatsPerFrame, beatsPerSecond and beatsPerMillisecond
      are plain doubles owned by the audio thread: written by the audio callback (through
      setTempo) and by prepareToPlay (through setEngineSampleRate) while no callback runs;
      the beat clocks keep a pointer to beatsPerFrame and read it every frame.
    - The registries of bound controls have their own rules (ParamControls, MultiParamControl).
*/
class QNParameterList
{
public:
    /** Number of rows of the MIDI controller map. */
    static constexpr int numControllerRows = 132;
    /** Controller map row of the note-on velocity. */
    static constexpr int rowNoteOnVelocity = 0;
    /** Controller map row of the note-off velocity. */
    static constexpr int rowNoteOffVelocity = 1;
    /** Controller map row of the channel pressure. */
    static constexpr int rowChannelPressure = 2;
    /** Controller map row of the pitch bend. */
    static constexpr int rowPitchBend = 3;
    /** Controller map row of MIDI controller n (0 to 127) is rowFirstController + n. */
    static constexpr int rowFirstController = 4;

    /** Creates an empty table: no parameters, every controller row unassigned, no learn
        slot, an empty list-wide registry. api and instrument are kept, not owned. */
    QNParameterList (QNPluginExtAPI* api, QNInstrument* instrument);

    /** Frees the params array (not the parameters, which the product table owns as its
        members) and the list-wide registry. */
    virtual ~QNParameterList();

    //==============================================================================
    /** Applies a value to a parameter through the dispatch. */
    virtual void setParameter (QNParamRow row, float value) = 0;
    /** The current value of a parameter (integers as float, toggles 1.0 or 0.0). */
    virtual float getParameter (QNParamRow row) = 0;
    /** Sets every parameter to its default and creates the host parameters on processor. */
    virtual void initParams (juce::AudioProcessor& processor) = 0;
    /** Applies the parameters whose effect depends on the engine rate. */
    virtual void initParamsThatNeedSR() = 0;
    /** A control starts dragging a parameter that the host sees. */
    virtual void beginParameterChangeGesture (QNParamRow row) = 0;
    /** A control stops dragging a parameter that the host sees. */
    virtual void endParameterChangeGesture (QNParamRow row) = 0;

    //==============================================================================
    /** The parameter of a row, or null when the row is outside params or unassigned. */
    QNParam* getParam (QNParamRow row) const noexcept;

    /** Creates the host adapter matching the parameter's kind (id the decimal index,
        version hint 1, name the short name), stores it in the parameter's hostParameter
        and typed host pointer and returns it for juce::AudioProcessor::addParameter.
        Message thread, from initParams. */
    static std::unique_ptr<juce::RangedAudioParameter> makeHostParameter (QNParam& param);

    /** Marks dirty every control bound to the row except source, then every range-bound
        control whose range holds the row except source. Safe on any thread; never
        blocks for longer than the registries' short walks. */
    void triggerControlUpdates (QNParamRow row, const QNAutomationControl* source);

    /** Clears every controller map row (all -1). */
    void resetControllerMap() noexcept;

    /** Sets the engine rate and the values derived from it (secondsPerFrame,
        beatsPerFrame). Called by prepareToPlay while no callback runs. */
    void setEngineSampleRate (double newSampleRate) noexcept;

    /** Stores a new tempo and time-signature denominator with the derived beat rates;
        false (and nothing changed) when both equal the stored ones. Audio thread. */
    bool setTempo (double newBpm, int newTimeSigDenominator) noexcept;

    //==============================================================================
    /** 1 once the processor has prepared to play; the dispatch drives no engine object
        before. */
    std::atomic<int> prepared { 0 };
    /** True while a plug-in state or an amplifier preset is being applied. */
    std::atomic<bool> loadingState { false };
    /** Host tempo. */
    std::atomic<double> bpm { 120.0 };
    /** Host time-signature denominator. */
    std::atomic<int> timeSigDenominator { 4 };
    /** Engine rate. */
    double sampleRate = 44100.0;
    /** 1 / sampleRate. */
    double secondsPerFrame = 1.0 / 44100.0;
    /** bpm / 60 * secondsPerFrame: what every beat clock advances per frame. */
    double beatsPerFrame = 2.0 / 44100.0;
    /** bpm / 60. */
    double beatsPerSecond = 2.0;
    /** bpm / 60 / 1000. */
    double beatsPerMillisecond = 0.002;
    /** The host transport plays or records. */
    std::atomic<bool> hostPlaying { false };
    /** Host beat position at the start of the current block while playing; 0 after stop. */
    std::atomic<double> ppqPosition { 0.0 };
    /** The list-wide registry of range-bound controls; owned. */
    std::unique_ptr<MultiParamControl> multiParamControl;
    /** The parameter of each index; the product table sizes it and fills it through
        assignParam. The parameters are not owned. */
    std::vector<QNParam*> params;
    /** MIDI controller assignment: row -> parameter index, -1 when unassigned. Rows:
        note-on velocity, note-off velocity, channel pressure, pitch bend, then
        controllers 0 to 127. */
    std::array<std::atomic<int>, numControllerRows> controllerMap;
    /** Parameter index waiting for MIDI learn, -1 when none. */
    std::atomic<int> learnIndex { -1 };
    /** Default author text: every preset manager takes a copy when the product table
        builds it; empty when the table is built. */
    juce::String presetAuthor;
    /** The modulation-wheel control. The engine owns its construction later: the product
        table builds it (and must then also delete it); null until then. */
    QNModControl* modControl = nullptr;
    /** The bend control. The engine owns its construction later: the product table builds
        it (and must then also delete it); null until then. */
    QNBendControl* bendControl = nullptr;
    /** The processor's services; not owned. */
    QNPluginExtAPI* api = nullptr;
    /** The engine; not owned. */
    QNInstrument* instrument = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE (QNParameterList)
};
