#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quadrel
{
/** The window's menu bar: one menu, "File(F)", holding the quit command.
    Threading: message thread. */
class QNMenuBarModel : public juce::MenuBarModel
{
public:
    /** commands is not owned and outlives the model. */
    explicit QNMenuBarModel (juce::ApplicationCommandManager& commands);
    /** Dismisses open menus. */
    ~QNMenuBarModel() override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int, int) override {}
    void menuBarActivated (bool) override {}

private:
    juce::ApplicationCommandManager& commandManager;
};
} // namespace quadrel
