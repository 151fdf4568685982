/*
 * Fills the audio boxes from the device manager, turns a choice in them back into a device setup,
 * and lays out and paints the page. A choice enters through comboBoxChanged and goes to one
 * handler, which applies it and then refills the boxes that depend on it: a new type refills the
 * devices, and a new device refills the rates and buffer sizes. The boxes are filled without
 * notifications, so a refill does not start another device change. The plug-ins folder takes a
 * separate path, from buttonClicked through an asynchronous chooser to choosePluginsFolder.
 */
#include "SettingsPanel.h"

#include "QNCatalogueData.h"
#include "QNHostMainComponent.h"
#include "QNHostPrompts.h"
#include "QNHostLookAndFeel.h"
#include "QNPropertyV3.h"
#include "QNUrlOpener.h"
#include "QuadrelRes.h"

namespace quadrel
{
namespace
{
std::unique_ptr<QNComboBox> makeBox (SettingsPanel& page, const char* id)
{
    int size = 0;
    const char* data = QuadrelRes::getNamedResource ("combo_png", size);
    auto box = std::make_unique<QNComboBox> (&page, data, size);
    box->setJustificationType (juce::Justification::centredLeft);
    box->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    box->setComponentID (id);
    return box;
}
} // namespace

// One decimal is kept, so 44100 gives "44.1 khz" and 48000 gives "48.0 khz". The text can lose
// digits (11025 loses its last 25 Hz), so it must not be parsed back into a rate.
juce::String SettingsPanel::rateText (double rate)
{
    return juce::String (rate * 0.001, 1) + " khz";
}

// The factor 1000.0 makes the division a floating-point one: 128 samples at 44100 is 128000 /
// 44100, shown as 2.9 ms. The rate must not be zero.
juce::String SettingsPanel::bufferText (int size, double rate)
{
    return juce::String (size) + " Samples(" + juce::String (size * 1000.0 / rate, 1) + " ms)";
}

juce::String SettingsPanel::accountPageAddress()
{
    return juce::String (catalogue::makerSite) + "/en/account.asp";
}

// Each box is created before the fill function that dereferences it. The update check starts last,
// because its callback writes to upgradeBtn.
SettingsPanel::SettingsPanel (QNHostMainComponent* host, juce::AudioDeviceManager& manager, QNUpdateCheck::Servers servers)
    : owner (host), deviceManager (manager)
{
    setComponentID ("settingsPage");
    int size = 0;
    const char* pathImage = QuadrelRes::getNamedResource ("plugins_path_png", size);
    pluginsPathButton = std::make_unique<QNHostClickButton> (this, pathImage, size,
                                                         owner != nullptr ? owner->pluginManager.getPluginsPath() : juce::String());
    pluginsPathButton->textJustification = juce::Justification::centredLeft;
    pluginsPathButton->textX = 8;
    pluginsPathButton->font = QNHostLookAndFeel::defaultFont (16.0f);
    pluginsPathButton->textColour = juce::Colour (0xffd2d2d2);
    pluginsPathButton->setComponentID ("pluginsPathButton");
    addAndMakeVisible (*pluginsPathButton);

    audioTypeBox = makeBox (*this, "audioTypeBox");
    addAndMakeVisible (*audioTypeBox);
    const auto& types = deviceManager.getAvailableDeviceTypes();
    // Item ids start at 1 because a juce::ComboBox uses id 0 for no selection.
    for (int i = 0; i < types.size(); ++i)
        audioTypeBox->addItem (types[i]->getTypeName(), i + 1);
    // The current type is selected silently; a notification here would run a device change just
    // because the page was opened.
    for (int i = 0; i < types.size(); ++i)
        if (types[i]->getTypeName().equalsIgnoreCase (deviceManager.getCurrentAudioDeviceType()))
            audioTypeBox->setSelectedId (i + 1, juce::dontSendNotification);

    audioDeviceBox = makeBox (*this, "audioDeviceBox");
    addAndMakeVisible (*audioDeviceBox);
    fillDeviceBox();

    sampleRateBox = makeBox (*this, "sampleRateBox");
    addAndMakeVisible (*sampleRateBox);
    bufferSizeBox = makeBox (*this, "bufferSizeBox");
    addAndMakeVisible (*bufferSizeBox);
    fillRateAndBufferBoxes();

    midiDevicesSelector = std::make_unique<MidiDevicesSelector> (deviceManager);
    addAndMakeVisible (*midiDevicesSelector);

    upgradeBtn = std::make_unique<upgradeButton>();
    addAndMakeVisible (*upgradeBtn);

    updateCheck = std::make_unique<QNUpdateCheck> (std::move (servers), "Quadrel", "1.0.3",
                                                   [this] (bool needUpdate) { showUpdateResult (needUpdate); });
    updateCheck->start();
}

// The check's callback captures this and uses upgradeBtn, so the check goes first, while both
// still exist.
SettingsPanel::~SettingsPanel()
{
    updateCheck.reset(); // no result after this
}

void SettingsPanel::showUpdateResult (bool needUpdate)
{
    // The panel listens to the link only while an update is needed, so a click on "Already Update"
    // opens nothing. Removing first keeps this true whatever the previous result was.
    upgradeBtn->removeListener (this);
    if (needUpdate)
        upgradeBtn->addListener (this);
    upgradeBtn->setButtonText (needUpdate ? "Need Update" : "Already Update");
}

// Lists the outputs of the current device type, or of the first type when the current one is not
// found. With no types at all the box stays empty.
void SettingsPanel::fillDeviceBox()
{
    audioDeviceBox->clear (juce::dontSendNotification);
    const auto& types = deviceManager.getAvailableDeviceTypes();
    juce::AudioIODeviceType* type = nullptr;
    for (auto* t : types)
        if (t->getTypeName() == deviceManager.getCurrentAudioDeviceType())
            type = t;
    if (type == nullptr && ! types.isEmpty())
        type = types[0];
    if (type == nullptr)
        return;

    // The argument false asks for output names, not input names.
    const auto names = type->getDeviceNames (false);
    for (int i = 0; i < names.size(); ++i)
        audioDeviceBox->addItem (names[i], i + 1);

    // With no open device, or one whose name is not listed, nothing is selected, and
    // onAudioDeviceChanged then applies nothing.
    if (auto* device = deviceManager.getCurrentAudioDevice())
        for (int i = 0; i < names.size(); ++i)
            if (names[i].equalsIgnoreCase (device->getName()))
                audioDeviceBox->setSelectedId (i + 1, juce::dontSendNotification);
}

// Rebuilds the two value arrays and their boxes together, so that item id and array index stay in
// step. Both boxes are refilled even when only the rate changed, because the buffer texts contain
// a duration: 512 samples are 11.6 ms at 44100 and 10.7 ms at 48000.
void SettingsPanel::fillRateAndBufferBoxes()
{
    sampleRateBox->clear (juce::dontSendNotification);
    bufferSizeBox->clear (juce::dontSendNotification);
    rates.clear();
    bufferSizes.clear();

    // These two values are shown when no device is open.
    double currentRate = 44100.0;
    int currentSize = 128;
    if (auto* device = deviceManager.getCurrentAudioDevice())
    {
        rates = device->getAvailableSampleRates();
        bufferSizes = device->getAvailableBufferSizes();
        currentRate = device->getCurrentSampleRate();
        currentSize = device->getCurrentBufferSizeSamples();
    }
    // A device that reports no list still gets one item, its current value, which the loop below
    // then selects.
    if (rates.isEmpty())
        rates.add (currentRate);
    if (bufferSizes.isEmpty())
        bufferSizes.add (currentSize);

    for (int i = 0; i < rates.size(); ++i)
    {
        sampleRateBox->addItem (rateText (rates[i]), i + 1);
        // The tolerance is smaller than the gap between neighbouring doubles at audio rates, so in
        // effect only an identical rate is selected.
        if (std::abs (rates[i] - currentRate) <= std::numeric_limits<double>::epsilon())
            sampleRateBox->setSelectedId (i + 1, juce::dontSendNotification);
    }
    for (int i = 0; i < bufferSizes.size(); ++i)
    {
        bufferSizeBox->addItem (bufferText (bufferSizes[i], currentRate), i + 1);
        if (bufferSizes[i] == currentSize)
            bufferSizeBox->setSelectedId (i + 1, juce::dontSendNotification);
    }
}

void SettingsPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box == audioTypeBox.get())
        onAudioTypeChanged();
    else if (box == audioDeviceBox.get())
        onAudioDeviceChanged();
    else if (box == sampleRateBox.get())
        onSampleRateChanged();
    else if (box == bufferSizeBox.get())
        onBufferSizeChanged();
    else
        return;

    // The box's list has closed, but the device change held the message
    // thread meanwhile, and the window does not always redraw what the list
    // covered: it is redrawn once the change is done.
    juce::Component::SafePointer<juce::Component> window (getTopLevelComponent());
    // The message runs after this call has returned, when the window may already be gone; the
    // SafePointer is then null.
    juce::MessageManager::callAsync ([window] {
        if (window != nullptr)
            window->repaint();
    });
}

