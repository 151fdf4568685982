#pragma once

#include "FXMeter.h"
#include "FXStateButton.h"
#include "QNAutomationControl.h"
#include "QNFXPanelV2.h"
#include "QNPluginExtAPI.h"
#include "QNTextSlider.h"

#include <BinaryDataCommon.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <type_traits>

/** What the effect pages do alike with their controls: make the value
    fields and switches of their control strip, find a control's bound part
    and row, tell whether a change message came from a control, lay
    controls out from a table, move a meter only when its levels change,
    answer the header's switches and tabs, and hand the page to the frame.
    Threading: message thread. */
namespace FXPageControls
{
/** A value field of the pages' control strip: a text slider bound to row,
    moving in steps of step, with its tooltip (a translation key). */
inline std::unique_ptr<QNTextSlider> makeValueField (juce::Slider::Listener* listener, double step, QNParameterList* list,
                                                     QNParamRow row, const juce::String& name, const char* tip,
                                                     bool logarithmic = false)
{
    auto field = std::make_unique<QNTextSlider> (listener, step, BinaryDataCommon::temp_binary_data_1113,
                                                 BinaryDataCommon::temp_binary_data_1113Size, list, row, name, logarithmic);
    field->setTooltip (juce::translate (tip));
    return field;
}

/** An on/off switch of the pages' control strip bound to row, with its
    tooltip (a translation key). */
inline std::unique_ptr<FXStateButton> makeSwitch (juce::Button::Listener* listener, QNParameterList* list, QNParamRow row,
                                                  const char* tip)
{
    auto button = std::make_unique<FXStateButton> (listener, BinaryDataCommon::temp_binary_data_1110,
                                                   BinaryDataCommon::temp_binary_data_1110Size, list, row);
    button->setTooltip (juce::translate (tip));
    return button;
}

/** The bound part of a control, or null for a control bound to nothing. */
inline QNAutomationControl* boundPartOf (juce::Component* control)
{
    return dynamic_cast<QNAutomationControl*> (control);
}

/** The row a control is bound to; none for an unbound control. */
inline QNParamRow rowOf (juce::Component* control)
{
    auto* bound = boundPartOf (control);
    return bound != nullptr ? bound->paramIndex : QNParamRow();
}

/** True when source is the bound part of control (its refresh message). */
inline bool isFrom (juce::ChangeBroadcaster* source, juce::Component* control)
{
    auto* bound = boundPartOf (control);
    return bound != nullptr && source == static_cast<juce::ChangeBroadcaster*> (bound);
}

/** A control and its bounds in the page. */
struct Place
{
    juce::Component* control;
    juce::Rectangle<int> bounds;
};

template <size_t n>
void place (const Place (&places)[n])
{
    for (const auto& p : places)
        p.control->setBounds (p.bounds);
}

/** Shows the levels on a meter; a meter whose levels stay is not painted
    again (nor a frame drawn for it). True when it is painted again. */
inline bool showLevels (FXMeter& meter, float left, float right)
{
    if (meter.leftLevel == left && meter.rightLevel == right)
        return false;
    meter.leftLevel = left;
    meter.rightLevel = right;
    meter.repaint();
    return true;
}
/** A click on one of the header's switches (the page's own or the rack's)
    writes the switch's row: 1 when on, offValue when off. False for any
    other button. */
inline bool writeHeaderSwitch (const FXPageHeader& header, juce::Button* button, QNPluginExtAPI& api, float offValue = 0.0f)
{
    if (button != header.pageSwitch.get() && button != header.rackSwitch.get())
        return false;
    api.setParameterFromGUI (rowOf (button), button->getToggleState() ? 1.0f : offValue, boundPartOf (button));
    return true;
}

/** A click on another page's tab sends that page's message. False for any
    other button (the page's own tab included). */
inline bool sendTabMessage (const FXPageHeader& header, const juce::Button* button, juce::ActionBroadcaster& messages)
{
    const auto message = header.messageFor (button);
    if (message.isEmpty())
        return false;
    messages.sendActionMessage (message);
    return true;
}

/** The frame's entry of a page. Part is the page's component base the
    frame deletes it through; a Part drawn in OpenGL is also the page's
    OpenGL part. */
template <typename Part, typename Page>
FXPageEntry entryOf (std::unique_ptr<Page> page)
{
    FXPageEntry entry;
    if constexpr (std::is_base_of_v<GLSubComponent, Part>)
        entry.glPage = page.get();
    entry.messages = page.get();
    entry.header = page->header.get();
    entry.component.reset (static_cast<Part*> (page.release()));
    return entry;
}
} // namespace FXPageControls
