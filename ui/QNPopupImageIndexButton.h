#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

/** A button that shows the picture of the selected entry (a two-frame strip:
    normal above, hover below) and lets the user pick another entry from a
    popup of named rows with a tick. The listener is told after every choice,
    also when the same entry is chosen again; a dismissed popup tells no one.
    With no valid selection the button draws nothing.
    Threading: message thread. */
class QNPopupImageIndexButton : public juce::Button
{
public:
    /** One row of the popup: the entry's name, a tick strip (unticked above,
        ticked below) and the text beside it. */
    class CustomTextComponent : public juce::PopupMenu::CustomComponent
    {
    public:
        CustomTextComponent (const juce::String& text, bool ticked, juce::Image tickImage, int width);
        ~CustomTextComponent() override;

        void paint (juce::Graphics&) override;
        void getIdealSize (int& idealWidth, int& idealHeight) override;

        juce::String text;
        bool ticked = false;
        juce::Image image;
        int width = 130;
    };

    QNPopupImageIndexButton (juce::Button::Listener* listener, const std::vector<std::pair<juce::String, juce::Image>>& entries);
    ~QNPopupImageIndexButton() override;

    int getSelectedIndex() const noexcept { return selectedIndex; }
    /** Selects an entry (-1 for none) and repaints; no one is told. */
    void setSelectedIndex (int index);

    int getNumEntries() const noexcept { return (int) images.size(); }
    /** Width of each popup row and the popup's minimum width. */
    int itemWidth = 130;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** Handles the popup's answer (the chosen item id, 0 when dismissed). */
    void handleMenuResult (int result);

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    std::vector<juce::Image> images;
    std::vector<juce::String> names;
    juce::PopupMenu menu;
    int selectedIndex = -1;
    juce::Button::Listener* listener = nullptr;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNPopupImageIndexButton)
};
