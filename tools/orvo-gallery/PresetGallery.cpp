/*
 * Sets up a throwaway set of product folders, generates preset files under it and renders the
 * preset bars, browser windows and save dialogs into images that go to a callback. The folder's
 * path sits in one function-local static shared by the three public functions:
 * prepareGalleryFolders sets it, shootPresetViews writes and scans its trees below it, and
 * removeGalleryFolders deletes it. They have to run in that order, because the path is empty until
 * the first has run.
 */
#include "PresetGallery.h"

#include "FXPresetSaveDialog.h"
#include "GlobalPresetSaveDialog.h"
#include "LocalParameters.h"
#include "PresetComponent.h"
#include "PresetContent.h"
#include "PresetTreeItem.h"
#include "QNLocalisedStrings.h"
#include "LocalAppInfo.h"
#include "QNPresetLoadingWindow.h"
#include "SamplesComponent.h"
#include "support/PresetTrees.h"

#include <cstdlib>

namespace
{
// Returned by reference so that prepareGalleryFolders can assign the path the other functions read
// later.
juce::File& galleryFolder()
{
    static juce::File folder;
    return folder;
}

// Keeps handling queued messages until the time is up, so timers, async updates and repaints get
// their turn before a picture. A bare sleep would block this thread and leave them waiting. The
// one-millisecond sleep applies when the queue is empty and avoids a busy loop.
void settle (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

juce::Image snapshotOf (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f); }

/** A small tree of whole-instrument presets and one of amplifier presets. */
void writeTrees (const juce::File& globals, const juce::File& amps)
{
    const char* names[] = { "Clean Strum", "Crunch Rhythm", "Lead Solo", "Ambient Pad", "Metal Chug" };
    const char* types[] = { "Strum", "Rhythm", "Lead", "Ambience", "Rhythm" };
    const char* dists[] = { "Clean", "Overdrive", "Distortion", "Clean", "Metal" };
    const char* categories[] = { "Pop", "Rock", "Blues", "Other", "Metal" };
    // Gives the rows differing values so that sorting has a visible effect. For i = 1 this writes
    // "Crunch Rhythm.orvostate" with Rating 1, Lib "Neck" and the number 1700000000 + 86400 =
    // 1700086400.
    for (int i = 0; i < 5; ++i)
        presettrees::write (globals, names[i] + juce::String (".orvostate"), "QNE_STATE",
                            "Author=\"Norvik\" Category=\"" + juce::String (categories[i]) + "\" Rating=\"" + juce::String (i % 6)
                                + "\" Type=\"" + types[i] + "\" Dist=\"" + dists[i] + "\" Lib=\"" + (i % 2 ? "Neck" : "Bridge") + "\"",
                            {}, 1700000000 + i * 86400);
    // The slashes put these presets in subfolders, with Encore nested inside Live. They carry no
    // Rating, so the views also meet presets with missing attributes.
    presettrees::write (globals, "Live/Stage Lead.orvostate", "QNE_STATE", "Category=\"Rock\" Type=\"Lead\"", {}, 1705000000);
    presettrees::write (globals, "Live/Encore/Last Song.orvostate", "QNE_STATE", "Category=\"Rock\"", {}, 1706000000);
    presettrees::write (globals, "Studio/Dry.orvostate", "QNE_STATE", "Category=\"Jazz\"", {}, 1707000000);
    // Passes "Compressor" where the other .orvostate files pass "QNE_STATE", which makes this the
    // damaged row.
    presettrees::write (globals, "Broken.orvostate", "Compressor");
    for (auto* n : { "British Crunch", "Clean Twin", "High Gain" })
        presettrees::write (amps, n + juce::String (".gamp"), "amp", "Author=\"Norvik\" Category=\"Rock\" Rating=\"3\"", {}, 1700000000);
}
} // namespace

void prepareGalleryFolders()
{
    auto& folder = galleryFolder();
    // The current time in milliseconds in the name keeps separate runs apart.
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getChildFile ("orvo-gallery-" + juce::String (juce::Time::currentTimeMillis()));
    for (auto [name, sub] : { std::pair { "NORVIK_APPS_DIR", "Applications" }, { "XDG_DATA_HOME", "data" },
                              { "XDG_CONFIG_HOME", "config" }, { "XDG_CACHE_HOME", "cache" }, { "HOME", "home" } })
    {
        // The final 1 lets setenv replace a value the user's environment already has. setenv
        // copies the text, so the temporary string may go away afterwards.
        folder.getChildFile (sub).createDirectory();
        ::setenv (name, folder.getChildFile (sub).getFullPathName().toRawUTF8(), 1);
    }
    // The zone of the times the lists show.
    ::setenv ("TZ", "UTC", 1);
}

