#pragma once

#include "QNTab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class QNLabel;
class QNPluginController;
class QNTabPlayer;
struct QNTabSong;

/** The upper part of the tab page: the song's title, tab author and tempo and
    the shown track's capo over a horizontally scrolling tab view (QNTab).

    Tab files dropped on it load into the player; a successful drop sends a
    change message (the page refreshes itself and records the path, see
    getDroppedPath), a failed one calls onDropFailed with the loader's reason.
    The extension check ignores case and looks at the file name only.

    Threading: message thread only. */
class QNTabViewer : public juce::Component,
                    public juce::FileDragAndDropTarget,
                    public juce::ChangeBroadcaster
{
public:
    QNTabViewer (QNTabPlayer& player, QNPluginController* controller);
    ~QNTabViewer() override;

    void resized() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** Shows the loaded song's title, author and tempo. */
    void songLoaded();
    /** Shows track k's capo and draws it with the mark at place; the view
        centres the place. */
    void trackSelected (int trackIndex, QNTab::Place place);
    /** One follow step: marks place and scrolls by the follow rule. */
    void follow (QNTab::Place place);

    /** Loads a dropped file; the player's load unless set. */
    std::function<bool (const juce::String& path)> loadFile;
    /** True while the player plays: drops are refused then. */
    std::function<bool()> isPlayerRunning;
    /** Told the path and the reason when a dropped file does not load. */
    std::function<void (const juce::String& path, const juce::String& reason)> onDropFailed;

    /** The path of the last file loaded by a drop. */
    juce::String getDroppedPath() const { return droppedPath; }

    /** True for the names of the tab files the player reads (.gp3, .gp4, .gp5,
        .gpx, any case). */
    static bool isTabFileName (const juce::String& path);
    QNTab& getTab() noexcept { return *tab; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Label& getTitleLabel() noexcept { return *title; }
    juce::Label& getAuthorLabel() noexcept { return *author; }
    juce::Label& getTempoLabel() noexcept { return *tempo; }
    juce::Label& getCapoLabel() noexcept { return *capo; }

private:
    QNTabPlayer& player;
    std::unique_ptr<juce::Label> title, author, tempo, capo;
    juce::Viewport viewport;
    QNTab* tab = nullptr; // owned by the viewport
    juce::String droppedPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNTabViewer)
};
