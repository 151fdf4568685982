#pragma once

#include "SettingsPage.h"
#include "FXClickTextButton.h"
#include "FXStateButton.h"
#include "QNADSRCurve.h"
#include "QNGParameterRowNames.h"
#include "QNRadioButton.h"
#include "QNRadioButtonManager.h"

#include <array>
#include <memory>

class QNPluginExtAPI;
class QNGParameterList;
class QNInstrument;

/** The "Sample" page of the settings window: how a note rotates through its
    recorded takes (separate, round robin or random; extra cycles), a button
    that starts every rotation again from the first take, and the global
    sample envelope as a curve.

    The cycle mode, extra cycles and envelope are parameters written through
    setParameterFromGUI inside a host gesture, without a calling control, so
    the controller's refresh shows the new value on every control bound to
    it, the clicked one included. The reset touches no parameter.
    Threading: message thread. */
class SamplePage : public SettingsPage,
                   public juce::Button::Listener
{
public:
    SamplePage (juce::Component* dragTarget, QNPluginExtAPI* api, QNGParameterList* list, QNInstrument* instrument);
    ~SamplePage() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    FXStateButton& getExtraCyclesToggle() { return *extraCycles; }
    juce::Button& getCycleResetButton() { return *cycleReset; }
    QNRadioButton& getCycleModeButton (int index) { return *cycleModes[(size_t) index]; }
    QNADSRCurve& getEnvelope() { return *envelope; }

private:
    /** Writes a row as one change, inside a host gesture. */
    void writeRow (QNGRow row, float value);

    QNInstrument* instrument = nullptr;

    std::unique_ptr<FXStateButton> extraCycles;
    std::unique_ptr<FXClickTextButton> cycleReset;
    std::unique_ptr<QNADSRCurve> envelope;
    QNRadioButtonManager cycleGroup;
    std::array<std::unique_ptr<QNRadioButton>, 3> cycleModes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplePage)
};
