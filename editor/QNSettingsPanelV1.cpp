/*
 * Runs a fixed-size card on which a row of tabs chooses the visible page. The constructor creates
 * the pages hidden, then the tabs, and switches the first tab on with a notification, so the first
 * page appears through the same buttonClicked path as later ones. Tab pictures, tab positions, tab
 * buttons and page pointers are parallel arrays indexed by PageIndex, so their orders must agree.
 */
#include "QNSettingsPanelV1.h"

#include "LocalParameters.h"
#include "QNLocalisedStrings.h"
#include "QNLookAndFeelWhite.h"

#include <BinaryDataCommon.h>

namespace
{
// An embedded tab image with its length in bytes, and the untranslated key of the tab's tooltip.
struct TabPicture
{
    const char* data;
    int size;
    const char* name;
};

const TabPicture tabPictures[QNSettingsPanelV1::numPages] = {
    { BinaryDataCommon::temp_binary_data_1901, BinaryDataCommon::temp_binary_data_1901Size, "System" },
    { BinaryDataCommon::temp_binary_data_1902, BinaryDataCommon::temp_binary_data_1902Size, "MIDI" },
    { BinaryDataCommon::temp_binary_data_1903, BinaryDataCommon::temp_binary_data_1903Size, "Sample" },
    { BinaryDataCommon::temp_binary_data_1904, BinaryDataCommon::temp_binary_data_1904Size, "Riffer" },
    { BinaryDataCommon::temp_binary_data_1905, BinaryDataCommon::temp_binary_data_1905Size, "Display" },
    { BinaryDataCommon::temp_binary_data_1906, BinaryDataCommon::temp_binary_data_1906Size, "About" },
};

// Left edges 47 pixels apart: tab 5 starts at 129 + 5 * 47 = 364 and, being 27 wide, ends at 391.
constexpr int tabX[QNSettingsPanelV1::numPages] = { 129, 176, 223, 270, 317, 364 };
// The System page ends at y = 583, the other pages 30 pixels higher at 553.
const juce::Rectangle<int> systemPageBounds { 11, 60, 598, 523 };
const juce::Rectangle<int> otherPageBounds { 11, 60, 598, 493 };
} // namespace

QNSettingsPanelV1::QNSettingsPanelV1 (QNPluginExtAPI* api, QNGParameterList* list, QNInstrument* instrument,
                                      QNPluginController* controller)
    : WhiteComponent (this, false)
{
    shadow = juce::DropShadow (juce::Colour (0xff000000), 10, { 0, 0 });
    cardColour = juce::Colours::white;
    setLookAndFeel (&QNLookAndFeelWhite::getDefault());

    titleIcon = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_1900, BinaryDataCommon::temp_binary_data_1900Size);

    system = std::make_unique<SystemPage> (this, api, list, instrument);
    midi = std::make_unique<MidiPage> (this, api, list);
    sample = std::make_unique<SamplePage> (this, api, list, instrument);
    addChildComponent (*system);
    addChildComponent (*midi);
    addChildComponent (*sample);
    riffer = std::make_unique<RifferPage> (this, api, list, controller);
    addChildComponent (*riffer);
    display = std::make_unique<DisplayPage> (this, api, list, controller);
    addChildComponent (*display);
    about = std::make_unique<AboutPage> (this, api, list);
    addChildComponent (*about);
    // Plain pointers to the pages owned above, in PageIndex order, so a tab's index finds its
    // page.
    pages = { system.get(), midi.get(), sample.get(), riffer.get(), display.get(), about.get() };

    currentPage = system.get();

    for (int i = 0; i < numPages; ++i)
    {
        const auto& picture = tabPictures[i];
        auto& tab = tabs[(size_t) i];
        tab = std::make_unique<QNStateButton> (this, picture.data, picture.size, nullptr, QNParamRow(), nullptr, juce::String());
        tab->setTooltip (juce::translate (picture.name));
        // A radio group works among siblings: switching one tab on switches the others off.
        tab->setRadioGroupId (10);
        addAndMakeVisible (*tab);
    }
    // The notification reaches buttonClicked, which makes the still hidden System page visible;
    // pages must be filled by now.
    tabs[systemPage]->setToggleState (true, juce::sendNotification);

    closeButton = std::make_unique<FXClickButton> (this, BinaryDataCommon::temp_binary_data_502,
                                                   BinaryDataCommon::temp_binary_data_502Size, true);
    closeButton->hoverImage = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_462,
                                                         BinaryDataCommon::temp_binary_data_462Size);
    addAndMakeVisible (*closeButton);

    if (list != nullptr && list->userSettings().dialogsOnTop)
        setAlwaysOnTop (true);
    // A size change calls resized(), which dereferences the tabs, the pages and the close button,
    // so this follows their creation.
    setSize (windowWidth, windowHeight);
}

QNSettingsPanelV1::~QNSettingsPanelV1()
{
    // Children go in the reverse of their building order. The pages array and currentPage keep
    // their old addresses, so nothing may use them from here on.
    closeButton.reset();
    for (int i = numPages; --i >= 0;)
        tabs[(size_t) i].reset();
    about.reset();
    display.reset();
    riffer.reset();
    sample.reset();
    midi.reset();
    system.reset();
    setLookAndFeel (nullptr);
}

void QNSettingsPanelV1::resized()
{
    WhiteComponent::resized();
    for (int i = 0; i < numPages; ++i)
        tabs[(size_t) i]->setBounds (tabX[i], 22, 27, 27);
    closeButton->setBounds (580, 23, 26, 26);
    system->setBounds (systemPageBounds);
    // The pages are of different classes; the casts give the list one element type.
    for (auto* page : { (juce::Component*) midi.get(), (juce::Component*) sample.get(), (juce::Component*) riffer.get(),
                        (juce::Component*) display.get(), (juce::Component*) about.get() })
        page->setBounds (otherPageBounds);
}

void QNSettingsPanelV1::paint (juce::Graphics& g)
{
    WhiteComponent::paint (g);

    // A white line one pixel high directly below the System page, at y = 583.
    g.setColour (juce::Colours::white);
    g.fillRect (systemPageBounds.getX(), systemPageBounds.getBottom(), systemPageBounds.getWidth(), 1);

    g.drawImageAt (titleIcon, 22, 21);

    const bool chinese = QNLocalisedStrings::langType_.load() == 1;
    g.setColour (QNLookAndFeelWhite::titleColour_);
    g.setFont (chinese ? QNLookAndFeelWhite::titleCNFontInfo_.getFont() : QNLookAndFeelWhite::titleENFontInfo_.getFont());
    g.drawText (juce::translate ("Settings"), 59, 26, 200, 16, juce::Justification::centredLeft, true);
}

void QNSettingsPanelV1::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
    {
        // The change message is delivered asynchronously, so a listener that deletes the window
        // does so after this click has returned.
        setVisible (false);
        sendChangeMessage();
        return;
    }
    for (int i = 0; i < numPages; ++i)
        if (button == tabs[(size_t) i].get())
        {
            // A tab switched off by its radio group reports too: only the
            // one that is on shows its page.
            if (! button->getToggleState())
                return;
            // Hiding comes before showing, so a click on the tab of the current page leaves that
            // page visible.
            if (currentPage != nullptr)
                currentPage->setVisible (false);
            currentPage = pages[(size_t) i];
            currentPage->setVisible (true);
            return;
        }
}
