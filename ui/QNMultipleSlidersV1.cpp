/*
 * Turns pointer positions into list values and back on one linear scale: paint and hit testing
 * place handles with handleX, and dragging reads a value back with valueAtX. Hovering does the
 * picking: mouseMove stores the selected index and the grab position, and mouseDrag works from
 * these, so a drag does nothing unless a move found a handle first. Dragging and the Ctrl-click
 * spread both write straight into the caller's list and then call onChange.
 */
#include "QNMultipleSlidersV1.h"

#include "QNLookAndFeelV1.h"

QNMultipleSlidersV1::QNMultipleSlidersV1 (std::vector<int>* v, juce::Array<juce::Image> images, const juce::String& tooltip)
    : values (v),
      handleImages (std::move (images))
{
    // The first image's width serves for all handles, in the scale and in hit testing; without a
    // valid first image it stays 0.
    if (! handleImages.isEmpty() && handleImages.getReference (0).isValid())
        handleWidth = handleImages.getReference (0).getWidth();
    setTooltip (tooltip);
}

QNMultipleSlidersV1::~QNMultipleSlidersV1() = default;

int QNMultipleSlidersV1::handleX (int v) const
{
    const int span = getWidth() - handleWidth;
    if (span <= 0)
        return 0;
    // Integer division drops the fraction: with a span of 254, value 95 gives 254 * 32 / 127 = 64,
    // and valueAtX (64) gives 95 again.
    return (int) (span * (127 - v) / 127);
}

int QNMultipleSlidersV1::valueAtX (int x) const
{
    const int span = getWidth() - handleWidth;
    if (span <= 0)
        return 127;
    // Rounded, so that valueAtX (handleX (v)) == v wherever a pixel holds a value.
    return 127 - (int) ((juce::int64) x * 127 * 2 + span) / (2 * span);
}

void QNMultipleSlidersV1::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    if (values != nullptr)
    {
        for (int i = 0; i < (int) values->size(); ++i)
        {
            const int x = handleX ((*values)[(size_t) i]);
            // Where handles overlap, the lowest index wins, as the search stops at the first hit.
            if (x <= e.x && e.x <= x + handleWidth)
            {
                setMouseCursor (juce::MouseCursor::PointingHandCursor);
                selected = i;
                grabX = e.x;
                grabOffset = e.x - x;
                repaint();
                return;
            }
        }
    }
    if (selected != -1)
        repaint();
    selected = -1;
}

void QNMultipleSlidersV1::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isCtrlDown() || values == nullptr)
        return;
    auto& v = *values;
    const int n = (int) v.size();
    // Four values get a fixed set; other counts use equal steps, so three values step by 128 / 4 =
    // 32 to 95, 63, 31.
    if (n == 4)
        v = { 95, 63, 47, 31 };
    else
        for (int i = 0; i < n; ++i)
            v[(size_t) i] = 127 - (128 / (n + 1)) * (i + 1);
    repaint();
    if (onChange)
        onChange();
}

void QNMultipleSlidersV1::mouseDrag (const juce::MouseEvent& e)
{
    if (values == nullptr || selected < 0 || selected >= (int) values->size())
        return;
    // Skipping grabX lets a click without movement, which arrives through mouseUp, keep its value:
    // on a track with fewer pixels than values, several values share one x and reading it back
    // could pick another.
    if (e.x < 0 || e.x > getWidth() || e.x == grabX || getWidth() - handleWidth <= 0)
        return;

    auto& v = *values;
    const int n = (int) v.size();
    const int i = selected;
    const int d = valueAtX (e.x - grabOffset);

    // A step that would break the order is dropped, not clamped: with 95, 63, 47, 31 the second
    // handle takes only 48 to 94.
    bool accepted;
    if (i > 0)
        accepted = d < v[(size_t) i - 1] && (i == n - 1 ? d >= 1 : d > v[(size_t) i + 1]);
    else
        accepted = (n == 1 || d > v[1]) && d >= 1 && d <= 125;

    if (accepted && d != v[(size_t) i])
    {
        v[(size_t) i] = d;
        repaint();
        if (onChange)
            onChange();
    }
}

void QNMultipleSlidersV1::mouseUp (const juce::MouseEvent& e)
{
    mouseDrag (e);
}

void QNMultipleSlidersV1::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::grey.withAlpha ((juce::uint8) 0xbf));
    g.drawRect (0, 7, getWidth() - 3, 1, 1);
    g.setOpacity (1.0f);
    if (values == nullptr)
        return;

    g.setFont (QNLookAndFeelV1::widgetFontInfo_.getFont());
    for (int i = 0; i < (int) values->size(); ++i)
    {
        const int x = handleX ((*values)[(size_t) i]);
        // A value without a valid image still gets its number drawn.
        if (i < handleImages.size() && handleImages.getReference (i).isValid())
        {
            const auto& img = handleImages.getReference (i);
            const int h = img.getHeight() / 2;
            g.setOpacity (1.0f);
            g.drawImage (img, x, 0, img.getWidth(), h, 0, i == selected ? h : 0, img.getWidth(), h);
        }
        g.setColour (juce::Colours::black);
        g.drawText (juce::String ((*values)[(size_t) i]), x - 2, 15, 19, 9, juce::Justification::centred, false);
    }
}
