/*
 * Draws the fretboard with its six strings and supplies the pictures for note marks. The position
 * tables are in window coordinates, so code that places or draws something here subtracts origin,
 * the board's top left corner. The constructor hands the tables to the base class, loads the
 * pictures and stacks the strings below the articulation component. After that, updateStrings
 * takes the sounding notes from the controller, while paint reads the live articulation each time
 * it draws.
 */
#include "QNGFretBoard.h"

#include "ArticulationComponent.h"
#include "BinaryDataCommon.h"
#include "BinaryDataLocal.h"
#include "PluginProcessor.h"
#include "QNImageControl.h"

const juce::Rectangle<int> QNGFretBoard::fretBoardBound_ { 233, 147, 824, 135 };

// Left and right edges of each column, one entry per column in both tables. The columns narrow
// towards the right: column 1 spans 256 to 299 and column 22 only 823 to 833.
const int QNGFretBoard::fretXL_[numColumns] = { 214, 256, 303, 346, 386, 422, 460, 494, 526, 556, 584, 611,
                                                636, 660, 683, 704, 724, 743, 761, 778, 794, 809, 823 };
const int QNGFretBoard::fretXR_[numColumns] = { 247, 299, 342, 382, 420, 456, 490, 522, 552, 580, 607, 632,
                                                656, 679, 700, 720, 739, 757, 774, 790, 805, 819, 833 };
// One row more than there are strings, with one height per column. Within a column the values grow
// from row to row, as in column 0 from 184 down to 239.
const int QNGFretBoard::fretY_[numStrings + 1][numColumns] = {
    { 184, 183, 181, 180, 180, 179, 179, 178, 178, 178, 178, 177, 177, 177, 175, 175, 176, 175, 174, 174, 174, 174, 173 },
    { 191, 191, 191, 189, 190, 190, 189, 189, 189, 189, 188, 188, 188, 188, 188, 188, 187, 187, 186, 186, 186, 186, 185 },
    { 201, 202, 201, 201, 200, 200, 200, 200, 200, 200, 200, 199, 199, 199, 199, 199, 199, 199, 199, 198, 198, 198, 197 },
    { 212, 210, 211, 211, 210, 210, 210, 210, 211, 211, 211, 211, 209, 210, 210, 210, 210, 210, 210, 210, 210, 210, 209 },
    { 221, 222, 222, 221, 221, 221, 221, 221, 222, 222, 222, 222, 222, 222, 222, 222, 222, 222, 222, 222, 222, 222, 222 },
    { 230, 230, 231, 231, 231, 231, 232, 232, 232, 233, 233, 233, 233, 234, 234, 234, 234, 234, 234, 234, 234, 234, 234 },
    { 239, 239, 240, 241, 241, 241, 242, 242, 242, 244, 244, 244, 244, 245, 245, 245, 245, 245, 245, 246, 246, 246, 246 },
};

namespace
{
juce::Image commonImage (int number)
{
    // The resource is looked up by its name, so 215 becomes temp_binary_data_215. An unknown
    // number gives a null image instead of an error.
    int size = 0;
    const auto name = "temp_binary_data_" + juce::String (number);
    const char* data = BinaryDataCommon::getNamedResource (name.toRawUTF8(), size);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

/** Note mark resources, in the order of noteMarks. */
constexpr int markResources[12] = { 184, 168, 164, 166, 173, 178, 183, 171, 163, 167, 165, 159 };

struct StringPlace
{
    int y, height;
};
// Top and height by string number, in window coordinates. String 0 is the lowest on screen, and
// neighbouring strips overlap.
constexpr StringPlace stringPlaces[QNFretBoard::numStrings] = { { 229, 22 }, { 221, 16 }, { 208, 17 },
                                                                { 198, 17 }, { 185, 19 }, { 172, 23 } };
} // namespace

QNGFretBoard::QNGFretBoard (OrvoAudioProcessor& processor)
    : QNFretBoard (fretXL_, fretXR_, fretY_, processor.getController(), &processor.getParameterList().live().position,
                   processor.getParameterList().integerValue (QNGRow::mCapoLogicSwitch), fretBoardBound_.getPosition(),
                   (int) processor.getParameterList().getParameter (QNGRow::mCapo)),
      parameters (processor.getParameterList())
{
    edgeMark = commonImage (215);
    labelPlate = commonImage (214);
    capoMark = commonImage (212);
    // Position i in markResources becomes noteMarks[i], the number that markFor uses, so the two
    // orders must change together.
    for (size_t i = 0; i < noteMarks.size(); ++i)
        noteMarks[i] = commonImage (markResources[i]);
    background = commonImage (980);
    harmonicOverlay = QNImageControl::loadImage (BinaryDataLocal::temp_binary_data_3, BinaryDataLocal::temp_binary_data_3Size);
    currentArticulation = &parameters.live().articulation;

    const std::pair<const char*, int> stringData[numStrings] = {
        { BinaryDataLocal::temp_binary_data_9, BinaryDataLocal::temp_binary_data_9Size },
        { BinaryDataLocal::temp_binary_data_8, BinaryDataLocal::temp_binary_data_8Size },
        { BinaryDataLocal::temp_binary_data_7, BinaryDataLocal::temp_binary_data_7Size },
        { BinaryDataLocal::temp_binary_data_6, BinaryDataLocal::temp_binary_data_6Size },
        { BinaryDataLocal::temp_binary_data_5, BinaryDataLocal::temp_binary_data_5Size },
        { BinaryDataLocal::temp_binary_data_4, BinaryDataLocal::temp_binary_data_4Size },
    };
    for (int k = 0; k < numStrings; ++k)
    {
        strings[(size_t) k] = std::make_unique<QNString> (stringData[k].first, stringData[k].second);
        strings[(size_t) k]->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*strings[(size_t) k]);
    }
    // Added after the strings, so it lies above them.
    articulationComponent = std::make_unique<ArticulationComponent> (*this);
    addAndMakeVisible (*articulationComponent);
    // Comes last because it triggers resized, which uses the strings and the articulation
    // component without checking them.
    setBounds (fretBoardBound_);
}

