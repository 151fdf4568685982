#pragma once

#include "FXClickButton.h"
#include "QNParamRow.h"
#include "QNTableListBoxModel.h"
#include "QNTableListBoxV1.h"
#include "WhiteComponent.h"

#include <functional>
#include <memory>

class QNParameterList;

/** The content of the MIDI controller assignment window: the 132 rows of the
    table's controller map (velocities, aftertouch, bender, controllers 0 to
    127) with the parameter each drives, and three buttons: assign the
    selected row, learn from the next controller message, or clear.

    Each button first frees every row that holds the parameter, then assigns
    or arms learn, then asks to close (onDone). The content keeps the
    parameter's row and its table, never the control that opened it.
    Threading: message thread. */
class QNAutomationContentV1 : public WhiteComponent,
                              public juce::Button::Listener,
                              public QNTableListBoxModel
{
public:
    static constexpr int numRows = 132;
    static const juce::String controllerTexts_[numRows];

    QNAutomationContentV1 (QNParameterList* list, QNParamRow parameter);
    ~QNAutomationContentV1() override;

    int getNumRows() override { return numRows; }
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void onRowDoubleClicked (int) override {}
    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Runs after a button acted: the window closes. */
    std::function<void()> onDone;

    QNParameterList* getParameterList() const noexcept { return parameterList; }
    QNParamRow getParameter() const noexcept { return parameter; }
    QNTableListBoxV1& getTable() { return *table; }
    juce::Button& getAssignButton() { return *assignButton; }
    juce::Button& getLearnButton() { return *learnButton; }
    juce::Button& getClearButton() { return *clearButton; }

private:
    void freeParameterRows();

    juce::Image icon;
    QNParameterList* parameterList = nullptr;
    QNParamRow parameter;
    std::unique_ptr<QNTableListBoxV1> table;
    std::unique_ptr<FXClickButton> assignButton;
    std::unique_ptr<FXClickButton> learnButton;
    std::unique_ptr<FXClickButton> clearButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNAutomationContentV1)
};
