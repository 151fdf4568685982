/*
 * Shows which parameter each MIDI source drives and lets the user change that for one parameter. A
 * table row, its text in controllerTexts_ and its entry in the list's controllerMap share one
 * index, so the three must stay in step. The constructor builds the table and buttons, sizes them
 * and then selects the row the parameter already holds. paintCell() reads the map afresh at each
 * paint, so buttonClicked() only has to write the map and repaint before it calls onDone.
 */
#include "QNAutomationContentV1.h"

#include "QNImageControl.h"
#include "QNLookAndFeelWhite.h"
#include "QNParam.h"
#include "QNParameterList.h"

#include <BinaryDataCommon.h>

// Four sources that are not controllers come first, so controller n sits in row n + 4: 64, the
// hold pedal, is row 68 and 127 is row 131. Inserting or removing a text would shift the names
// against controllerMap.
const juce::String QNAutomationContentV1::controllerTexts_[numRows] = {
    "Note On Velocity",
    "Note Off Velocity",
    "Aftertouch",
    "Bender",
    "0 - Bank Select",
    "1 - Mod Wheel",
    "2 - Breath",
    "3",
    "4 - Foot Pedal",
    "5 - Portamento Time",
    "6 - Data Entry(unavailable)",
    "7 - Volume",
    "8 - Balance",
    "9",
    "10 - Pan",
    "11 - Expression",
    "12 - Effect 1 Control",
    "13 - Effect 2 Control",
    "14",
    "15",
    "16 - General Purpose Slider",
    "17 - General Purpose Slider",
    "18 - General Purpose Slider",
    "19 - General Purpose Slider",
    "20",
    "21",
    "22",
    "23",
    "24",
    "25",
    "26",
    "27",
    "28",
    "29",
    "30",
    "31",
    "32",
    "33 - Mod Wheel LSB",
    "34 - Breath LSB",
    "35 - LSB",
    "36 - Foot LSB",
    "37 - Portamento Time LSB",
    "38 - Data Entry Slider LSB",
    "39 - Volume LSB",
    "40 - Balance LSB",
    "41",
    "42 - Pan LSB",
    "43 - Expression",
    "44 - Effect 1 LSB",
    "45 - Effect 2 LSB",
    "46",
    "47",
    "48 - General Purpose LSB",
    "49 - General Purpose LSB",
    "50 - General Purpose LSB",
    "51 - General Purpose LSB",
    "52",
    "53",
    "54",
    "55",
    "56",
    "57",
    "58",
    "59",
    "60",
    "61",
    "62",
    "63",
    "64 - Hold Pedal",
    "65 - Portamento",
    "66 - Sustenudo",
    "67 - Soft Pedal",
    "68 - Legato",
    "69 - Hold 2 Pedal",
    "70 - Sound Variation",
    "71 - Sound Timbre",
    "72 - Release Time",
    "73 - Attack Time",
    "74 - Sound Brightness",
    "75 - Sound Control",
    "76 - Sound Control",
    "77 - Sound Control",
    "78 - Sound Control",
    "79 - Sound Control",
    "80 - General Purpose Button",
    "81 - General Purpose Button",
    "82 - General Purpose Button",
    "83 - General Purpose Button",
    "84",
    "85",
    "86",
    "87",
    "88",
    "89",
    "90",
    "91 - Effect Level",
    "92 - Tremelo Level",
    "93 - Chorus Level",
    "94 - Celeste Level",
    "95 - Phaser Level",
    "96 - Data Button Increment",
    "97 - Data Button Decrement",
    "98(unavailable)",
    "98/99 - NRPN(unavailable)",
    "100(unavailable)",
    "100/101 - RPN(unavailable)",
    "102",
    "103",
    "104",
    "105",
    "106",
    "107",
    "108",
    "109",
    "110",
    "111",
    "112",
    "113",
    "114",
    "115",
    "116",
    "117",
    "118",
    "119",
    "120 - All Sounds Off",
    "121 - All Controllers Off",
    "122 - Local Keyboard On/Off",
    "123 - All Notes Off",
    "124 - Omni Off",
    "125 - Omni On",
    "126 - Monophonic",
    "127 - Polyphonic"
};

