#pragma once

#include "MouseTransparentComponent.h"
#include "QNHostClickButton.h"
#include "QNRectSlider.h"
#include "QNHostStateButton.h"

#include "QNBufferRecorder.h"

#include <memory>

namespace quadrel
{
class QNHostMainComponent;

/** The 36-pixel bar across the top of the host window: the logo, the two
    page tabs, the tempo and volume boxes, and the browser, info row and
    record buttons. Stopping a recording asks for a WAV file to write it to.
    Threading: message thread. */
class MenuBar : public MouseTransparentComponent,
                public juce::Button::Listener,
                public juce::Slider::Listener
{
public:
    /** Builds the bar for its hub; the tempo box starts at startTempo. */
    MenuBar (QNHostMainComponent& owner, double startTempo);
    ~MenuBar() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;

    /** Ends a running take before the recorder is reconfigured (a load or a
        device change): the record button goes off and the take is offered
        for saving as if the user had stopped it. */
    void stopRecordingForReconfiguration();

    /** Switches the tab of page index on, without notification. */
    void showTab (int index);

    juce::OwnedArray<QNHostStateButton> tabButtons;
    std::unique_ptr<QNRectSlider> tempoSlider;
    std::unique_ptr<QNRectSlider> volumeSlider;
    std::unique_ptr<QNHostClickButton> browserToggle;
    std::unique_ptr<QNHostClickButton> keyboardToggle;
    std::unique_ptr<QNHostStateButton> recordButton;

private:
    void recordClicked();
    void saveTake();
    /** Asks where to save the take and writes it there; when the write
        fails, says why and asks again. */
    static void offerForSaving (std::shared_ptr<QNBufferRecorder> take);
    /** The chosen file, with ".wav" added when its name has no extension. */
    static juce::File withWavExtension (const juce::File& chosen);

    QNHostMainComponent& host;
    juce::Image logoImage, tempoCaptionImage, volumeCaptionImage;
};
} // namespace quadrel
