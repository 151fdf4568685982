#pragma once

#include <juce_core/juce_core.h>

/** The one way a file the user keeps (presets, ratings, riffs, banks,
    patterns, tuning files, MIDI exports, settings, saved states) is written.

    The new contents go to a temporary file beside the target. Every write is
    checked, short ones included (a nearly full disk or a file size limit
    takes part of a write and refuses the rest), the temporary file is synced
    to the disk and closed, and only then renamed over the target. On any
    failure the temporary file is removed, the target keeps its old bytes,
    and the reason is given in words a user can act on.

    Threading: any thread except the audio thread (it touches the disk). */
class QNSafeFileWriter
{
public:
    /** How the temporary file beside the target is named. */
    enum class TemporaryName
    {
        hidden,  ///< ".<name>_temp<hex>.<extension>"
        visible  ///< "<name>_temp<hex>.<extension>"
    };

    /** A free name for the temporary file of target (not created). */
    static juce::File temporaryFor (const juce::File& target, TemporaryName naming);

    /** Replaces target with size bytes from data through a temporary file.
        False, with the reason in error, when anything fails; target is then
        left as it was and no temporary file remains. */
    static bool replace (const juce::File& target, const void* data, size_t size, juce::String& error,
                         TemporaryName naming = TemporaryName::hidden);

    /** Replaces target with a copy of the regular file source, as replace does. */
    static bool copyReplacing (const juce::File& source, const juce::File& target, juce::String& error,
                               TemporaryName naming = TemporaryName::hidden);

    /** Creates file (which must not exist) with a copy of the regular file
        source and syncs it to the disk. False, with the reason in error and no
        file left behind, when anything fails. */
    static bool copyToNew (const juce::File& source, const juce::File& file, juce::String& error);
};
