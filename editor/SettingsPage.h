#pragma once

#include "DraggableComponent.h"
#include "QNBoundSliderListener.h"
#include "QNParamRow.h"
#include "QNSimpleStateButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

class QNPluginExtAPI;
class QNGParameterList;

/** What the settings window's pages share: the plug-in's interface and the
    parameter list, the sliders bound to parameter rows, the settings written
    to group "info" of the settings store, and the page's look (grey group
    frames, captions in the body font, the store message in red).

    A bound slider writes its row through setParameterFromGUI while it moves,
    inside a host gesture for the length of its drag. A setting that cannot
    be written still applies; the page then says it will not be remembered.
    Threading: message thread. */
class SettingsPage : public DraggableComponent,
                     public QNBoundSliderListener
{
public:
    ~SettingsPage() override;

    void sliderValueChanged (juce::Slider*) override;

    /** The message shown while the last setting could not be written; empty otherwise. */
    juce::String getStoreMessage() const { return storeMessage; }

protected:
    SettingsPage (juce::Component* dragTarget, QNPluginExtAPI* api, QNGParameterList* list);

    /** The row a control is bound to; none for a control bound to no row. */
    static QNParamRow rowOf (juce::Component* control);

    /** A check box with the page as its parent, shown, in the given state and with its tooltip. */
    std::unique_ptr<QNSimpleStateButton> makeCheckBox (juce::Button::Listener* listener, bool on, const juce::String& tooltip);

    /** Writes a setting of group "info" and shows or clears the store message. */
    void store (const juce::String& key, const juce::String& value);

    /** One caption: its text's key, its box and its side. */
    struct Caption
    {
        const char* key;
        int x, y, w, h = 30;
        bool right = false;
    };

    /** One group frame: its top and its height (all share the page's left edge and width). */
    struct Frame
    {
        float top, height;
    };

    /** The group frames, then the captions in the body font. */
    static void paintFramesAndCaptions (juce::Graphics&, std::initializer_list<Frame>, std::initializer_list<Caption>);
    /** The store message, when there is one, in a two-line box at y. */
    void paintStoreMessage (juce::Graphics&, int y) const;

    QNPluginExtAPI* api = nullptr;
    QNGParameterList* parameterList = nullptr;

private:
    juce::String storeMessage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPage)
};
