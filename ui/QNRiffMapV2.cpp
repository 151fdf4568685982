/*
 * Connects JUCE's component events to the grid's collaborators. A typical handler converts the
 * event's position and modifiers, passes them to the gestures or commands, and then calls
 * takeRequests, which carries out what they left in the shared state: menu rebuild, cursor,
 * scrolling, repaint and change message. Painting goes the other way, reading the model and state
 * through a painter built for that one call. A new entry point that calls a collaborator needs the
 * same closing takeRequests, or its effects wait until a later event.
 */
#include "QNRiffMapV2.h"

#include "QNCanvas.h"
#include "QNGraphicsCanvas.h"
#include "QNLookAndFeelV1.h"
#include "QNPrompt.h"
#include "QNRiffGridImages.h"
#include "QNRiffGridPainter.h"
#include "QNRiffGridTools.h"

// The collaborators receive references to the model, the state and one another, so the members
// must stay declared in this order: model, state, audition, commands, gestures.
QNRiffMapV2::QNRiffMapV2 (juce::ChangeListener* page, QNRiffer& r, QNRiffAuditionOut& out, QNRiffGridHost& h,
                          juce::Viewport* vp)
    : host (h), viewport (vp), model (r), audition (r, out, h), commands (model, state, audition, h),
      gestures (model, state, commands, audition, h)
{
    if (page != nullptr)
        addChangeListener (page);

    gestures.showContextMenu = [this] { showContextMenu(); };
    setWantsKeyboardFocus (true);
    // Fills the edit menu at once, so the page can show it before the context menu has ever been
    // opened.
    updatePopupMenu();
}

QNRiffMapV2::~QNRiffMapV2()
{
    // The riffer is not owned, so what the grid set on it would otherwise stay in place after the
    // grid is gone.
    model.riffer.startStep = 0;
    model.riffer.holdStops (false);
}

juce::String QNRiffMapV2::editToolItem (int tool)
{
    return QNRiffGridTools::itemText (tool);
}

void QNRiffMapV2::setChosenTool (int tool)
{
    // Out-of-range numbers are clamped, so 9 becomes 7. Only the choice is stored; the tool in
    // force stays as it was until checkEditToolState runs.
    state.chosenTool = juce::jlimit (0, QNRiffGridTools::numTools - 1, tool);
}

void QNRiffMapV2::checkEditToolState()
{
    gestures.checkEditToolState();
    takeRequests();
}

void QNRiffMapV2::editOperation (int op)
{
    commands.editOperation (op);
    takeRequests();
}

void QNRiffMapV2::setAttribute (int attribute, int value, bool force)
{
    commands.setAttribute (attribute, value, force);
    takeRequests();
}

void QNRiffMapV2::clearSelection()
{
    commands.clearSelection();
    takeRequests();
}

void QNRiffMapV2::riffReplaced()
{
    commands.riffReplaced();
    takeRequests();
}

//==============================================================================
void QNRiffMapV2::updatePopupMenu()
{
    using C = QNRiffGridCommands;
    const auto& images = QNRiffGridImages::get();
    auto menu = std::make_unique<juce::PopupMenu>();
    menu->setLookAndFeel (&QNLookAndFeelV1::getDefault());

    auto addCommand = [&] (int op)
    {
        juce::PopupMenu::Item item (commands.menuText (op));
        item.itemID = op;
        item.isEnabled = commands.isMenuItemEnabled (op);
        // Commands without a valid icon are shown as text only.
        if (images.commandIcons[(size_t) op].isValid())
            item.image = std::make_unique<juce::DrawableImage> (images.commandIcons[(size_t) op]);
        menu->addItem (std::move (item));
    };

    addCommand (C::Undo);
    addCommand (C::Redo);
    menu->addSeparator();
    for (int op : { C::Cut, C::Copy, C::Duplicate, C::Paste, C::DeleteNotes, C::ClearAll })
        addCommand (op);
    menu->addSeparator();
    addCommand (C::SelectAll);

    // Copied at this point, before the tools are appended, so the edit menu holds the commands
    // alone.
    editMenu = *menu;

    menu->addSeparator();
    for (int tool : QNRiffGridTools::menuTools())
    {
        juce::PopupMenu::Item item (QNRiffGridTools::itemText (tool));
        item.itemID = QNRiffGridTools::menuItemId (tool);
        // The tick marks the tool in force, which can differ from the chosen one while a modifier
        // is held.
        item.isTicked = tool == state.effectiveTool;
        if (images.toolIcons[(size_t) tool].isValid())
            item.image = std::make_unique<juce::DrawableImage> (images.toolIcons[(size_t) tool]);
        menu->addItem (std::move (item));
    }

    popupMenu = std::move (menu);
}

void QNRiffMapV2::showContextMenu()
{
    // Rebuilt just before showing, so that enabled items and the tick match the present state.
    updatePopupMenu();
    juce::Component::SafePointer<QNRiffMapV2> self (this);

    // The answer may come after the grid has gone: it then changes nothing.
    QNPrompt::getCurrent().showMenu (*popupMenu, juce::PopupMenu::Options().withMousePosition(), [self] (int chosen)
    {
        if (auto* grid = self.getComponent())
        {
            grid->gestures.menuChosen (chosen);
            grid->takeRequests();
        }
    });
}

