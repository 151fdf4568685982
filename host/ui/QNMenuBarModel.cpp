/*
 * Builds the menu on request and binds its item to the command manager, so choosing it invokes the
 * command and menuItemSelected has nothing to do.
 */
#include "QNMenuBarModel.h"

#include "QuadrelMainWindow.h"

namespace quadrel
{
QNMenuBarModel::QNMenuBarModel (juce::ApplicationCommandManager& commands) : commandManager (commands)
{
    setApplicationCommandManagerToWatch (&commandManager);
}

QNMenuBarModel::~QNMenuBarModel()
{
    juce::PopupMenu::dismissAllActiveMenus();
}

juce::StringArray QNMenuBarModel::getMenuBarNames()
{
    return { "File(F)" };
}

juce::PopupMenu QNMenuBarModel::getMenuForIndex (int index, const juce::String&)
{
    juce::PopupMenu menu;
    // JUCE adds the item only if the command is already registered.
    if (index == 0)
        menu.addCommandItem (&commandManager, QuadrelMainWindow::quitCommandID, "Quit");
    return menu;
}
} // namespace quadrel
