#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** Every widget of the widget library, laid out on one 1250 x 580 page: dark
    widgets on the left, white ones on the right. The gallery tool photographs
    each of them in each state; the benchmark repaints the whole page.
    Threading: message thread. */
class WidgetGallery : public juce::Component
{
public:
    /** One state of one widget: how to put the widget into it and back. */
    struct Shot
    {
        juce::String family;
        juce::String name;
        juce::String state;
        juce::Component* component = nullptr;
        std::function<void()> enter;
        std::function<void()> leave;
        /** True when the state reads the desktop pointer (the widget must be on screen). */
        bool needsPointer = false;
    };

    WidgetGallery();
    ~WidgetGallery() override;

    void paint (juce::Graphics&) override;

    /** Every shot of every widget, grouped by family. */
    const std::vector<Shot>& getShots() const noexcept { return shots; }

    static constexpr int galleryWidth = 1250;
    static constexpr int galleryHeight = 580;

private:
    struct Holder;
    std::unique_ptr<Holder> holder;
    std::vector<Shot> shots;
};

/** Pictures the skins draw without a widget of their own (popup menus, scroll
    bars, tooltips, table headers, font samples), rendered straight into
    images: name and image. */
std::vector<std::pair<juce::String, juce::Image>> renderSkinSamples (juce::LookAndFeel& skin, const juce::String& skinName);

/** One line of every embedded face (Latin, the CJK faces a Chinese line, the
    notation face each of its characters). */
std::vector<std::pair<juce::String, juce::Image>> renderFontSamples();