QNAutomationContentV1::QNAutomationContentV1 (QNParameterList* list, QNParamRow parameterRow)
    : WhiteComponent (nullptr, false), parameterList (list), parameter (parameterRow)
{
    icon = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_1914, BinaryDataCommon::temp_binary_data_1914Size);

    table = std::make_unique<QNTableListBoxV1> ("CPC list", this);
    addAndMakeVisible (*table);
    auto& header = table->getHeader();
    // The ids 1 and 2 are what paintCell() and resized() use to address the columns. The width 219
    // is what resized() computes for the initial width of 460.
    header.addColumn ("MIDI CC", 1, 219, 40, -1, 3);
    header.addColumn ("Controller", 2, 219, 40, -1, 3);

    const auto overlay = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_462,
                                                    BinaryDataCommon::temp_binary_data_462Size);
    // The lambda borrows overlay by reference, so it must not outlive this constructor.
    const auto makeButton = [this, &overlay] (const char* data, int size, const char* tooltip) {
        auto b = std::make_unique<FXClickButton> (this, data, size, true);
        b->hoverImage = overlay;
        b->setTooltip (tooltip);
        addAndMakeVisible (*b);
        return b;
    };
    assignButton = makeButton (BinaryDataCommon::temp_binary_data_1915, BinaryDataCommon::temp_binary_data_1915Size, "Assign");
    learnButton = makeButton (BinaryDataCommon::temp_binary_data_1916, BinaryDataCommon::temp_binary_data_1916Size, "Learn");
    clearButton = makeButton (BinaryDataCommon::temp_binary_data_1917, BinaryDataCommon::temp_binary_data_1917Size, "Clear");

    // Laid out first, so the scroll below knows the table's height.
    setSize (460, 600);

    // The loop does not stop at the first match, so when the parameter holds several rows the
    // highest one is handled last. Without a list the table opens with nothing selected.
    if (parameterList != nullptr)
        for (int row = 0; row < numRows; ++row)
            if (parameterList->controllerMap[(size_t) row].load() == parameter.index())
            {
                table->selectRow (row, true, true);
                // The scroll asks for the row before the held one; jmax keeps row 0 from asking
                // for row -1.
                table->scrollToEnsureRowIsOnscreen (juce::jmax (0, row - 1));
            }
}

QNAutomationContentV1::~QNAutomationContentV1() = default;

void QNAutomationContentV1::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    // Guards both arrays, which are indexed by row below.
    if (row < 0 || row >= numRows)
        return;
    juce::String text;
    if (columnId == 1)
    {
        text = controllerTexts_[row];
    }
    else if (columnId == 2 && parameterList != nullptr)
    {
        // The entry is atomic and is loaded once, so the test and the lookup see the same value
        // even if it changes meanwhile. A negative entry means that the row is free, and its cell
        // stays blank, as it does when the lookup finds no parameter.
        const int held = parameterList->controllerMap[(size_t) row].load();
        if (held >= 0)
            if (auto* p = parameterList->getParam (QNParamRow::fromIndex (held)))
                text = p->name;
    }
    if (text.isEmpty())
        return;
    g.setFont (QNLookAndFeelWhite::getBodyFont());
    g.setColour (QNLookAndFeelWhite::textColour_);
    g.drawText (text, 20, 0, width, height, juce::Justification::centredLeft, false);
}

// Needs a non-null parameterList, which buttonClicked() checks before calling.
void QNAutomationContentV1::freeParameterRows()
{
    // A parameter may hold several rows (learning adds one); all of them go.
    for (auto& entry : parameterList->controllerMap)
    {
        // Set anew for each row, because a failed exchange overwrites it with the value found.
        // With parameter 12 and a row holding 40 it would become 40, and the next row holding 40
        // would be freed by mistake.
        int expected = parameter.index();
        // The exchange clears the row only if it still holds this parameter, so an entry another
        // thread has just changed is kept.
        entry.compare_exchange_strong (expected, -1);
    }
}

void QNAutomationContentV1::buttonClicked (juce::Button* button)
{
    if (parameterList == nullptr)
        return;
    // Freeing comes before assigning, or the new row would be cleared again. If parameter 12 holds
    // rows 5 and 9 and row 20 is assigned, 5 and 9 become -1 and 20 becomes 12. Clear needs no
    // branch of its own, since this call is all it does.
    freeParameterRows();
    if (button == assignButton.get())
    {
        const int row = table->getLastRowSelected();
        // The store replaces whatever parameter held the row, as a row drives one parameter at a
        // time. With no row selected, the parameter is left without one.
        if (row >= 0 && row < numRows && table->isRowSelected (row))
            parameterList->controllerMap[(size_t) row] = parameter.index();
    }
    else if (button == learnButton.get())
    {
        // Only the wish to learn is recorded here; no row is written.
        parameterList->learnIndex = parameter.index();
    }
    table->repaint();
    // Called last, because the owner starts closing the window from it.
    if (onDone)
        onDone();
}

void QNAutomationContentV1::paint (juce::Graphics& g)
{
    // The base paints first, so that the icon and the title lie on top of it.
    WhiteComponent::paint (g);
    if (icon.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (icon, 18, 22);
    g.setFont (QNLookAndFeelWhite::titleENFontInfo_.getFont());
    g.setColour (QNLookAndFeelWhite::titleColour_);
    g.drawText (juce::translate ("CPC"), 55, 27, 200, 12, juce::Justification::topLeft, true);
}

void QNAutomationContentV1::resized()
{
    WhiteComponent::resized();
    const int w = getWidth(), h = getHeight();
    // At 460 x 600 the table is 438 x 480, which two columns of 219 fill exactly. The 60 pixels
    // left below it hold the buttons, at x = 338, 371 and 404.
    table->setBounds (11, 60, w - 22, h - 120);
    assignButton->setBounds (w - 122, h - 44, 26, 26);
    learnButton->setBounds (w - 89, h - 46, 26, 26);
    clearButton->setBounds (w - 56, h - 46, 26, 26);
    auto& header = table->getHeader();
    header.setColumnWidth (1, (w - 21) / 2);
    header.setColumnWidth (2, (w - 21) / 2);
}
