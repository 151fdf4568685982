#pragma once

#include "QNHostImageControl.h"
#include "ui/shared/QNValueBox.h"

namespace quadrel
{
/** The host's value box: a picture with the value as text. Dragging up or
    down changes the value (the drag sensitivity in pixels covers the whole
    range); a click without a drag opens an in-place editor that takes a
    typed value on Return or focus loss and nothing on Escape.

    The listener given to the constructor hears drag start, each value change
    and drag end, for drags and typed values alike.
    Threading: message thread. */
class QNRectSlider : public juce::Slider,
                     public QNHostImageControl,
                     public juce::Label::Listener
{
public:
    /** The hidden label that hosts the editor; named "vlabel", so the host look draws nothing of it. */
    class VLabel : public juce::Label
    {
    public:
        explicit VLabel (QNRectSlider& owner);

        juce::TextEditor* createEditorComponent() override;
        void editorShown (juce::TextEditor*) override;
        void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    private:
        QNRectSlider& slider;
    };

    QNRectSlider (juce::Slider::Listener* listener, double minimum, double maximum, double interval,
                  const void* imageData, int imageSize, bool logarithmic);
    ~QNRectSlider() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void resized() override;
    void labelTextChanged (juce::Label*) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    /** The value as shown: decimals fixed places, or the whole part. */
    juce::String getValueText() const;
    /** Reads a typed number: sign, digits, point, exponent, up to the first other character; 0 without one. */
    static double parseLeadingNumber (const juce::String& text);

    /** True while the value editor is open. */
    bool isEditing() const noexcept { return editing; }
    /** The number of decimal places shown. */
    int getDecimals() const noexcept { return decimals; }
    /** The label that hosts the editor. */
    VLabel& getValueLabel() noexcept { return *valueLabel; }

    /** The height of the painted value text. */
    float valueTextHeight = 16.0f;
    /** The value editor's font (DINPro Regular 16). */
    juce::Font editorFont;

private:
    bool enabledWithParents() const;

    std::unique_ptr<VLabel> valueLabel;
    QNValueBox::Drag drag;
    juce::Slider::Listener* listener = nullptr;
    bool isLog = false;
    float logMin = 0.0f, logMax = 0.0f;
    int decimals = 0;
    bool editing = false;
};
} // namespace quadrel