QNGFretBoard::~QNGFretBoard()
{
    // This component holds a reference to the board, so it goes first, while the strings and the
    // rest still exist.
    articulationComponent.reset();
    for (auto& s : strings)
        s.reset();
}

int QNGFretBoard::capoColumn() const
{
    const float capo = parameters.getParameter (QNGRow::mCapo);
    // Converting NaN or infinity to int is undefined, so these give column 0. Other values are cut
    // and limited: 3.7 gives 3, -2 gives 0 and 40 gives 22.
    return std::isfinite (capo) ? juce::jlimit (0, numColumns - 1, (int) capo) : 0;
}

void QNGFretBoard::setBackgroundImage (juce::Image image)
{
    background = std::move (image);
    repaint();
}

void QNGFretBoard::updateStrings()
{
    // Starts with all strings silent, so a string without a note in the list is switched off. If
    // several notes name the same string, the last one decides. Notes with a string number outside
    // the board are skipped.
    std::array<bool, numStrings> sounding {};
    for (const auto& note : controller.getUiNoteList())
        if (note.displayString >= 0 && note.displayString < numStrings)
            sounding[(size_t) note.displayString] = note.showOnFretboard;
    for (int k = 0; k < numStrings; ++k)
    {
        strings[(size_t) k]->setSounding (sounding[(size_t) k]);
        strings[(size_t) k]->repaint();
    }
    repaint();
}

const juce::Image& QNGFretBoard::markFor (int g, int g2) const
{
    static const juce::Image none;
    struct Range
    {
        int first, last, mark;
    };
    // The ranges do not overlap, so their order has no effect. For example, 33 lies in 31 to 36
    // and gives mark 1.
    static constexpr Range ranges[] = { { 77, 82, 0 }, { 31, 36, 1 }, { 19, 24, 3 }, { 7, 12, 2 }, { 53, 58, 4 },
                                        { 60, 65, 5 }, { 71, 76, 6 }, { 47, 52, 7 }, { 1, 6, 8 },   { 25, 30, 9 } };
    for (const auto& r : ranges)
        if (g >= r.first && g <= r.last)
            return noteMarks[(size_t) r.mark];
    // This range has two marks: 11 when both values are equal, otherwise 10. Values in no range,
    // such as 40, get the empty static image, so the returned reference stays valid.
    if (g >= 13 && g <= 18)
        return noteMarks[g2 == g ? 11 : 10];
    return none;
}

void QNGFretBoard::resized()
{
    articulationComponent->setBounds (getLocalBounds());
    // Moves window coordinates into the board: x is 256 - 233 = 23 for each string, and string 0
    // gets y 229 - 147 = 82.
    for (int k = 0; k < numStrings; ++k)
        strings[(size_t) k]->setBounds (256 - origin.x, stringPlaces[k].y - origin.y, 798, stringPlaces[k].height);
}

void QNGFretBoard::paint (juce::Graphics& g)
{
    g.drawImageAt (background, 0, 0);
    // The overlay appears only while the live articulation is 87. Child components are painted
    // after this method, so the strings lie above both pictures.
    if (currentArticulation != nullptr && currentArticulation->load() == 87)
        g.drawImageAt (harmonicOverlay, 353 - origin.x, 186 - origin.y);
}
