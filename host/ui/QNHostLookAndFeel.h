#pragma once

#include "QNHostFontInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quadrel
{
/** The host's skin: dark scroll bars, labels and message boxes, light popup menus, blank
    window chrome, slider tracks, combo box bodies and table header columns;
    everything else is JUCE's V3 look.

    Threading: message thread. One process-wide instance (getDefault). */
class QNHostLookAndFeel : public juce::LookAndFeel_V3
{
public:
    /** Fills the colour table. */
    QNHostLookAndFeel();

    /** The host default font: Helvetica Regular 12 (embedded face 3). */
    static const QNHostFontInfo& font_();

    /** The process-wide instance, built on first use. */
    static QNHostLookAndFeel& getDefault();

    /** The default font at a height of the caller's choice. */
    static juce::Font defaultFont (float height);

    /** A page panel's background, width x height: a pixel of rim grey round a
        lighter face holding a dark well, from wellTop down to three pixels
        above the bottom and three pixels in from the sides, framed by a pixel
        of rim grey. */
    static void paintPanel (juce::Graphics&, int width, int height, int wellTop);

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    int getDefaultScrollbarWidth() override { return 12; }
    void fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor&) override {}
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) override {}
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider::SliderStyle,
                           juce::Slider&) override {}
    void drawCornerResizer (juce::Graphics&, int, int, bool, bool) override {}
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int, int, int, int, const juce::Image*,
                                     bool) override {}
    juce::Button* createDocumentWindowButton (int) override { return nullptr; }
    void positionDocumentWindowButtons (juce::DocumentWindow&, int, int, int, int, juce::Button*, juce::Button*,
                                        juce::Button*, bool) override {}
    void drawStretchableLayoutResizerBar (juce::Graphics&, int, int, bool, bool, bool) override {}
    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String&, int, int, int,
                                bool, bool, int) override {}
};
} // namespace quadrel
