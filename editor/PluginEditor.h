#pragma once

#include "QNGEditorHeader.h"
#include "QNGEditorPages.h"
#include "QNGPageTable.h"
#include "QNGStrumToggleBinding.h"
#include "QNTooltipOnDemand.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class OrvoAudioProcessor;
class QNGEditorFlags;
class QNGParameterList;
class QNRiffPanelV3;
class QNSampleEditorWindowV1;
class QNSettingsPanelV1;
class QNUpdateCheck;
class UncoveredAreaWatch;

/** The plug-in's window, 1250 x 580 and not resizable: the header over one
    page at a time. The window itself is a shell: the header (QNGEditorHeader)
    owns and lays out the upper part, the page table (QNGPageTable) builds and
    switches the pages, and QNGEditorFlags carries the controller's refresh
    actions; "S-Strum Toggle" reaches the window through its own binding.

    Everything that must survive the window (the page shown, tunings,
    database) lives in the processor and its parameter list; a new window
    reads it back. While a sample database loads the window shows the busy
    indicator and is disabled; it re-checks at every tick while busy, so the
    busy state ends even when the load ended while it was hidden. After a
    failed load it paints the "LoadSamplesFailed" banner.

    While the window is on screen its display frames time the controller's
    100 ms refresh (QNPluginController::displayFrame), so that the refresh
    shares the wake-up of the window's own repaint check.

    Threading: message thread only. The processor's load-end message is
    delivered there by juce::ChangeBroadcaster. */
class OrvoAudioProcessorEditor : public juce::AudioProcessorEditor,
                                 public juce::ChangeListener,
                                 public juce::Button::Listener,
                                 private juce::Timer
{
public:
    static constexpr int windowWidth = 1250;
    static constexpr int windowHeight = 580;
    /** Period of the busy re-check. */
    static constexpr int busyCheckMs = 100;

    /** Builds the window on its processor. */
    explicit OrvoAudioProcessorEditor (OrvoAudioProcessor& processor);
    /** The processor's window maker (OrvoAudioProcessor::setEditorMaker). */
    static juce::AudioProcessorEditor* make (OrvoAudioProcessor& processor);
    ~OrvoAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    /** On a new native window: lets go of a pointer button that the previous
        window took down and never saw released (see releaseLostButtons). */
    void parentHierarchyChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;

    /** @name Refresh actions (QNGEditorFlags) */
    ///@{
    void showKeyboardSkin();
    void strokePick (bool down);
    void placePickAtNewestNote();
    void applyTooltipSetting();
    void repaintFretboard();
    void checkKeyboardState();
    void showStringMarker();
    void showCurrentDatabase();
    ///@}

    /** Sets the open pop-up windows always on top or not, after the setting. */
    void applyAlwaysOnTop();

    /** The settings window while it is open, else null. */
    QNSettingsPanelV1* getSettingsWindow() noexcept { return settingsWindow.get(); }
    /** The sample editor window while it is open, else null. */
    QNSampleEditorWindowV1* getSampleEditorWindow() noexcept { return sampleEditorWindow.get(); }
    /** Removes and deletes the sample editor window at once, without asking
        (its samples are about to go, or the window is closing). */
    void closeSampleEditorWindow();

    /** Pick and keyboard tooltips after "S-Strum Toggle" changed. */
    void strumToggleChanged();

    /** The riff page, null until it was first shown. */
    QNRiffPanelV3* getRiffPage() const;
    /** Switches to the riff page as its tab does and refreshes it from the riff. */
    void showRiffPage();

    /** True while the busy indicator shows (a database loads). */
    bool isBusy() const noexcept { return busy; }
    /** True when the window paints the failed-load banner. */
    bool showsLoadFailure() const;
    /** The effects page may render through OpenGL (setting "GLEnabled"). */
    bool isOpenGLEnabled() const noexcept { return openGLEnabled; }

    QNGEditorHeader& getHeader() noexcept { return header; }
    QNGPageTable& getPages() noexcept { return *pages; }
    /** The tooltip display: null while tooltips are switched off, and while the
        pointer is not moving over the window (see QNTooltipOnDemand). */
    juce::TooltipWindow* getTooltipWindow() noexcept { return tooltips != nullptr ? tooltips->getWindow() : nullptr; }
    OrvoAudioProcessor& getOrvoProcessor() noexcept { return orvo; }

    /** The fretboard's bounds in the window. */
    static const juce::Rectangle<int> fretBoardBound_;
    /** Top-left corner of the string-mode marker per slot; slot k shows string 5 - k. */
    static const int strManX_[6];
    static const int strManY_[6];
    /** Tuner texts by [tuner i * 3 + tuning step t] (t = minus the tuner value). */
    static const char* const tunerTexts1_[18];
    static const char* const tunerTexts2_[18];

private:
    /** Delivers the release of a pointer button the toolkit still holds down
        while the real buttons are up (lost with a window closed under it). */
    static void releaseLostButtons (juce::Component& window);
    void setBusy (bool shouldBeBusy);
    /** Ends what a drag cut short by the window's closing left open. */
    void endInterruptedGestures();
    void timerCallback() override;
    void tunerChanged();
    /** Shows a page as a click on its tab does, the tab lit; nothing for a
        page without a tab or not registered. */
    void showPageOfTab (const juce::String& name);
    static bool readOpenGLSetting();
    void openSettingsWindow();
    void closeSettingsWindow();
    void openSampleEditorWindow();

    OrvoAudioProcessor& orvo;
    QNGParameterList& paramList;
    /** Counted present before any part reads the processor. */
    const bool countedPresent;
    juce::Image backgroundImage, overlayImage;
    std::unique_ptr<QNTooltipOnDemand> tooltips;
    QNGEditorHeader header;
    QNGEditorPages::MainPage mainPage;
    const bool openGLEnabled;
    std::unique_ptr<QNGPageTable> pages;
    std::unique_ptr<QNGStrumToggleBinding> strumBinding;
    bool busy = false;
    std::unique_ptr<QNUpdateCheck> updateCheck;
    /** One settings window per editor; it lives on the desktop, not in the window. */
    std::unique_ptr<QNSettingsPanelV1> settingsWindow;
    /** One sample editor window per editor, on the desktop too. */
    std::unique_ptr<QNSampleEditorWindowV1> sampleEditorWindow;
    std::unique_ptr<QNGEditorFlags> flags;
    /** The window's display frames, which time the controller's refresh while
        the window is on screen (one wake-up with the repaint instead of two). */
    std::unique_ptr<juce::VBlankAttachment> frames;
    /** Paints again what the plug-in's closed menus and windows uncover. */
    std::unique_ptr<UncoveredAreaWatch> uncoveredAreas;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvoAudioProcessorEditor)
};
