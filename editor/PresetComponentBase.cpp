#include "PresetComponentBase.h"

#include "LocalAppInfo.h"
#include "LocalParameters.h"
#include "PresetImages.h"
#include "QNInstrument.h"
#include "QNLookAndFeelV1.h"
#include "QNLookAndFeelWhite.h"

QNPresetManager* getTuneFileManager (QNGParameterList* list, QNInstrument* instrument)
{
    if (list == nullptr || instrument == nullptr)
        return nullptr;
    auto* info = LocalAppInfo::getInstance();
    const auto loaded = list->loadedDatabaseName (instrument);
    for (int i = 0; i < info->getNumSupportedDB() && i < (int) list->files().tunePresetManagers.size(); ++i)
        if (loaded == juce::String (info->getSupportedDBName (i)))
            return list->files().tunePresetManagers[(size_t) i].get();
    return nullptr;
}

PresetComponentBase::PresetComponentBase (QNGParameterList* list, PresetType kind, QNInstrument* instrument, bool whiteVariant)
    : white (whiteVariant), presetType (kind), parameterList (list),
      presetManager (list == nullptr ? nullptr
                                     : (kind == presetTune ? getTuneFileManager (list, instrument) : list->files().getPresetManager (kind)))
{
    using namespace presetimages;
    const auto prev = white ? prevWhite() : prevDark();
    const auto next = white ? nextWhite() : nextDark();
    const auto save = white ? saveWhite() : saveDark();
    prevButton = std::make_unique<FXClickButton> (this, prev.data, prev.size, true);
    nextButton = std::make_unique<FXClickButton> (this, next.data, next.size, true);
    saveButton = std::make_unique<FXClickButton> (this, save.data, save.size, true);
    if (white)
        for (auto* b : { prevButton.get(), nextButton.get(), saveButton.get() })
            b->hoverImage = hoverOverlay().image();

    const auto face = white ? loadWhite() : loadDark();
    loadButton = std::make_unique<FXClickTextButton> (this, face.data, face.size);
    loadButton->hasTextColourOverride = true;
    loadButton->textColourOverride = white ? juce::Colours::black : juce::Colours::white;
    if (white)
        loadButton->setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    else
        loadButton->setLookAndFeel (&QNLookAndFeelV1::getDefault());

    for (auto* b : { static_cast<juce::Button*> (prevButton.get()), static_cast<juce::Button*> (nextButton.get()),
                     static_cast<juce::Button*> (saveButton.get()), static_cast<juce::Button*> (loadButton.get()) })
        addAndMakeVisible (*b);

    prevButton->setTooltip (juce::translate ("PresetPrev"));
    nextButton->setTooltip (juce::translate ("PresetNext"));
    saveButton->setTooltip (juce::translate ("PresetSave"));
    loadButton->setTooltip (juce::translate ("PresetLoad"));
}

PresetComponentBase::~PresetComponentBase()
{
    loadButton->setLookAndFeel (nullptr);
}

void PresetComponentBase::resized()
{
    prevButton->setBounds (0, 0, 26, 26);
    loadButton->setBounds (29, 0, white ? 200 : 150, 26);
    nextButton->setBounds (white ? 232 : 182, 0, 26, 26);
    saveButton->setBounds (white ? 264 : 214, 0, 26, 26);
}

void PresetComponentBase::setDisplayedName (const juce::String& name)
{
    if (loadButton->getButtonText() != name)
        loadButton->setButtonText (name);
}
