#pragma once

#include "MouseEvents.h"
#include "PluginProcessor.h"
#include "QNGFretBoard.h"
#include "QNGMainPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** An editor stand-in that carries the main page and the header fretboard the
    way the plug-in window does, with the update actions they answer. */
class MainPageStandInEditor : public juce::AudioProcessorEditor
{
public:
    explicit MainPageStandInEditor (OrvoAudioProcessor& p)
        : juce::AudioProcessorEditor (p), orvo (p), panel (p), fretBoard (p)
    {
        addAndMakeVisible (fretBoard);
        addAndMakeVisible (panel);
        panel.setTopLeftPosition (0, 290);
        setSize (1250, 580);
        auto& c = p.getController();
        c.setUpdateAction (QNPluginController::flagKeyboardState, [this] { panel.checkKeyboardState(); fretBoard.repaint(); });
        c.setUpdateAction (QNPluginController::flagKeyboardState2, [this] { panel.checkKeyboardState(); });
        c.setUpdateAction (QNPluginController::flagSoundingNotes, [this] { fretBoard.updateStrings(); });
        panel.onCapoChanged = [this] (int capo) { fretBoard.setCapo (capo); };
    }

    ~MainPageStandInEditor() override { orvo.getController().clearUpdateActions(); }

    OrvoAudioProcessor& orvo;
    QNGMainPanel panel;
    QNGFretBoard fretBoard;
};

/** The instrument with an editor that holds the main page. */
class MainPageProcessor : public OrvoAudioProcessor
{
public:
    juce::AudioProcessorEditor* createEditor() override { return new MainPageStandInEditor (*this); }
    bool hasEditor() const override { return true; }

    MainPageStandInEditor& openEditor()
    {
        editor.reset (static_cast<MainPageStandInEditor*> (createEditorIfNeeded()));
        return *editor;
    }
    void closeEditor() { editor.reset(); }

    ~MainPageProcessor() override { closeEditor(); }

    std::unique_ptr<MainPageStandInEditor> editor;
};