namespace
{
/** Runs a device change through the hub (player detached, rates read back), or directly without one. */
juce::String applyChange (QNHostMainComponent* owner, const std::function<juce::String()>& change)
{
    return owner != nullptr ? owner->changeDeviceSetup (change) : change();
}

/** Applies the current device setup with one change made to it, on the default output channels. */
juce::String applySetup (QNHostMainComponent* owner, juce::AudioDeviceManager& deviceManager,
                         const std::function<void (juce::AudioDeviceManager::AudioDeviceSetup&)>& edit)
{
    // The lambda refers to this call's arguments, so it has to run before applyChange returns.
    return applyChange (owner, [&]
                        {
                            // The setup is read inside the change and only edited, so the fields
                            // that edit leaves alone keep their current values.
                            auto setup = deviceManager.getAudioDeviceSetup();
                            edit (setup);
                            setup.useDefaultOutputChannels = true;
                            // The argument true marks the setup as the user's explicit choice,
                            // which the device manager includes in the state it saves.
                            return deviceManager.setAudioDeviceSetup (setup, true);
                        });
}
} // namespace

// Switches the type only when it differs, then always continues down the chain: the device list is
// refilled, and the device selected there is applied, or only the rate and buffer boxes are
// refreshed when none is selected.
void SettingsPanel::onAudioTypeChanged()
{
    const auto typeName = audioTypeBox->getText();
    if (typeName.isEmpty())
        return;
    // Switching the type returns no error text, so the lambda supplies an empty string to fit
    // applyChange.
    if (typeName != deviceManager.getCurrentAudioDeviceType())
        applyChange (owner, [&] { deviceManager.setCurrentAudioDeviceType (typeName, true); return juce::String(); });
    fillDeviceBox();
    onAudioDeviceChanged();
}

