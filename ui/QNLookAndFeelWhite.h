#pragma once

#include "QNLookAndFeelV1.h"

/** The white skin of everything that opens over the editor: document windows,
    dialogs, tables, message boxes, their popup menus and every tooltip. It
    keeps the dark skin's drawing and adds the body fonts of the language,
    speech-bubble tooltips pointing at the mouse, a light popup background,
    message boxes built as QNAlertWindow, image buttons in window title bars
    and the table-header look.

    Threading: message thread. The process-wide instance is built by the first
    getDefault() and released with JUCE's shut-down objects. */
class QNLookAndFeelWhite : public QNLookAndFeelV1
{
public:
    /** Builds the dark base (tick strip and dark colours), then the white colour table. */
    QNLookAndFeelWhite();
    ~QNLookAndFeelWhite() override;

    /** The process-wide white skin, built on first use. */
    static QNLookAndFeelWhite& getDefault();

    static const QNFontInfo textENFontInfo_;
    static const QNFontInfo textCNFontInfo_;
    static const QNFontInfo smallTitleENFontInfo_;
    static const QNFontInfo smallTitleCNFontInfo_;
    static const QNFontInfo titleENFontInfo_;
    static const QNFontInfo titleCNFontInfo_;
    static const QNFontInfo textSliderFontInfo_;
    static const juce::Colour textColour_;
    static const juce::Colour titleColour_;

    /** The body font of the current language (Chinese when the language type is 1). */
    static juce::Font getBodyFont();

    /** The whole text as one run in the body font of the language and the
        colour, centred-left, wrapped by word, balanced lines at most 400 wide. */
    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour) const;

    /** Where the last tooltip went relative to the mouse: bit 0 left of it, bit 1 above it. */
    int getTooltipCorner() const noexcept { return tooltipCorner; }

    //==============================================================================
    std::unique_ptr<juce::DropShadower> createDropShadowerForComponent (juce::Component&) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    int getAlertBoxWindowFlags() override;
    void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>&, juce::Colour, bool, bool) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void preparePopupMenuWindow (juce::Component&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    void drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                        int titleBarH, juce::Button* minimiseButton, juce::Button* maximiseButton,
                                        juce::Button* closeButton, bool positionTitleBarButtonsOnLeft) override;
    void drawStretchableLayoutResizerBar (juce::Graphics&, int w, int h, bool isVerticalBar, bool isMouseOver,
                                          bool isMouseDragging) override;
    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;
    juce::Font getTextSliderFont() override;
    juce::Colour getTextSliderColour() override;

    /** The bubble outline of a tooltip of the size with its pointer at the corner (0 to 3). */
    static juce::Path makeTooltipBubble (int width, int height, int corner);

private:
    int tooltipCorner = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNLookAndFeelWhite)
};
