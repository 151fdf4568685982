#pragma once

#include "AboutPage.h"
#include "DisplayPage.h"
#include "FXClickButton.h"
#include "MidiPage.h"
#include "QNStateButton.h"
#include "RifferPage.h"
#include "SamplePage.h"
#include "SystemPage.h"
#include "WhiteComponent.h"

#include <array>
#include <memory>

class QNPluginExtAPI;
class QNGParameterList;
class QNInstrument;
class QNPluginController;

/** The plug-in's settings window: a borderless white card on the desktop
    with six page tabs (System, MIDI, Sample, Riffer, Display, About), a
    title and a close button. Dragging anywhere on it moves it.

    Closing only hides the window and sends a change message; the editor
    that listens removes it from the desktop and deletes it. A new window
    always starts on the System page; switching tabs only changes which page
    is visible.
    Threading: message thread. */
class QNSettingsPanelV1 : public WhiteComponent,
                          public juce::Button::Listener,
                          public juce::ChangeBroadcaster
{
public:
    enum PageIndex
    {
        systemPage,
        midiPage,
        samplePage,
        rifferPage,
        displayPage,
        aboutPage,
        numPages
    };

    static constexpr int windowWidth = 620;
    static constexpr int windowHeight = 605;

    QNSettingsPanelV1 (QNPluginExtAPI* api, QNGParameterList* list, QNInstrument* instrument, QNPluginController* controller);
    ~QNSettingsPanelV1() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::Component& getPage (int index) const { return *pages[(size_t) index]; }
    juce::Component* getCurrentPage() const noexcept { return currentPage; }
    QNStateButton& getTab (int index) const { return *tabs[(size_t) index]; }
    juce::Button& getCloseButton() const { return *closeButton; }
    SystemPage& getSystemPage() const { return *system; }
    MidiPage& getMidiPage() const { return *midi; }
    SamplePage& getSamplePage() const { return *sample; }
    RifferPage& getRifferPage() const { return *riffer; }
    AboutPage& getAboutPage() const { return *about; }
    DisplayPage& getDisplayPage() const { return *display; }

private:
    juce::Image titleIcon;
    juce::Component* currentPage = nullptr;
    std::unique_ptr<SystemPage> system;
    std::unique_ptr<MidiPage> midi;
    std::unique_ptr<SamplePage> sample;
    std::unique_ptr<RifferPage> riffer;
    std::unique_ptr<DisplayPage> display;
    std::unique_ptr<AboutPage> about;
    std::array<juce::Component*, numPages> pages {};
    std::array<std::unique_ptr<QNStateButton>, numPages> tabs;
    std::unique_ptr<FXClickButton> closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNSettingsPanelV1)
};