void SettingsPanel::onAudioDeviceChanged()
{
    const auto deviceName = audioDeviceBox->getText();
    // The text alone is not enough: "(Device unavailable)", set below after a failure, is not
    // empty but belongs to no item, so its id is 0.
    if (deviceName.isEmpty() || audioDeviceBox->getSelectedId() == 0)
    {
        fillRateAndBufferBoxes();
        return;
    }

    const auto error = applySetup (owner, deviceManager, [&] (auto& setup) { setup.outputDeviceName = deviceName; });
    if (error.isNotEmpty())
        audioDeviceBox->setText ("(Device unavailable)", juce::dontSendNotification);
    // Runs after a failure too, so the boxes show what the device manager has now and not what was
    // asked for.
    fillRateAndBufferBoxes();
}

void SettingsPanel::onSampleRateChanged()
{
    const int id = sampleRateBox->getSelectedId();
    if (id < 1 || id > rates.size())
        return; // an empty box applies nothing
    // Id 2 stands for rates[1]. The value is copied, because the refill below clears the array.
    const double rate = rates[id - 1];
    // Choosing the rate already set does not touch the device.
    if (std::abs (deviceManager.getAudioDeviceSetup().sampleRate - rate) <= std::numeric_limits<double>::epsilon())
        return;

    applySetup (owner, deviceManager, [&] (auto& setup) { setup.sampleRate = rate; });
    // Reads the rate back from the device, so a rate it did not accept does not stay selected.
    fillRateAndBufferBoxes();
}

// Works as onSampleRateChanged does, with an exact integer comparison.
void SettingsPanel::onBufferSizeChanged()
{
    const int id = bufferSizeBox->getSelectedId();
    if (id < 1 || id > bufferSizes.size())
        return;
    const int size = bufferSizes[id - 1];
    if (deviceManager.getAudioDeviceSetup().bufferSize == size)
        return;

    applySetup (owner, deviceManager, [&] (auto& setup) { setup.bufferSize = size; });
    fillRateAndBufferBoxes();
}

void SettingsPanel::buttonClicked (juce::Button* button)
{
    if (button == upgradeBtn.get())
    {
        QNUrlOpener::open (accountPageAddress());
        return;
    }
    if (button != pluginsPathButton.get())
        return;

    // The button's text doubles as the stored path. It may be empty, and juce::File expects an
    // absolute path, so it is checked first; a path that is not an existing folder starts the
    // chooser in the home directory.
    const juce::File shown (juce::File::isAbsolutePath (pluginsPathButton->getButtonText())
                                ? juce::File (pluginsPathButton->getButtonText())
                                : juce::File());
    const auto start = shown.isDirectory() ? shown : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    juce::Component::SafePointer<SettingsPanel> self (this);
    QNHostPrompts::getCurrent().chooseFolder ("Choose a path where the plugins are located:", start,
                                              [self] (const juce::File& folder)
                                              {
                                                  // The page may be deleted while the chooser is open,
                                                  // and an empty File means that there is no folder to
                                                  // take.
                                                  if (self != nullptr && folder != juce::File())
                                                      self->choosePluginsFolder (folder);
                                              });
}

