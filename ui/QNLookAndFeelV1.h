#pragma once

#include "QNFontInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The dark skin of the editor window and its pages: scroll bars with a thin
    rounded thumb, light popup menus with an image tick, the widget font for
    popup menus, combo boxes and labels, and nothing at all for the button,
    text-editor, combo-box, linear-slider and title-bar bodies that the page
    widgets draw themselves. The white skin derives from it.

    Threading: message thread. The process-wide instance is built by the first
    getDefault() and released with JUCE's shut-down objects. */
class QNLookAndFeelV1 : public juce::LookAndFeel_V3
{
public:
    /** Builds the skin: JUCE's V3 base, the tick strip, then the dark colour table. */
    QNLookAndFeelV1();
    ~QNLookAndFeelV1() override;

    /** The process-wide dark skin, built on first use. */
    static QNLookAndFeelV1& getDefault();

    /** DINPro Regular 16: the dark skin's widget font. */
    static const QNFontInfo widgetFontInfo_;
    /** NorvikTab 16: the tab views' notation glyphs. */
    static const QNFontInfo tabFontInfo_;

    /** The nine popup-menu texts shown translated in the Chinese body font. */
    static bool isModeKey (const juce::String& text);

    //==============================================================================
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    int getDefaultScrollbarWidth() override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
    void fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float, const juce::Slider::SliderStyle,
                           juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int, int, int, int, const juce::Image*,
                                     bool) override;

    /** Font of the pages' text sliders and their value editors. */
    virtual juce::Font getTextSliderFont();
    /** Colour of the pages' text sliders: 0xffdcdcdc. */
    virtual juce::Colour getTextSliderColour();

    /** The tick strip (22 x 44: unticked above, ticked below). */
    const juce::Image& getTickImage() const noexcept { return tickImage; }

private:
    juce::Image tickImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNLookAndFeelV1)
};
