/*
 * Turns mouse movement or typed text into slider values and paints the result over a picture. The
 * mouse handlers replace those of juce::Slider: a press is noted in drag, movement goes through
 * mouseDrag, and a release either finishes the drag or opens the label's editor. The editing flag
 * ties the two ways together: while it is set, the mouse is ignored and paint leaves the value
 * out. The label reports back through labelTextChanged and editorHidden.
 */
#include "QNRectSlider.h"

#include "CenteredTextEditor.h"
#include "QNHostFontInfo.h"

#include <cstdlib>

namespace quadrel
{
namespace
{
// valueTextHeight is a public field, so its height is limited here: 0 becomes 0.1.
juce::Font dinFont (float height)
{
    return QNHostFontInfo ("DINPro", "Regular", juce::jlimit (0.1f, 10000.0f, height)).getFont();
}
} // namespace

QNRectSlider::QNRectSlider (juce::Slider::Listener* sliderListener, double minimum, double maximum, double interval,
                            const void* imageData, int imageSize, bool logarithmic)
    : QNHostImageControl (imageData, imageSize),
      editorFont (dinFont (16.0f)),
      listener (sliderListener),
      isLog (logarithmic)
{
    setRange (minimum, maximum, interval);
    // A range of 20 to 20000 gives about 1.3 and 4.3. With a limit of 0 or below there is no
    // logarithm; both fields keep their equal starting values and mouseDrag does not use the
    // logarithmic way.
    if (isLog && minimum > 0.0 && maximum > 0.0)
    {
        logMin = (float) std::log10 (minimum);
        logMax = (float) std::log10 (maximum);
    }
    if (listener != nullptr)
        addListener (listener);
    // The slider limits this to its range, so with a minimum of 20 it starts at 20.
    setValue (0.0, juce::dontSendNotification);

    valueLabel = std::make_unique<VLabel> (*this);
    QNValueBox::addEditorLabel (*this, *valueLabel, this);
    decimals = QNValueBox::decimalsOf (interval);
    QNValueBox::setUpSlider (*this);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

QNRectSlider::~QNRectSlider()
{
    valueLabel->removeListener (this);
}

bool QNRectSlider::enabledWithParents() const
{
    return isEnabled(); // JUCE's isEnabled already asks every parent
}

void QNRectSlider::mouseDown (const juce::MouseEvent&)
{
    drag.press (getValue(), isLog, logMin);
}

void QNRectSlider::mouseDrag (const juce::MouseEvent& e)
{
    // JUCE does not count a tiny movement as a drag, so a slightly shaky click can still open the
    // editor. Without a constructor listener the value cannot be dragged.
    if (! enabledWithParents() || editing || ! e.mouseWasDraggedSinceMouseDown() || listener == nullptr)
        return;

    drag.step (*this, listener);

    // Measured from the press, not from the last event, so valueAt gets the whole distance each
    // time.
    const int dy = e.y - e.getMouseDownY();
    if (dy == 0)
        return;

    const double value = drag.valueAt (*this, isLog && logMax > logMin, dy);

    const double before = getValue();
    // Set silently and then reported by hand: the listener is also registered with the slider, so
    // a notification would reach it twice. The value is read back because the slider snaps it:
    // with an interval of 1, going from 5 to 5.3 stays at 5 and reports nothing.
    setValue (value, juce::dontSendNotification);
    if (getValue() != before)
        listener->sliderValueChanged (this);
}

void QNRectSlider::mouseUp (const juce::MouseEvent& e)
{
    if (editing || ! enabledWithParents())
        return;

    // The value lands where the button is let go, also when the pointer's
    // last move reached the window only with the release; the listener hears
    // it before the drag ends. A release with no drag before it is a click.
    if (drag.started)
    {
        mouseDrag (e);
        drag.finish (*this, listener);
        return;
    }

    editing = true;
    repaint();
    QNValueBox::openEditor (*valueLabel, getValueText());
}

juce::String QNRectSlider::getValueText() const
{
    if (decimals > 0)
        return juce::String (getValue(), decimals);
    // The cast cuts towards zero: 7.9 shows as 7.
    return juce::String ((juce::int64) getValue());
}

void QNRectSlider::paint (juce::Graphics& g)
{
    if (image.isValid())
        g.drawImage (image, getLocalBounds().toFloat());

    if (editing)
        return;

    if (! enabledWithParents())
    {
        g.drawText ("--", getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    auto text = getValueText();
    if (getTextValueSuffix().isNotEmpty())
        text << " " << getTextValueSuffix();

    g.setColour (juce::Colours::white);
    g.setFont (dinFont (valueTextHeight));
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}

void QNRectSlider::resized()
{
    valueLabel->setBounds (getLocalBounds());
}

double QNRectSlider::parseLeadingNumber (const juce::String& text)
{
    // This copy has to live as long as end, which points into it.
    const auto utf8 = text.trimStart().toStdString();
    char* end = nullptr;
    const double v = std::strtod (utf8.c_str(), &end);
    // strtod also reads "inf", "nan" and hexadecimal: only decimal numbers count.
    if (end == utf8.c_str() || ! std::isfinite (v))
        return 0.0;
    // "0x1F" is read by strtod as 31, but the x makes the result 0. "12.5 dB" gives 12.5, as the
    // check stops where the number ends.
    for (const char* c = utf8.c_str(); c < end; ++c)
        if (! (juce::CharacterFunctions::isDigit (*c) || *c == '+' || *c == '-' || *c == '.' || *c == 'e' || *c == 'E'))
            return 0.0;
    return v;
}

void QNRectSlider::labelTextChanged (juce::Label* label)
{
    drag.valueAtPress = getValue();
    if (listener != nullptr)
        listener->sliderDragStarted (this);

    // Synchronous, so that the listener hears the change between the start and the end of the
    // drag, as with the mouse.
    setValue (parseLeadingNumber (label->getText()), juce::sendNotificationSync);

    if (listener != nullptr)
        listener->sliderDragEnded (this);
    valueLabel->setVisible (false);
    drag.started = false;
    repaint();
}

// Also runs when the editor closes without a changed text, where labelTextChanged is not called;
// that is why editing is cleared here.
void QNRectSlider::editorHidden (juce::Label*, juce::TextEditor&)
{
    editing = false;
    valueLabel->setVisible (false);
    repaint();
}

QNRectSlider::VLabel::VLabel (QNRectSlider& owner) : juce::Label ("vlabel", {}), slider (owner)
{
}

juce::TextEditor* QNRectSlider::VLabel::createEditorComponent()
{
    // The label takes ownership of the returned editor.
    auto* editor = new CenteredTextEditor (getName());
    editor->applyFontToAllText (getLookAndFeel().getLabelFont (*this));
    copyAllExplicitColoursTo (*editor);
    return editor;
}

void QNRectSlider::VLabel::editorShown (juce::TextEditor* editor)
{
    QNValueBox::prepareEditor (*editor, getText(), slider.editorFont);
    editor->setMultiLine (false, true);
    editor->setIndents (0, 0);
    const int fontHeight = (int) slider.editorFont.getHeight();
    // With a font height of 16 and an editor 30 high, this is x = 8 and y = 7.
    editor->setTopLeftPosition (fontHeight / 2, (editor->getHeight() - fontHeight) / 2);
    if (auto* centred = dynamic_cast<CenteredTextEditor*> (editor))
        centred->centre();
    editor->selectAll();
}

void QNRectSlider::VLabel::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // Neither call reports a text change, so labelTextChanged does not run and the slider keeps
    // its value.
    setText ({}, juce::dontSendNotification);
    hideEditor (true);
}
} // namespace quadrel
