#pragma once

#include "QNGPageTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class OrvoAudioProcessor;

/** What the plug-in window builds from the processor alone: its pages and the
    header's fretboard. Each page and the fretboard reach the parameters and
    the controller through the processor.

    Threading: message thread. */
struct QNGEditorPages
{
    /** The main page and what the window's refresh calls on it. */
    struct MainPage
    {
        std::unique_ptr<juce::Component> component;
        /** Lights the articulation keys and recolours the keyboard. */
        std::function<void()> checkKeyboardState;
        /** Gives the on-screen keyboard a skin (1 to 3). */
        std::function<void (int skin)> setKeyboardSkin;
        /** Switches the keyboard's tooltips to the strum texts (true) or the solo texts. */
        std::function<void (bool strum)> useStrumTooltips;
    };

    /** The main page, 1250 x 290. */
    static MainPage makeMainPage (OrvoAudioProcessor& processor);

    /** The amplifier page, 1250 x 580, on its own picture. */
    static std::unique_ptr<juce::Component> makeAmpPage (OrvoAudioProcessor& processor);

    /** The strummer page, 1250 x 290. */
    static std::unique_ptr<juce::Component> makeStrumPage (OrvoAudioProcessor& processor);
    /** The tab page, 1250 x 290. */
    static std::unique_ptr<juce::Component> makeTabPage (OrvoAudioProcessor& processor);

    /** The effects page ("fx"): built on its first choice; shown attaches its
        OpenGL context, hidden detaches it (the table runs both only while
        OpenGL is enabled). */
    static QNGPageTable::Entry effectsPageEntry (OrvoAudioProcessor& processor);

    /** The header's fretboard, or null while the product has none. */
    static std::unique_ptr<juce::Component> makeFretboard (OrvoAudioProcessor& processor);
};
