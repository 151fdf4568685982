#pragma once

#include "FXClickButton.h"
#include "FXComboBox.h"
#include "FXStateButton.h"
#include "QNBendMap.h"
#include "QNExportClickButton.h"
#include "QNGRiffGridLink.h"
#include "QNLabel.h"
#include "QNPopUpClickButtonV1.h"
#include "QNRadioButton.h"
#include "QNRadioButtonManager.h"
#include "QNRiffFileOperations.h"
#include "QNRiffLoadWindowV1.h"
#include "QNRiffSaveWindowV1.h"
#include "QNRiffPageRules.h"
#include "QNRiffViewerV2.h"
#include "QNTextSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class OrvoAudioProcessor;
class QNERiffer;
class QNGParameterList;
class QNGRiffCommands;
class QNRiffDicePanelV3;
class QGLocalPluginController;

/** The riff editor page (1250 x 290, the lower half of the plug-in window):
    the riff's name, the note attribute row for the selected notes, the ruler
    and note grid (QNRiffViewerV2), the measure slider with its jump buttons,
    and the tool bar (export, File and Edit menus, the grid's tools, audition,
    metronome, insert velocity, dice, legato, restrict, play, tempo sync and
    tempo, time signature, quantize). It opens the dice panel and the bend
    editor as floating windows of its own, and runs the riff file operations
    (QNRiffFileOperations).

    Bound controls (audition, metronome, insert velocity, play, sync, and the
    dice panel's boxes) write their rows through the processor with gestures
    and follow automation at the controller's tick. Note attributes are set
    through the grid (setAttribute, editOperation); every gesture on the page
    that changes the riff ends in one undo step of the riffer (riffModified).
    Grid changes of the riff as a whole go through the riffer's own calls
    (setTimeSignature, setQuantize, applySync): the page never writes the
    riffer's clock.

    Floating windows (dice panel, bend editor) are placed on the display that
    shows the page, hidden at once when closed and deleted after the click
    that closed them; the page's destructor deletes them, the file operations'
    pending questions and the save window.

    Its source is over 1,000 lines: the page has some forty controls whose
    handlers all edit the one riff and grid selection the page holds; the
    work that is not the page's (riff commands, file operations, the dice
    window, the grid's link to the riffer) already lives in classes of its own.

    Threading: message thread. */
