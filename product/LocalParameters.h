#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "QNParam.h"
#include "QNParameterList.h"

#include <memory>
#include <vector>

class QNPluginExtAPI;
class QNInstrument;
class QGLocalPluginController;

/** One row of the instrument's parameter table. */
struct QNGParameterRow
{
    int index;
    const char* name;
    int kind;           // QNParam::Kind
    float min, max, defaultValue;
    bool host;          // offered to the host
    const char* tooltip;
};

/** The instrument's parameter table: every parameter by index, its host
    parameters, its dispatch and the plug-in state document.

    The table holds the rows built so far; indices without a row read as 0 and
    ignore changes.

    Threading: built and destroyed on the message thread. setParameter and
    doSetParameter run on whichever thread changes a value; saveState and
    loadState on the message thread. */
class QNGParameterList : public QNParameterList
{
public:
    /** Number of parameter indices of the instrument. */
    static constexpr int numParameters = 468;
    /** Indices below this may be offered to the host. */
    static constexpr int numHostRange = 326;

    QNGParameterList (QNPluginExtAPI* api, QNInstrument* instrument, QGLocalPluginController* controller);
    ~QNGParameterList() override;

    void setParameter (int index, float value) override;
    float getParameter (int index) override;
    void initParams (juce::AudioProcessor& processor) override;
    void initParamsThatNeedSR() override {}
    void beginParameterChangeGesture (int index) override;
    void endParameterChangeGesture (int index) override;

    /** Stores a value (clamped to the row's range), reports it to the host
        parameter unless the change came from there, and applies it. Indices
        without a row are ignored. */
    void doSetParameter (int index, float value);

    /** The index of a short name (compared without case), or -1. */
    int getIndexOfName (const juce::String& shortName) const;

    /** A new plug-in state document (root "QNE_STATE"); the caller owns it. */
    std::unique_ptr<juce::XmlElement> saveState();
    /** Applies a plug-in state document. Unknown elements and names are ignored;
        values are clamped to their rows' ranges. */
    void loadState (const juce::XmlElement& state);

    /** The text of a parameter value as stored in state documents. */
    juce::String convertParameterToString (int index, float value) const;

    /** The short name of the current global preset, written as the document's Name. */
    juce::String currentPresetName;

    QGLocalPluginController* controller = nullptr;

private:
    float clampToRow (const QNParam& p, float value) const noexcept;

    std::vector<std::unique_ptr<QNParam>> rows;
    juce::HashMap<juce::String, int> nameIndex;

    JUCE_DECLARE_NON_COPYABLE (QNGParameterList)
};
