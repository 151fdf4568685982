/*
 * Builds the preset managers of an instance and finds them again by kind. The lookup relies on
 * positions: the effect managers sit in a fixed order, and the tuning managers follow the database
 * order of LocalAppInfo. createPresetManagers has to run before an effect kind is asked for,
 * because those entries are indexed without a size check.
 */
#include "QNGFilesAndPresets.h"

#include "LocalAppInfo.h"

QNGFilesAndPresets::~QNGFilesAndPresets() = default;

//==============================================================================
void QNGFilesAndPresets::createPresetManagers (QNParameterList* owner, const juce::String& author)
{
    auto* info = LocalAppInfo::getInstance();
    // The author is captured by reference, which holds because the lambda is used only during this
    // call. The database name affects nothing but the wildcard.
    auto make = [owner, &author] (PresetType kind, const juce::String& dbName = {})
    {
        return std::make_unique<QNPresetManager> (owner, author, QNPresetManager::getLabel (kind),
                                                  QNPresetManager::getWildcard (kind, dbName), kind);
    };

    globalPresetManager = make (presetGlobal);

    for (int i = 0; i < info->getNumSupportedDB(); ++i)
        tunePresetManagers.push_back (make (presetTune, info->getSupportedDBName (i)));

    // getPresetManager reads these by index 0 to 3, so a change of order here needs the same
    // change there.
    fxPresetManagers.push_back (make (presetCompressor));
    fxPresetManagers.push_back (make (presetEQ));
    fxPresetManagers.push_back (make (presetEcho));
    fxPresetManagers.push_back (make (presetReverb));
    riffPresetManager = make (presetRiff);
    chordPresetManager = make (presetChordBank);
    patternPresetManager = make (presetPattern);
    ampPresetManager = make (presetAmp);
}

QNPresetManager* QNGFilesAndPresets::getPresetManager (int kind, const juce::String& dbName) const
{
    switch (kind)
    {
        case presetGlobal:     return globalPresetManager.get();
        case presetCompressor: return fxPresetManagers[0].get();
        case presetEQ:         return fxPresetManagers[1].get();
        case presetEcho:       return fxPresetManagers[2].get();
        case presetReverb:     return fxPresetManagers[3].get();
        case presetChordBank:  return chordPresetManager.get();
        case presetPattern:    return patternPresetManager.get();
        case presetRiff:       return riffPresetManager.get();
        case presetAmp:        return ampPresetManager.get();

        case presetTune:
        {
            auto* info = LocalAppInfo::getInstance();
            // The position of the matching name is the position of its manager: a match on the
            // third name returns entry 2. The second bound covers a list with fewer managers than
            // names.
            for (int i = 0; i < info->getNumSupportedDB() && i < (int) tunePresetManagers.size(); ++i)
                if (dbName == juce::String (info->getSupportedDBName (i)))
                    return tunePresetManagers[(size_t) i].get();
            return nullptr;
        }

        default:
            return nullptr;
    }
}