class QNRiffPanelV3 : public juce::Component,
                      private juce::ComponentListener,
                      public juce::ChangeListener,
                      public juce::Button::Listener,
                      public juce::Slider::Listener,
                      public juce::ComboBox::Listener
{
public:
    static constexpr int pageWidth = 1250;
    /** The bend box's tooltips: as a rule, and for a note on an open string
        while the poly bender is off (such a note plays unbent). */
    static constexpr const char* bendTypeTip = "Note Bend Type";
    static constexpr const char* openStringBendTip =
        "Note Bend Type\n*An open string plays unbent unless Poly Bender is on (Settings).";
    static constexpr int pageHeight = 290;
    /** Where the viewer lies on the page. */
    static constexpr int viewerX = 40;
    static constexpr int viewerY = 49;
    /** Offsets from the page's top-left on screen of the floating windows. */
    static constexpr int dicePanelOffsetX = 500, dicePanelOffsetY = -249;
    static constexpr int bendEditorOffsetX = 500, bendEditorOffsetY = -177;

    /** The File menu's texts (entry 0 empty, 1 to 6 the operations). */
    static const std::array<juce::String, 7>& fileMenuItem_();

    explicit QNRiffPanelV3 (OrvoAudioProcessor& processor);
    ~QNRiffPanelV3() override;

    //==============================================================================
    /** Fills and shows the note attribute row from the grid's selection. */
    void checkMapStatus();
    /** Enables the editing controls, or freezes them while the riff plays. */
    void updateControlsStatus (bool playing);
    /** Shows the host tempo (sync on) or the riff's tempo slider. */
    void syncChanged();
    /** Lays out the measure jump buttons for the riff's measure count. */
    void onNumMeasuresChanged();
    /** Brings the page in line with the riffer's riff after it was replaced. */
    void riffChanged();
    /** Runs one File operation (QNRiffFileOperations::Operation). */
    void fileOperation (int operation);
    /** Plays a chord strum the grid asks for. */
    void onRiffStrumClicked (const QNRiffNote& strum);

    /** The host tempo label's refresh (update flag 0). */
    void showHostTempo();
    /** Repaints the grid and follows playback (update flag 6). */
    void followPlayback();
    /** Applies the dialog-on-top setting to the floating windows (update flag 12). */
    void applyWindowsOnTop();

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void visibilityChanged() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    //==============================================================================
    /** @name Parts (the editor and the tests reach them) */
    ///@{
    QNRiffViewerV2& getViewer() noexcept { return *riffViewer; }
    QNRiffMapV2& getGrid() noexcept { return *riffMap; }
    QNRiffFileOperations& getFileOperations() noexcept { return *fileOperations; }
    /** The open dice panel, null while closed. */
    QNRiffDicePanelV3* getDicePanel() const noexcept { return dicePanel.get(); }
    /** The open bend editor, null while closed. */
    QNBendMap* getBendEditor() const noexcept { return bendEditor.get(); }
    int getShownMeasureButtons() const noexcept { return shownMeasureButtons; }
    /** The riff browser window (hidden until Load shows it). */
    QNRiffLoadWindowV1* getLoadWindow() const noexcept { return riffLoadWindow.get(); }
    /** The save window of the last Save As, null before the first. */
    QNRiffSaveWindowV1* getSaveWindow() const noexcept { return riffSaveWindow.get(); }
    ///@}

    /** Shows the riff browser, refreshed (the Load operation). */
    void showLoadWindow();
    /** Shows a new save window filled from the riff (the Save As operation). */
    void showSaveWindow();
    /** After the save window wrote the riff: the page and the riffer's grid follow it. */
    void riffSaved();

    /** Opens the dice panel, or brings the open one to the front at its place. */
    void openDicePanel();
    /** Opens a new bend editor for the first selected note. */
    void openBendEditor();
    /** Closes the dice panel (hidden at once, deleted after the current event). */
    void closeDicePanel();
    /** Closes the bend editor the same way. */
    void closeBendEditor();
    /** Rolls the dice (the dice panel's roll button). */
    void rollDice();

    std::unique_ptr<QNLabel> riffNameLabel;
    std::unique_ptr<juce::ImageComponent> pitchIcon, velocityIcon, offVelocityIcon, strumTimeIcon, expressionIcon,
        vibratoIcon, bendIcon, durationIcon;
    std::unique_ptr<FXComboBox> pitchBox, strumDirectionBox, articulationBox, fxTypeBox, legatoBox, chordRootBox,
        chordTypeBox, chordPositionBox, bendTypeBox;
    std::unique_ptr<QNTextSlider> velocitySlider, offVelocitySlider, strumTimeSlider, expressionSlider, vibratoSlider,
        durationSlider;
    std::unique_ptr<FXClickButton> bendEditorButton;

    std::unique_ptr<QNTextSlider> measuresSlider;
    QNRadioButtonManager measureButtonGroup;
    juce::OwnedArray<QNRadioButton> measureButtons;

    std::unique_ptr<QNExportClickButton> exportButton;
    juce::PopupMenu fileMenu;
    std::unique_ptr<QNPopUpClickButtonV1> fileButton, editButton;
    juce::OwnedArray<FXStateButton> toolButtons;
    std::unique_ptr<FXStateButton> auditionButton, metronomeButton;
    std::unique_ptr<juce::ImageComponent> insertVelocityIcon;
    std::unique_ptr<QNTextSlider> insertVelocitySlider;
    std::unique_ptr<FXClickButton> fixVelocityButton, diceButton, legatoButton, restrictButton;
    std::unique_ptr<FXStateButton> playButton, syncButton;
    std::unique_ptr<juce::ImageComponent> tempoIcon;
    std::unique_ptr<QNLabel> hostTempoLabel;
    std::unique_ptr<QNTextSlider> riffTempoSlider;
    std::unique_ptr<FXComboBox> timeSignatureBox, quantizeBox;

private:
    /** Gives the keys back to the grid and the page (a window of the page
        that had them went away), bringing the plug-in's window to the front. */
    void takeKeysBack();
    void componentVisibilityChanged (juce::Component&) override;

    void buildAttributeRow();
    void buildToolBar();
    void placeAttributeRow (QNRiffPageRules::SelectionClass kind);
    void fillAttributes (const QNRiffNote& note, QNRiffPageRules::SelectionClass kind);
    void commitEdit();
    void resizeGrid();
    void setBound (QNParamRow row, float value, juce::Component* sender);
    void quantizeChosen (int newIndex);
    void applyQuantize (int oldIndex, int newIndex, bool preserveDurations);
    void riffGridReplaced();
    /** The riff's name, measures, tempo, time signature and grid in the controls. */
    void showRiffHeader (const QNRiff& riff);
    void retargetBendEditor();
    void placeFloating (juce::Component& window, int offsetX, int offsetY);
    void putOnDesktop (juce::Component& window, bool onTop);
    void deleteLater (std::unique_ptr<juce::Component> window);
    void playToggled (bool on);
    QNRiffPageRules::SelectionClass selectionClass() const;
    QNRiffNote::Id bendTarget() const;

    OrvoAudioProcessor& processor;
    QNGParameterList& params;
    QNERiffer& riffer;
    QNGRiffCommands& commands;
    QGLocalPluginController& controller;
    QNGRiffGridLink gridLink;

    juce::Image backgroundImage, separatorImage;
    std::unique_ptr<QNRiffViewerV2> riffViewer;
    QNRiffMapV2* riffMap = nullptr;
    std::unique_ptr<QNRiffFileOperations> fileOperations;
    std::unique_ptr<QNRiffLoadWindowV1> riffLoadWindow;
    std::unique_ptr<QNRiffSaveWindowV1> riffSaveWindow;
    std::unique_ptr<QNBendMap> bendEditor;
    std::unique_ptr<QNRiffDicePanelV3> dicePanel;
    /** Windows closed by their own button, deleted after that click. */
    std::vector<std::unique_ptr<juce::Component>> closedWindows;
    int shownMeasureButtons = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (QNRiffPanelV3)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNRiffPanelV3)
};
