/*
 * Turns the text entries of the settings store into typed fields. read() fetches the entries by
 * key, compares them without regard to case and lets a default stand wherever the text is none of
 * the accepted words, so a bad entry costs no more than its own setting.
 */
#include "QNGUserSettings.h"

#include "LocalAppInfo.h"
#include "QNProperty.h"
#include "QNSharedTables.h"

#include <juce_core/juce_core.h>

namespace
{
juce::String readInfo (const juce::String& key)
{
    return QNProperty::readKey ("info", LocalAppInfo::getAppCode(), key).toString();
}

template <size_t N>
int positionIn (const std::array<juce::String, N>& names, const juce::String& text)
{
    for (size_t i = 0; i < N; ++i)
        if (text.equalsIgnoreCase (names[i]))
            return (int) i;

    return -1;
}
} // namespace

//==============================================================================
void QNGUserSettings::read()
{
    auto isFalse = [] (const juce::String& text) { return text.equalsIgnoreCase ("false"); };
    auto isTrue = [] (const juce::String& text) { return text.equalsIgnoreCase ("true"); };

    // A flag that defaults to on is tested against "false" and one that defaults to off against
    // the word that sets it, so a missing or odd text gives the default.
    dialogsOnTop = ! isFalse (readInfo ("DlgAlwaysOnTop"));
    animationsOff = isFalse (readInfo ("AnimationEnabled"));
    tooltipsOff = isFalse (readInfo ("TooltipEnabled"));

    keyboardSkin = 1;
    if (const int p = positionIn (KeyboardSkinNames(), readInfo ("KBSkin")); p >= 0)
        keyboardSkin = p + 1;

    riffNoteDisplay = 1;
    riffExportHumanise = ! isFalse (readInfo ("riffDoesExportHum"));
    riffExportStringForce = ! isFalse (readInfo ("riffDoesExportStrF"));
    riffAutoScrollEnabled = ! isFalse (readInfo ("riffAutoScroll"));
    riffGuideStrip = true;

    // Stored counting from 0, whereas keyboardSkin above counts from 1.
    if (const int p = positionIn (riffNoteDispTypes(), readInfo ("riffNoteDisp")); p >= 0)
        riffNoteDisplay = p;

    for (int i = 0; i < 6; ++i)
    {
        // Entry 0 reads the key midiZuvazaChannel6 and defaults to 5, which is channel 6 counted
        // from zero. A text of "3" gives 2, and a number outside 1 to 16 keeps the default.
        midiZuvazaChannels[(size_t) i] = 5 - i;
        const auto text = readInfo ("midiZuvazaChannel" + juce::String (6 - i));

        if (text.isEmpty() || text.containsIgnoreCase ("NotFound"))
            continue;

        const int channel = text.getIntValue();
        if (channel >= 1 && channel <= 16)
            midiZuvazaChannels[(size_t) i] = channel - 1;
    }

    midiExportByChannel = readInfo ("midiExportMode").equalsIgnoreCase ("channel");
    midiExportModeIndex = midiExportByChannel ? 0 : 1;
    midiZuvazaEnabled = isTrue (readInfo ("midiZuvazaMode"));
    midiOutEnabled = isTrue (readInfo ("midiOut"));
}
