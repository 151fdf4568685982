#pragma once

#include "QNHostMainComponent.h"

namespace quadrel
{
/** The main window: a document window whose content is the host main
    component. Closing it asks the application to quit.
    Threading: message thread. */
class QuadrelMainWindow : public juce::DocumentWindow
{
public:
    /** Creates the window with its content and shows it. */
    explicit QuadrelMainWindow (juce::ApplicationProperties& hostSettings);

    /** Asks the application to quit. */
    void closeButtonPressed() override;

    /** The 1-pixel frame and the black inside. */
    void paint (juce::Graphics&) override;

    /** No border. */
    juce::BorderSize<int> getBorderThickness() override { return {}; }
};
} // namespace quadrel