// Shows the path first, then stores it, then uses it. A folder the plug-in manager already has is
// neither stored nor scanned again.
void SettingsPanel::choosePluginsFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    if (path != pluginsPathButton->getButtonText())
        pluginsPathButton->setButtonText (path);
    if (owner == nullptr || path == owner->pluginManager.getPluginsPath())
        return;

    QNPropertyV3().setKey ("info", "Quadrel", "PluginsPath", path);
    // Reading the key back is how a failed write is noticed. The folder is still used afterwards,
    // as the message says.
    if (QNPropertyV3().readKey ("info", "Quadrel", "PluginsPath").toString() != path)
        QNHostPrompts::getCurrent().showMessage ("Couldn't store the plug-ins folder",
                                                 "The folder " + path + " could not be written to the settings; "
                                                 "it is used until Quadrel quits.");
    // startScan takes no path, so the new one has to be set before it.
    owner->pluginManager.setPluginsPath (path);
    owner->pluginManager.startScan();
}

void SettingsPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // Centres at most 470 pixels in each half, then leaves 96 on the left for the labels and 63 on
    // the right. With a page width of 1000, the left half is 500 wide, so x becomes 15 and the
    // controls start at 111 with a width of 311. Below 159 the width is 0, not negative.
    auto column = [] (int x, int width)
    {
        if (width > 470)
        {
            x += (width - 470) / 2;
            width = 470;
        }
        return juce::Rectangle<int> (x + 96, 0, juce::jmax (0, width - 96 - 63), 0);
    };
    const auto left = column (0, w / 2);
    const auto right = column (w - w / 2, w / 2);
    // Cuts a row off at the page's bottom edge: at a height of 300, the MIDI row at 250 gets 50 of
    // its 270 pixels, and a row starting below the edge gets 0.
    auto row = [h] (juce::Rectangle<int> c, int y, int height) { return c.withY (y).withHeight (juce::jlimit (0, height, h - y)); };

    pluginsPathButton->setBounds (row (left, 90, 50));
    midiDevicesSelector->setBounds (row (left, 250, 270));
    audioTypeBox->setBounds (row (right, 90, 50));
    audioDeviceBox->setBounds (row (right, 170, 50));
    sampleRateBox->setBounds (row (right, 250, 50));
    bufferSizeBox->setBounds (row (right, 330, 50));
    upgradeBtn->setBounds (w - 150, h - 54, 100, 20);
}

// Labels take their x from the controls, so resized must have placed them, but their y values are
// fixed numbers matched to its rows: "Path:" at 109 belongs to the row at 90. Moving a row means
// changing both methods.
void SettingsPanel::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    QNHostLookAndFeel::paintPanel (g, w, h, 3);

    g.setColour (juce::Colour (0xffd2d2d2));
    g.setFont (QNHostLookAndFeel::defaultFont (26.0f));
    g.drawText ("Plugins", pluginsPathButton->getX() - 50, 33, 100, 28, juce::Justification::topLeft, true);
    g.drawText ("MIDI", midiDevicesSelector->getX() - 50, 198, 100, 28, juce::Justification::topLeft, true);
    g.drawText ("Audio", audioTypeBox->getX() - 50, 33, 100, 28, juce::Justification::topLeft, true);

    g.setFont (QNHostLookAndFeel::defaultFont (16.0f));
    auto label = [&g] (const char* text, const juce::Component& control, int dx, int y, int width)
    { g.drawText (text, control.getX() + dx, y, width, 16, juce::Justification::centredLeft, true); };
    label ("Path:", *pluginsPathButton, -50, 109, 48);
    label ("Inputs:", *midiDevicesSelector, -50, 265, 57);
    label ("Type:", *audioTypeBox, -49, 108, 49);
    label ("Device:", *audioDeviceBox, -60, 187, 60);
    label ("Rate:", *sampleRateBox, -47, 269, 47);
    label ("Buffer:", *bufferSizeBox, -57, 347, 60);

    g.setColour (juce::Colour (0xff3c3c3c));
    // The divider stands where the two halves meet, 24 pixels short of the top and bottom, and
    // vanishes on a page lower than 48.
    g.fillRect (w / 2, 24, 1, juce::jmax (0, h - 48));
}
} // namespace quadrel
