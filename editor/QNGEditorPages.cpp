#include "QNGEditorPages.h"

#include "PluginProcessor.h"
#include "QNGFretBoard.h"
#include "QNGMainPanel.h"
#include "QNAmpPanel.h"
#include "QNAmpPictures.h"
#include "QNFXPanelV2.h"
#include "QNImageControl.h"
#include "QNLookAndFeelV1.h"

#include <BinaryDataCommon.h>

QNGEditorPages::MainPage QNGEditorPages::makeMainPage (OrvoAudioProcessor& processor)
{
    auto panel = std::make_unique<QNGMainPanel> (processor);
    auto* p = panel.get();
    MainPage page;
    page.checkKeyboardState = [p] { p->checkKeyboardState(); };
    page.setKeyboardSkin = [p] (int skin) { p->keyboardComponent->setSkin (skin); };
    // The page picks the keyboard's tooltip table from the strum mode itself.
    page.useStrumTooltips = [p] (bool) { p->checkKeyboardState(); };
    page.component = std::move (panel);
    return page;
}

std::unique_ptr<juce::Component> QNGEditorPages::makeAmpPage (OrvoAudioProcessor& processor)
{
    return std::make_unique<QNAmpPanel> (QNAmpPictures::load (QNAmpPictures::page()), processor, processor.getParameterList(),
                                         processor.getAmpMeters());
}

std::unique_ptr<juce::Component> QNGEditorPages::makeFretboard (OrvoAudioProcessor& processor)
{
    return std::make_unique<QNGFretBoard> (processor);
}

QNGPageTable::Entry QNGEditorPages::effectsPageEntry (OrvoAudioProcessor& processor)
{
    QNGPageTable::Entry entry;
    entry.name = "fx";
    entry.build = [&processor]() -> std::unique_ptr<juce::Component> {
        auto pageArea = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_1100, BinaryDataCommon::temp_binary_data_1100Size);
        auto page = std::make_unique<FXPanelWrapped> (pageArea, &processor, &processor.getParameterList());
        page->setLookAndFeel (&QNLookAndFeelV1::getDefault());
        return page;
    };
    entry.shown = [] (juce::Component& page) {
        if (auto* wrapped = dynamic_cast<FXPanelWrapped*> (&page))
            wrapped->fxPanel->enableOpenGL();
    };
    entry.hidden = [] (juce::Component& page) {
        if (auto* wrapped = dynamic_cast<FXPanelWrapped*> (&page))
            wrapped->fxPanel->disableOpenGL();
    };
    return entry;
}
