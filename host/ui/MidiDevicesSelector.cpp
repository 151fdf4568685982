/*
 * Lists the MIDI inputs found at construction and switches them through the device manager. The
 * identifiers, names and enabled arrays run in parallel, so a row number indexes all three. A
 * click flips the row component, whose change message leads to setInputEnabled; the state read
 * back there goes into enabled and from there to the component.
 */
#include "MidiDevicesSelector.h"

#include "MidiDeviceItem.h"
#include "QNHostLookAndFeel.h"
#include "QuadrelRes.h"

namespace quadrel
{
MidiDevicesSelector::MidiDevicesSelector (juce::AudioDeviceManager& manager) : deviceManager (manager)
{
    setComponentID ("midiDevicesSelector");
    for (const auto& device : juce::MidiInput::getAvailableDevices())
    {
        identifiers.add (device.identifier);
        names.add (device.name);
        enabled.push_back (deviceManager.isMidiInputDeviceEnabled (device.identifier));
    }

    int size = 0;
    if (const char* data = QuadrelRes::getNamedResource ("check_png", size))
        checkImage = juce::ImageCache::getFromMemory (data, size);

    table.setModel (this);
    table.getHeader().setName ("MidiInputDevices");
    table.setHeaderHeight (0);
    table.setMultipleSelectionEnabled (false);
    table.getHeader().setPopupMenuActive (false);
    table.setOutlineThickness (0);
    table.setColour (juce::ListBox::outlineColourId, juce::Colour (0xff4b4b4b));
    table.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff1e1e1e));
    table.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff3c3c3c));
    table.getVerticalScrollBar().setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0xff1e1e1e));
    table.getHeader().addColumn ("deviceName", 1, 450, 30, -1, juce::TableHeaderComponent::visible);
    // The one column fills the list: nothing to scroll sideways.
    table.getHeader().setStretchToFitActive (true);
    addAndMakeVisible (table);
}

MidiDevicesSelector::~MidiDevicesSelector()
{
    // The arrays behind getNumRows are destroyed before the table, so the table must let go of its
    // model first.
    table.setModel (nullptr);
}

void MidiDevicesSelector::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff3c3c3c));
    g.drawRect (getLocalBounds(), 1);
}

void MidiDevicesSelector::paintOverChildren (juce::Graphics& g)
{
    if (getNumRows() > 0)
        return;
    g.setColour (juce::Colour (0xff787878));
    g.setFont (QNHostLookAndFeel::defaultFont (16.0f));
    g.drawText ("No MIDI inputs found", getLocalBounds().reduced (8), juce::Justification::centred, true);
}

void MidiDevicesSelector::resized()
{
    // The pixel left free on each side shows the outline drawn in paint: a width of 100 gives the
    // table 98, and jmax keeps widths below 2 from going negative.
    table.setBounds (1, 1, juce::jmax (0, getWidth() - 2), juce::jmax (0, getHeight() - 2));
    table.setRowHeight (30);
}

juce::Component* MidiDevicesSelector::refreshComponentForCell (int row, int, bool, juce::Component* existing)
{
    // The table may ask about a row past the end; a component passed in belongs to this method, so
    // it is deleted when it is not returned.
    if (row < 0 || row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }

    auto* item = dynamic_cast<MidiDeviceItem*> (existing);
    if (item != nullptr)
    {
        if (item->isOn != enabled[(size_t) row])
        {
            item->isOn = enabled[(size_t) row];
            item->repaint();
        }
        if (! item->text.equalsIgnoreCase (names[row]))
        {
            item->text = names[row];
            item->repaint();
        }
        // A recycled component can come back for another row; with a stale number its next click
        // would switch the wrong input.
        item->row = row;
    }
    else
    {
        delete existing;
        item = new MidiDeviceItem (names[row], checkImage, enabled[(size_t) row], row);
        // Added on creation only, since a reused component still has its listener.
        item->addChangeListener (this);
        item->setSize (450, 30);
    }
    item->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    return item;
}

void MidiDevicesSelector::setInputEnabled (int row, bool on)
{
    if (row < 0 || row >= getNumRows())
        return;
    deviceManager.setMidiInputDeviceEnabled (identifiers[row], on);
    // What the device manager reports, not what was asked for.
    enabled[(size_t) row] = deviceManager.isMidiInputDeviceEnabled (identifiers[row]);
    if (enabled[(size_t) row] != on)
        juce::Logger::writeToLog ("Quadrel: MIDI input " + names[row] + " could not be switched " + (on ? "on" : "off"));
}

void MidiDevicesSelector::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* item = dynamic_cast<MidiDeviceItem*> (source);
    if (item == nullptr || item->row < 0 || item->row >= getNumRows())
        return;
    // Change messages are asynchronous and merge: two quick clicks on a row that was off can
    // arrive as one callback with isOn false again, so the last state counts.
    setInputEnabled (item->row, item->isOn);
    // When an input fails to open, isOn is true and enabled false; the box is unticked directly,
    // without another change message that would lead back here.
    if (item->isOn != enabled[(size_t) item->row])
    {
        item->isOn = enabled[(size_t) item->row];
        item->repaint();
    }
}
} // namespace quadrel
