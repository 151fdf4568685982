#include "QNPresetManager.h"

#include "LocalAppInfo.h"
#include "QNProperty.h"
#include "QNSharedTables.h"
#include "LocalParameters.h"
#include "QNGuardedXml.h"

namespace
{
bool namesNoFolder (const juce::String& text)
{
    return text.isEmpty() || text.equalsIgnoreCase (QNProperty::fileNotFound)
        || text.equalsIgnoreCase (QNProperty::keyNotFound);
}
} // namespace

QNPresetManager::QNPresetManager (QNParameterList* listToUse, const juce::String& author,
                                  const juce::String& kindName, const juce::String& wildcardText,
                                  PresetType presetKind)
    : list (listToUse), kind (presetKind), name (kindName),
      wildcards (wildcardText.isEmpty() ? juce::String ("*") : wildcardText),
      defaultAuthor (author)
{
    jassert (getPathKey (kind).isNotEmpty());

    for (auto& pattern : juce::StringArray::fromTokens (wildcards, ";", ""))
        if (pattern.contains ("."))
            extensions.add (pattern.fromLastOccurrenceOf (".", false, false));

    const auto key = getPathKey (kind);
    rootPath = QNProperty::readKey ("info", LocalAppInfo::getAppCode(), key).toString();

    if (namesNoFolder (rootPath))
    {
        rootPath = getDefaultRootPath (kind);
        QNProperty::setKey ("info", LocalAppInfo::getAppCode(), key, rootPath);
    }

    if (rootPath.isNotEmpty())
        refreshPresetList();

    currentName = "Preset";
    currentPath = rootPath + "/" + "Preset." + extensions[0];
    currentAuthor = author;
    currentCategory = CATEGORIES()[0];
    currentType = "Lead";
    currentDist = "Clean";
}

QNPresetManager::~QNPresetManager() = default;

juce::String QNPresetManager::getPathKey (PresetType kind)
{
    switch (kind)
    {
        case presetGlobal:     return "GlobalPath";
        case presetCompressor: return "CompPath";
        case presetEcho:       return "EchoPath";
        case presetEQ:         return "EQPath";
        case presetReverb:     return "ReverbPath";
        case presetTune:       return "TunePath";
        case presetChordBank:  return "ChordPath";
        case presetPattern:    return "PatternPath";
        case presetRiff:       return "RiffPath";
        case presetAmp:        return "AmpPath";
        case presetFXChain:
        default:               return {};
    }
}

juce::String QNPresetManager::getDefaultRootPath (PresetType kind)
{
    auto* info = LocalAppInfo::getInstance();

    switch (kind)
    {
        case presetGlobal:     return info->getRootPath() + "/" + "Presets";
        case presetCompressor: return info->getQNPath() + "/" + "FX" + "/" + "Compressor";
        case presetEcho:       return info->getQNPath() + "/" + "FX" + "/" + "Echo";
        case presetEQ:         return info->getQNPath() + "/" + "FX" + "/" + "EQ";
        case presetReverb:     return info->getQNPath() + "/" + "FX" + "/" + "Reverb";
        case presetTune:       return info->getTunePath();
        case presetChordBank:  return info->getChordPath();
        case presetPattern:    return info->getPatternPath();
        case presetRiff:       return info->getRiffPath();
        case presetAmp:        return info->getQNPath() + "/" + "AMP" + "/" + "Zuvaza";
        case presetFXChain:
        default:               return {};
    }
}

void QNPresetManager::refreshPresetList()
{
    presetFiles.clear();

    const juce::File root (rootPath);

    if (! juce::File::isAbsolutePath (rootPath) || ! root.isDirectory())
        return;

    for (const auto& entry : juce::RangedDirectoryIterator (root, true, wildcards, juce::File::findFiles))
        presetFiles.add (entry.getFile());

    std::sort (presetFiles.begin(), presetFiles.end());
}

void QNPresetManager::usePreset (const juce::String& path, bool notify)
{
    for (int i = 0; i < presetFiles.size(); ++i)
    {
        const auto& file = presetFiles.getReference (i);
        if (! file.getFullPathName().equalsIgnoreCase (path))
            continue;

        currentIndex = i;
        currentPath = file.getFullPathName();
        currentName = file.getFileNameWithoutExtension();
        if (notify && onCurrentPresetChanged)
            onCurrentPresetChanged();
        return;
    }
}

juce::Result QNPresetManager::loadPreset (const juce::String& path)
{
    lastNotice.clear();
    auto* table = dynamic_cast<QNGParameterList*> (list);
    if (table == nullptr)
        return juce::Result::fail ("No parameter table to load presets into");

    auto result = juce::Result::ok();
    switch (kind)
    {
        case presetGlobal:
            if (juce::String reason; ! loadGlobalPreset (path, reason))
                result = juce::Result::fail ("The file is not a preset of the instrument: " + path
                                             + (reason.isNotEmpty() ? " (" + reason + ")" : juce::String()));
            break;
        case presetCompressor:
        case presetEcho:
        case presetEQ:
        case presetReverb:
            result = table->loadFXPreset (path, kind, &lastNotice);
            break;
        case presetAmp:
            result = table->loadAmpPreset (path);
            break;
        default:
            return juce::Result::fail (name + " presets are not loaded here");
    }
    if (result.wasOk())
        usePreset (path, true);
    return result;
}

bool QNPresetManager::loadGlobalPreset (const juce::String& path, juce::String& reason)
{
    auto* table = dynamic_cast<QNGParameterList*> (list);
    if (table == nullptr || ! juce::File::isAbsolutePath (path))
        return false;

    const auto result = QNGuardedXml::parseFile (juce::File (path), QNGuardedXml::Kind::state);
    reason = result.error;
    return result.root != nullptr && table->loadState (*result.root);
}
