#include "MenuBar.h"

#include "QNHostMainComponent.h"
#include "QNHostPrompts.h"
#include "QuadrelRes.h"

namespace quadrel
{
namespace
{
juce::Image resourceImage (const char* id)
{
    int size = 0;
    const char* data = QuadrelRes::getNamedResource (id, size);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

struct Resource
{
    const char* data;
    int size;
};

Resource resource (const char* id)
{
    int size = 0;
    const char* data = QuadrelRes::getNamedResource (id, size);
    return { data, size };
}

/** A picture button of the bar, named for the tests and listened to by the bar. */
template <class ButtonType>
std::unique_ptr<ButtonType> pictureButton (juce::Button::Listener* bar, const char* imageId, const char* componentId)
{
    const auto r = resource (imageId);
    auto button = std::make_unique<ButtonType> (bar, r.data, r.size, juce::String());
    button->setComponentID (componentId);
    return button;
}
} // namespace

MenuBar::MenuBar (QNHostMainComponent& owner, double startTempo) : host (owner)
{
    setComponentID ("topBar");
    logoImage = resourceImage ("logo_png");
    tempoCaptionImage = resourceImage ("tempo_caption_png");
    volumeCaptionImage = resourceImage ("volume_caption_png");

    const char* tabIds[] = { "tab_plugins_png", "tab_settings_png" };
    for (int i = 0; i < 2; ++i)
    {
        auto* tab = tabButtons.add (pictureButton<QNHostStateButton> (this, tabIds[i], i == 0 ? "pluginTab" : "settingsTab").release());
        tab->setRadioGroupId (100);
        if (i == 0)
            tab->setToggleState (true, juce::dontSendNotification);
        addAndMakeVisible (tab);
    }

    tempoSlider = std::make_unique<QNRectSlider> (this, 1.0, 999.0, 1.0, nullptr, 0, false);
    tempoSlider->valueTextHeight = 14.0f;
    tempoSlider->setValue (startTempo, juce::dontSendNotification);
    tempoSlider->setMouseDragSensitivity (999);
    tempoSlider->setComponentID ("tempoSlider");
    addAndMakeVisible (*tempoSlider);

    volumeSlider = std::make_unique<QNRectSlider> (this, 0.0, 1.0, 0.01, nullptr, 0, false);
    volumeSlider->valueTextHeight = 14.0f;
    volumeSlider->setValue (1.0, juce::dontSendNotification);
    volumeSlider->setComponentID ("volumeSlider");
    addAndMakeVisible (*volumeSlider);

    browserToggle = pictureButton<QNHostClickButton> (this, "browser_toggle_png", "browserToggle");
    addAndMakeVisible (*browserToggle);
    keyboardToggle = pictureButton<QNHostClickButton> (this, "keyboard_toggle_png", "keyboardToggle");
    addAndMakeVisible (*keyboardToggle);
    recordButton = pictureButton<QNHostStateButton> (this, "record_png", "recordButton");
    addAndMakeVisible (*recordButton);
}

MenuBar::~MenuBar() = default;

void MenuBar::resized()
{
    const int w = getWidth();
    keyboardToggle->setBounds (w - 36, 3, 32, 32);
    browserToggle->setBounds (keyboardToggle->getX() - 33, 3, 32, 32);
    recordButton->setBounds (browserToggle->getX() - 33, 3, 32, 32);
    volumeSlider->setBounds (recordButton->getX() - 65, 3, 60, 32);
    tempoSlider->setBounds (volumeSlider->getX() - 91, 3, 60, 32);
    tabButtons[1]->setBounds (tempoSlider->getX() - 59, 3, 32, 32);
    tabButtons[0]->setBounds (tempoSlider->getX() - 92, 3, 32, 32);
}

void MenuBar::paint (juce::Graphics& g)
{
    const int x0 = tabButtons[0]->getX();
    g.setColour (juce::Colour (0xff4b4b4b));
    g.drawRect (4, 3, juce::jmax (0, x0 - 5), 32, 1);
    g.setColour (juce::Colour (0xff3c3c3c));
    g.fillRect (5, 4, juce::jmax (0, x0 - 7), 30);

    auto captionBox = [&g] (const juce::Image& caption, const juce::Component& slider)
    {
        if (caption.isValid())
            g.drawImage (caption, juce::Rectangle<float> ((float) slider.getX() - 26.0f, 3.0f, 90.0f, 32.0f));
        g.setColour (juce::Colour (0xff505050));
        g.fillRoundedRectangle ((float) slider.getX() + 1.0f, 6.0f, 60.0f, 26.0f, 3.0f);
    };
    captionBox (volumeCaptionImage, *volumeSlider);
    captionBox (tempoCaptionImage, *tempoSlider);

    if (logoImage.isValid())
        g.drawImage (logoImage, juce::Rectangle<float> (12.0f, 6.0f, 128.0f, 29.0f));
}

void MenuBar::sliderValueChanged (juce::Slider* slider)
{
    if (slider == tempoSlider.get())
        host.setHostTempo (slider->getValue());
    else if (slider == volumeSlider.get())
        host.setVolume ((float) slider->getValue());
}

void MenuBar::buttonClicked (juce::Button* button)
{
    if (button == browserToggle.get())
        host.toggleBrowser();
    else if (button == keyboardToggle.get())
        host.toggleInfoRow();
    else if (button == recordButton.get())
        recordClicked();
    else
    {
        // The tab that the radio group switches off reports too: only the
        // tab that is on now names the page.
        const int k = tabButtons.indexOf (dynamic_cast<QNHostStateButton*> (button));
        if (k >= 0 && button->getToggleState())
            host.showPage (k);
    }
}

void MenuBar::showTab (int index)
{
    if (auto* tab = tabButtons[index])
        tab->setToggleState (true, juce::dontSendNotification);
}

void MenuBar::recordClicked()
{
    auto& recorder = host.player.recorder;
    if (recordButton->getToggleState())
    {
        recorder.start();
        return;
    }
    recorder.stop();
    saveTake();
}

void MenuBar::stopRecordingForReconfiguration()
{
    if (! recordButton->getToggleState())
        return;
    recordButton->setToggleState (false, juce::dontSendNotification);
    host.player.recorder.stop();
    saveTake();
}

void MenuBar::saveTake()
{
    // The take is copied out of the recorder: a reconfiguration empties the
    // recorder, and the take must outlive it until it is saved.
    const auto& recorder = host.player.recorder;
    const int frames = recorder.getWritePosition();
    auto take = std::make_shared<QNBufferRecorder>();
    take->config (recorder.getSampleRate(), frames);
    const float* channels[] = { recorder.getBuffer().getReadPointer (0), recorder.getBuffer().getReadPointer (1) };
    take->start();
    take->append (channels, 2, frames);
    take->stop();
    offerForSaving (std::move (take));
}

void MenuBar::offerForSaving (std::shared_ptr<QNBufferRecorder> take)
{
    // The prompts may answer after the bar is gone (the window closes under
    // a dialog): the answer holds the take, not the bar.
    QNHostPrompts::getCurrent().chooseSaveFile ("Save recording", "*.wav",
        [take] (const juce::File& chosen)
        {
            if (chosen == juce::File())
                return;
            const auto file = withWavExtension (chosen);
            // The dialog asked before replacing the file it named, not the
            // one with ".wav" added: that one is never replaced unasked.
            const auto result = file != chosen && file.exists()
                                  ? juce::Result::fail ("\"" + file.getFullPathName() + "\" already exists: choose it by this name to replace it.")
                                  : take->writeWav (file);
            if (result.failed())
                // Nothing is lost: once the message is read the take is
                // offered again, to be saved somewhere else.
                QNHostPrompts::getCurrent().showMessage ("Couldn't save recording", result.getErrorMessage(), [take] {
                    // Not once the application is quitting (its message boxes close unanswered).
                    if (! juce::MessageManager::getInstance()->hasStopMessageBeenSent())
                        offerForSaving (take);
                });
        });
}

juce::File MenuBar::withWavExtension (const juce::File& chosen)
{
    // A name typed without an extension still makes a file that other
    // programs recognise as a WAV file.
    return chosen.getFileExtension().isEmpty() ? chosen.getSiblingFile (chosen.getFileName() + ".wav") : chosen;
}
} // namespace quadrel