void removeGalleryFolders()
{
    // An unset path equals a default File, so calling this without prepareGalleryFolders deletes
    // nothing.
    if (galleryFolder() != juce::File())
        galleryFolder().deleteRecursively();
}

void shootPresetViews (const std::function<void (const juce::String&, const juce::String&, const juce::Image&)>& add)
{
    const auto globals = galleryFolder().getChildFile ("Presets"), amps = galleryFolder().getChildFile ("Amp");
    writeTrees (globals, amps);
    QNGParameterList list (nullptr, nullptr, nullptr);
    for (auto [kind, folder] : { std::pair { presetGlobal, globals }, std::pair { presetAmp, amps } })
    {
        auto& m = *list.files().getPresetManager (kind);
        m.fillTreeNode (m.root, folder.getFullPathName(), false);
        m.refreshPresetList();
    }
    // Chosen before any view is built, so the bars and windows are created with this preset
    // already in use.
    list.files().globalPresetManager->usePreset (globals.getChildFile ("Lead Solo.orvostate").getFullPathName(), false);
    const juce::String family ("presets");
    // English captions from the shipped translation file, as the plug-in
    // shows them.
    QNLocalisedStrings::initialiseLanguage (LocalAppInfo::getInstance()->getAppName(), ORVO_TRANSLATION_DIR);

    {
        PresetComponent dark (&list, presetGlobal, nullptr);
        dark.setSize (PresetComponentBase::darkWidth, PresetComponentBase::height);
        // Never painted; it lends its size to the image, which is 20 pixels larger than the bar
        // each way. Drawing the bar at 10, 10 then leaves a 10 pixel margin on every side.
        juce::Component backing;
        backing.setSize (dark.getWidth() + 20, dark.getHeight() + 20);
        juce::Image image (juce::Image::ARGB, backing.getWidth(), backing.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff1c1d20));
        g.drawImageAt (snapshotOf (dark), 10, 10);
        add (family, "bar-dark", image);

        SamplesComponent white (&list, nullptr);
        white.setSize (PresetComponentBase::whiteWidth, PresetComponentBase::height);
        juce::Image whiteImage (juce::Image::ARGB, white.getWidth() + 20, white.getHeight() + 20, true);
        juce::Graphics wg (whiteImage);
        wg.fillAll (juce::Colour (0xfff6f6f6));
        wg.drawImageAt (snapshotOf (white), 10, 10);
        add (family, "bar-white-tuning", whiteImage);
    }

    for (auto kind : { presetGlobal, presetAmp })
    {
        QNPresetLoadingWindow window (nullptr, &list, kind);
        auto& content = *window.content;
        // Refreshes, filters and updates the tree directly, in that order, before the window is
        // shown.
        content.presetManager.refreshContent();
        content.doFiltering();
        content.tree.update (false);
        window.setVisible (true);
        settle (60);
        const juce::String name = kind == presetGlobal ? "browser-global" : "browser-amp";
        add (family, name, snapshotOf (window));
        // The amplifier browser gets one picture; the sorted and searched ones below are for the
        // global browser.
        if (kind != presetGlobal)
            continue;
        // Sorted by rating, a folder opened, the search across folders.
        content.sortOrderChanged (8, false);
        // The lookup can return null, in which case the picture is still taken, with the folder
        // left as it was.
        if (auto* live = content.tree.findTreeItem (content.tree.getRootPresetItem(), "Live"))
            live->setOpen (true);
        settle (30);
        add (family, name + "-sorted-open", snapshotOf (window));
        // The synchronous notification runs the label's listeners before setText returns, so
        // settle has just their follow-up work to wait for. The same window is reused, so the sort
        // order set above carries over.
        content.searchLabel->setText ("rock", juce::sendNotificationSync);
        settle (30);
        add (family, name + "-search", snapshotOf (window));
    }

    {
        // A component snapshot paints straight into an image, so the dialogs need not be made
        // visible first.
        FXPresetSaveDialog effect (nullptr, &list, presetAmp);
        add (family, "dialog-amp", snapshotOf (effect));
        GlobalPresetSaveDialog global (nullptr, &list, nullptr);
        add (family, "dialog-global", snapshotOf (global));
    }
    // The other families keep their untranslated keys.
    QNLocalisedStrings::resetForTesting();
}