void QNRiffMapV2::takeRequests()
{
    // The requests are taken and reset in one step before any is acted on, so a request raised by
    // the actions below is kept for the next call instead of being wiped.
    auto requests = std::exchange (state.requests, {});

    if (requests.menuStale)
        updatePopupMenu();

    if (requests.toolChanged)
        updateMouseCursor();

    // Subtracting the view position turns grid pixels into viewport pixels: scrollX 700 with the
    // view at 400 gives 300. Scrolling starts within 40 pixels of an edge and moves at most 30
    // pixels a call.
    if (requests.scroll && viewport != nullptr)
        viewport->autoScroll (requests.scrollX - viewport->getViewPositionX(), -1, 40, 30);

    if (requests.repaint)
        repaint();

    // However many changes were counted, one message goes out.
    if (requests.changeMessages > 0)
        sendChangeMessage();
}

//==============================================================================
void QNRiffMapV2::paint (juce::Graphics& g)
{
    QNGraphicsCanvas canvas (g);
    QNRiffGridPainter::Look look;
    look.labelMode = host.getNoteLabelMode();
    look.laneSeparator = host.drawsLaneSeparator();
    // The step is passed on only while the riffer plays; otherwise -1 keeps a leftover step from
    // being drawn as sounding.
    look.soundingStep = model.riffer.playing.load() ? model.riffer.soundingStep.load() : -1;
    QNRiffGridPainter (model, state).paint (canvas, look);
}

void QNRiffMapV2::resized()
{
    // The state carries its own copy of the size because the collaborators work without access to
    // the component.
    state.width = getWidth();
    state.height = getHeight();
}

void QNRiffMapV2::mouseMove (const juce::MouseEvent& e)
{
    gestures.mouseMove (e.getPosition(), EditModifiers::from (e.mods));
    takeRequests();
}

void QNRiffMapV2::mouseEnter (const juce::MouseEvent& e)
{
    // Modifiers may have changed while the pointer was elsewhere, so they are reported afresh on
    // entry.
    modifierKeysChanged (e.mods);
}

void QNRiffMapV2::mouseExit (const juce::MouseEvent& e)
{
    gestures.mouseExit (e.getPosition(), EditModifiers::from (e.mods));
    takeRequests();
}

void QNRiffMapV2::mouseDown (const juce::MouseEvent& e)
{
    gestures.mouseDown (e.getPosition(), EditModifiers::from (e.mods), e.getNumberOfClicks(), e.mods.isRightButtonDown());
    takeRequests();
}

void QNRiffMapV2::mouseDrag (const juce::MouseEvent& e)
{
    gestures.mouseDrag (e.getPosition(), EditModifiers::from (e.mods), e.mouseWasDraggedSinceMouseDown());
    takeRequests();
}

void QNRiffMapV2::mouseUp (const juce::MouseEvent& e)
{
    // The gesture lands where the button is let go, also when the pointer's
    // last move reached the window only with the release.
    gestures.mouseDrag (e.getPosition(), EditModifiers::from (e.mods), e.mouseWasDraggedSinceMouseDown());
    gestures.mouseUp (e.getPosition(), EditModifiers::from (e.mods));
    takeRequests();
}

const juce::MouseCursor& QNRiffMapV2::cursorFor (int tool)
{
    // Keeps the index inside the eight cursor slots.
    tool = juce::jlimit (0, QNRiffGridTools::numTools - 1, tool);
    auto& cursor = toolCursors[(size_t) tool];

    // Each cursor is created on first use and then kept for the life of the grid.
    if (cursor == nullptr)
    {
        const auto& image = QNRiffGridImages::get().cursors[(size_t) tool];
        const auto hot = QNRiffGridTools::hotSpot (tool);

        // Tested before the image, so length drag gets the system's resize cursor even if an image
        // exists for it. Other tools without a valid image fall back to the normal arrow.
        if (tool == QNRiffGridTools::lengthDrag)
            cursor = std::make_unique<juce::MouseCursor> (juce::MouseCursor::LeftRightResizeCursor);
        else if (image.isValid())
            cursor = std::make_unique<juce::MouseCursor> (image, hot.x, hot.y);
        else
            cursor = std::make_unique<juce::MouseCursor> (juce::MouseCursor::NormalCursor);
    }

    return *cursor;
}

juce::MouseCursor QNRiffMapV2::getMouseCursor()
{
    // JUCE asks for this again after updateMouseCursor, which takeRequests calls when the tool in
    // force has changed.
    return cursorFor (state.effectiveTool);
}

bool QNRiffMapV2::keyPressed (const juce::KeyPress& key)
{
    gestures.keyPressed (key, EditModifiers::from (key.getModifiers()));
    takeRequests();
    // Every key travels on to the page.
    return false;
}

void QNRiffMapV2::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    gestures.modifierKeysChanged (EditModifiers::from (mods));
    takeRequests();
}

//==============================================================================
bool QNRiffMapV2::isInterestedInFileDrag (const juce::StringArray& files)
{
    return commands.isInterestedInFileDrag (files);
}

void QNRiffMapV2::fileDragMove (const juce::StringArray&, int x, int y)
{
    commands.fileDragMove (x, y);
    takeRequests();
}

void QNRiffMapV2::fileDragExit (const juce::StringArray&)
{
    commands.fileDragExit();
    // The drop target must not stay drawn.
    repaint();
}

void QNRiffMapV2::filesDropped (const juce::StringArray& files, int x, int y)
{
    // A drop can change the riff, the selection and the drop target, so the requests are taken
    // here as after a mouse event.
    commands.filesDropped (files, x, y);
    takeRequests();
}
