#pragma once

#include "QNFretBoard.h"
#include "QNString.h"

#include <array>
#include <memory>

class OrvoAudioProcessor;
class QNGParameterList;
class ArticulationComponent;

/** The header's fretboard: the neck picture, the natural-harmonic overlay
    while that articulation is selected, six animated strings and the overlay
    that marks the sounding notes, the position window and the capo.

    The capo follows "M-Capo" wherever it is changed: presses and the capo mark
    read the stored value each time.

    Threading: message thread only. */
class QNGFretBoard : public QNFretBoard
{
public:
    /** Where the fretboard sits in the editor window. */
    static const juce::Rectangle<int> fretBoardBound_;
    /** Fret cell tables in editor coordinates: left and right column edges,
        and seven rows of string boundaries (row 0 at the top). */
    static const int fretXL_[numColumns];
    static const int fretXR_[numColumns];
    static const int fretY_[numStrings + 1][numColumns];

    explicit QNGFretBoard (OrvoAudioProcessor& processor);
    ~QNGFretBoard() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void drawNote (juce::Graphics&, QNCtrlExt&) override {}
    int capoColumn() const override;

    /** Replaces the neck picture (the editor's background cut to the
        fretboard's bounds). */
    void setBackgroundImage (juce::Image image);
    /** Sets every string's sounding state from the sounding notes (the last
        entry of a string decides) and repaints. */
    void updateStrings();

    /** The note mark for a sample group (and its second group), or a null image. */
    const juce::Image& markFor (int group, int group2) const;

    std::array<std::unique_ptr<QNString>, numStrings> strings;
    std::array<juce::Image, 12> noteMarks;
    juce::Image background;
    juce::Image harmonicOverlay;
    const std::atomic<int>* currentArticulation = nullptr;
    std::unique_ptr<ArticulationComponent> articulationComponent;

private:
    QNGParameterList& parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNGFretBoard)
};
