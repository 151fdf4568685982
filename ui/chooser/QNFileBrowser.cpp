/*
 * Lets the user walk through folders and choose a file to open, a file name to save or a folder.
 * The state is the folder in root, the rows in entries and the text of the name box; the choice is
 * that text resolved against root, so selecting a row works by filling the box. List, path box, up
 * button and typed paths all change folder through setRoot(), which reads the rows again and
 * updates the buttons. Every route to onOk runs through the OK button's handler, which checks the
 * choice against the mode first.
 */
#include "QNFileBrowser.h"

#include "params/QNFolderEntries.h"

#include <algorithm>
#include <iterator>
#include <utility>

QNFileBrowser::QNFileBrowser (const QNFileRequest& request)
    : mode (request.mode),
      okButton (request.mode == QNFileRequest::Mode::saveFile ? juce::translate ("Save") : juce::translate ("Open"))
{
    // The patterns as JUCE's chooser read them: separated by ";" or ",",
    // matched without regard to case, "*.*" for any name.
    patterns.addTokens (request.patterns.toLowerCase(), ";,", "\"'");
    // Without this, "*.wav; *.aif" would leave a second pattern that begins with a space and
    // matches no ordinary name.
    patterns.trim();
    patterns.removeEmptyStrings();
    // Taken literally, "*.*" needs a dot and would leave out a file called README.
    for (auto& p : patterns)
        if (p == "*.*")
            p = "*";
    if (patterns.isEmpty())
        patterns.add ("*");

    // rootNames and rootPaths run in parallel, and an item's id in the path box is its index plus
    // 1; pathBoxChanged() relies on both.
    rootNames.add ("/");
    rootPaths.add ("/");
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    rootNames.add (juce::translate ("Home folder"));
    rootPaths.add (home.getFullPathName());
    for (auto [where, name] : { std::pair (juce::File::userDesktopDirectory, "Desktop"),
                                std::pair (juce::File::userDocumentsDirectory, "Documents") })
    {
        const auto folder = juce::File::getSpecialLocation (where);
        // A place that is missing, or that is the home folder itself, would be a dead or double
        // item.
        if (folder != home && folder.isDirectory() && ! rootPaths.contains (folder.getFullPathName()))
        {
            rootNames.add (juce::translate (name));
            rootPaths.add (folder.getFullPathName());
        }
    }
    // Ids start at 1 because a combo box uses 0 for no selection.
    for (int i = 0; i < rootNames.size(); ++i)
        pathBox.addItem (rootNames[i], i + 1);
    pathBox.addSeparator();
    pathBox.setEditableText (true);
    pathBox.onChange = [this] { pathBoxChanged(); };
    addAndMakeVisible (pathBox);

    upButton.reset (getLookAndFeel().createFileBrowserGoUpButton());
    upButton->setTooltip (juce::translate ("Go up to parent directory"));
    upButton->onClick = [this] { goUp(); };
    addAndMakeVisible (*upButton);

    list.setModel (this);
    list.setOutlineThickness (1);
    list.setColour (juce::ListBox::outlineColourId, findColour (juce::ComboBox::outlineColourId));
    addAndMakeVisible (list);

    nameBox.setMultiLine (false);
    nameBox.setSelectAllWhenFocused (true);
    nameBox.onTextChange = [this] { updateButtons(); };
    nameBox.onReturnKey = [this] { nameBoxReturn(); };
    // The box keeps Escape to itself: it cancels the chooser from here.
    nameBox.onEscapeKey = [this] {
        if (onCancel)
            onCancel();
    };
    addAndMakeVisible (nameBox);
    nameLabel.attachToComponent (&nameBox, true);
    addAndMakeVisible (nameLabel);

    // The validity is checked here as well as in the button's enabled state, because openRow() and
    // nameBoxReturn() call this handler directly.
    okButton.onClick = [this] {
        if (isChoiceValid() && onOk)
            onOk (getChosenFile());
    };
    cancelButton.onClick = [this] {
        if (onCancel)
            onCancel();
    };
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);
    newFolderButton.onClick = [this] {
        if (onNewFolder)
            onNewFolder();
    };
    addChildComponent (newFolderButton);
    newFolderButton.setVisible (mode != QNFileRequest::Mode::openFile);

    // The start: a folder, or a file (it need not exist) whose name fills
    // the name box, in the nearest folder that exists.
    auto start = request.start == juce::File() ? juce::File::getCurrentWorkingDirectory() : request.start;
    juce::String name;
    // For /a/b/take.wav where only /a exists, the name becomes take.wav and the loop climbs from
    // /a/b to /a. It ends at the latest at "/", which is its own parent.
    if (! start.isDirectory())
    {
        name = start.getFileName();
        start = start.getParentDirectory();
        while (! start.isDirectory() && start.getParentDirectory() != start)
            start = start.getParentDirectory();
    }
    setRoot (start);
    if (name.isNotEmpty())
    {
        nameBox.setText (name, false);
        // The rows were read by setRoot() just before. A file that does not exist has index -1,
        // which selects nothing, and its name stays in the box.
        const auto listed = getListedFiles();
        list.selectRow (listed.indexOf (root.getChildFile (name)));
    }
    updateButtons();
}

QNFileBrowser::~QNFileBrowser()
{
    // The list member outlives this body and must not call a model that is being destroyed.
    list.setModel (nullptr);
}

void QNFileBrowser::setRoot (const juce::File& folder)
{
    auto path = folder.getFullPathName();
    if (path.isEmpty())
        path = "/";
    // Compared while root still holds the old folder; the fixed places are in the box already and
    // are not added again.
    if (folder != root && ! rootPaths.contains (path))
        addRecentPath (path);
    root = folder;
    readFolder();
    // A notification would run pathBoxChanged(), which leads back here.
    pathBox.setText (path, juce::dontSendNotification);
    const auto parent = root.getParentDirectory();
    // At "/" the parent is the folder itself, so there is nowhere to go up to.
    upButton->setEnabled (parent != root && parent.isDirectory());
    updateButtons();
}

void QNFileBrowser::goUp() { setRoot (root.getParentDirectory()); }

void QNFileBrowser::refresh() { readFolder(); }

void QNFileBrowser::addRecentPath (const juce::String& path)
{
    for (int i = pathBox.getNumItems(); --i >= 0;)
        if (pathBox.getItemText (i) == path)
            return;
    // The separator is not counted, so with four fixed places the first recent path gets id 6.
    // That maps to index 5, past the end of rootPaths, which is how pathBoxChanged() tells it from
    // a fixed place.
    pathBox.addItem (path, pathBox.getNumItems() + 2);
}

bool QNFileBrowser::matchesPatterns (const juce::String& name) const
{
    return std::any_of (patterns.begin(), patterns.end(), [&name] (const juce::String& p) { return name.matchesWildcard (p, true); });
}

void QNFileBrowser::readFolder()
{
    const auto shown = [this] (const juce::File& f) { return showHidden || ! f.getFileName().startsWithChar ('.'); };
    // Numbers inside names compare by value: "Take 2" comes before "Take 10".
    const auto byName = [] (const Entry& a, const Entry& b) {
        return a.file.getFileName().compareNatural (b.file.getFileName()) < 0;
    };
    // One read of the folder: its folders first, then the files the patterns take.
    const bool withFiles = mode != QNFileRequest::Mode::folder;
    std::vector<Entry> files;
    entries.clear();
    // In folder mode files are not asked for at all, which also spares reading their sizes and
    // times.
    for (const auto& f : QNFolderEntries::list (root, withFiles ? QNFolderEntries::filesAndFolders : QNFolderEntries::folders))
    {
        if (! shown (f))
            continue;
        if (f.isDirectory())
            entries.push_back ({ f, true, {}, {} });
        else if (matchesPatterns (f.getFileName()))
            files.push_back ({ f, false, juce::File::descriptionOfSizeInBytes (f.getSize()),
                               f.getLastModificationTime().formatted ("%d %b '%y %H:%M") });
    }
    std::sort (entries.begin(), entries.end(), byName);
    std::sort (files.begin(), files.end(), byName);
    entries.insert (entries.end(), std::make_move_iterator (files.begin()), std::make_move_iterator (files.end()));
    // The rows now stand for other files, so the selection goes. selectedRowsChanged() then gets
    // -1 and leaves the name box alone, so a name typed for saving survives a change of folder.
    list.deselectAllRows();
    list.updateContent();
    list.getVerticalScrollBar().setCurrentRangeStart (0);
    list.repaint();
}

juce::Array<juce::File> QNFileBrowser::getListedFiles() const
{
    juce::Array<juce::File> files;
    for (const auto& e : entries)
        files.add (e.file);
    return files;
}

juce::File QNFileBrowser::getChosenFile() const
{
    const auto name = nameBox.getText();
    // An empty box means the shown folder itself. getChildFile() also resolves paths, so an
    // absolute one replaces root and ".." climbs from it.
    return name.isEmpty() ? root : root.getChildFile (name);
}

bool QNFileBrowser::isChoiceValid() const
{
    const auto f = getChosenFile();
    switch (mode)
    {
        case QNFileRequest::Mode::openFile: return f.existsAsFile();
        // A file that exists already is valid here; this check does not ask about overwriting.
        case QNFileRequest::Mode::saveFile: return nameBox.getText().isNotEmpty() && ! f.isDirectory();
        // Valid with an empty name box too, as the choice is then root.
        case QNFileRequest::Mode::folder: return f.isDirectory();
    }
    return false;
}

juce::Result QNFileBrowser::createFolder (const juce::String& name)
{
    const auto trimmed = name.trim();
    // Each of these would name something other than a new folder directly inside root: "a/b" is
    // refused, while " Mixes " is trimmed and accepted.
    if (trimmed.isEmpty() || trimmed == "." || trimmed == ".." || trimmed.containsChar ('/'))
        return juce::Result::fail ("\"" + trimmed + "\" " + juce::translate ("is no folder name: a name may not be empty, \".\" or \"..\", nor hold \"/\"."));
    const auto folder = root.getChildFile (trimmed);
    // createDirectory() also succeeds for a folder that is already there, which is then used like
    // a new one. On failure the list is read again, so it shows what the disk holds now.
    if (const auto made = folder.createDirectory(); made.failed() || ! folder.isDirectory())
    {
        refresh();
        return juce::Result::fail (juce::translate ("Couldn't create the folder") + " \"" + trimmed + "\" " + juce::translate ("in") + " "
                                   + root.getFullPathName() + ": "
                                   + (made.failed() ? made.getErrorMessage() : juce::translate ("a file of that name is in the way")));
    }
    // Choosing a folder keeps the parent in view and makes the new folder the choice; the file
    // modes move into it and keep the typed file name.
    if (mode == QNFileRequest::Mode::folder)
    {
        refresh();
        selectRow (getListedFiles().indexOf (folder));
        // A hidden folder is not listed: the name box names it all the same.
        nameBox.setText (trimmed, false);
        updateButtons();
    }
    else
    {
        setRoot (folder);
    }
    return juce::Result::ok();
}

void QNFileBrowser::updateButtons() { okButton.setEnabled (isChoiceValid()); }

void QNFileBrowser::selectRow (int row)
{
    if (row < 0)
        list.deselectAllRows();
    else
        list.selectRow (row);
}

void QNFileBrowser::openRow (int row)
{
    if (row < 0 || row >= (int) entries.size())
        return;
    // A copy, not a reference: setRoot() clears and refills entries while it still uses the file
    // passed to it.
    const auto e = entries[(size_t) row];
    if (e.isFolder)
    {
        setRoot (e.file);
        // The old name would be looked up inside the folder just entered; with the box empty, that
        // folder itself is the choice. The file modes keep their name.
        if (mode == QNFileRequest::Mode::folder)
            nameBox.clear();
        updateButtons();
        return;
    }
    nameBox.setText (e.file.getFileName(), false);
    updateButtons();
    okButton.onClick();
}

int QNFileBrowser::getNumRows() { return (int) entries.size(); }

void QNFileBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= (int) entries.size())
        return;
    const auto& e = entries[(size_t) row];
    auto& lf = getLookAndFeel();
    if (selected)
        g.fillAll (lf.findColour (juce::DirectoryContentsDisplayComponent::highlightColourId));

    const int x = 32;
    if (auto* icon = e.isFolder ? lf.getDefaultFolderImage() : lf.getDefaultDocumentFileImage())
        icon->drawWithin (g, { 2.0f, 2.0f, x - 4.0f, (float) height - 4.0f },
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);

    g.setColour (lf.findColour (selected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                         : juce::DirectoryContentsDisplayComponent::textColourId));
    g.setFont ((float) height * 0.7f);
    const auto name = e.file.getFileName();
    // At width 500 a file's name runs from x 32 to 350, its size ends at 392 and its time fills
    // 400 to 492. Folders and narrow lists give the name the whole width.
    if (width > 450 && ! e.isFolder)
    {
        const int sizeX = juce::roundToInt ((float) width * 0.7f);
        const int dateX = juce::roundToInt ((float) width * 0.8f);
        g.drawFittedText (name, x, 0, sizeX - x, height, juce::Justification::centredLeft, 1);
        g.setFont ((float) height * 0.5f);
        g.setColour (lf.findColour (juce::DirectoryContentsDisplayComponent::textColourId).withMultipliedAlpha (0.6f));
        g.drawFittedText (e.size, sizeX, 0, dateX - sizeX - 8, height, juce::Justification::centredRight, 1);
        g.drawFittedText (e.time, dateX, 0, width - 8 - dateX, height, juce::Justification::centredRight, 1);
    }
    else
    {
        g.drawFittedText (name, x, 0, width - x, height, juce::Justification::centredLeft, 1);
    }
}

void QNFileBrowser::selectedRowsChanged (int lastRowSelected)
{
    if (lastRowSelected >= 0 && lastRowSelected < (int) entries.size())
    {
        const auto& e = entries[(size_t) lastRowSelected];
        // A row fills the name box when it is of the kind the mode chooses, so clicking a folder
        // while saving does not overwrite the typed file name.
        if (e.isFolder == (mode == QNFileRequest::Mode::folder))
            nameBox.setText (e.file.getFileName(), false);
    }
    updateButtons();
}

void QNFileBrowser::listBoxItemDoubleClicked (int row, const juce::MouseEvent&) { openRow (row); }

void QNFileBrowser::returnKeyPressed (int lastRowSelected) { openRow (lastRowSelected); }

void QNFileBrowser::pathBoxChanged()
{
    const auto text = pathBox.getText().trim().unquoted();
    if (text.isEmpty())
        return;
    // Typed text has id 0 and gives index -1, a recent path gives an index past the end; both read
    // as an empty string and the text is then used as a path. The fixed places need the index,
    // since "Home folder" is no path.
    const auto index = pathBox.getSelectedId() - 1;
    if (rootPaths[index].isNotEmpty())
    {
        setRoot (juce::File (rootPaths[index]));
        return;
    }
    // A typed path: the nearest folder along it that exists.
    if (! juce::File::isAbsolutePath (text))
    {
        // A relative path is not resolved: the box goes back to the current folder and nothing
        // else changes.
        pathBox.setText (root.getFullPathName(), juce::dontSendNotification);
        return;
    }
    juce::File f (text);
    while (! f.isDirectory() && f.getParentDirectory() != f)
        f = f.getParentDirectory();
    setRoot (f);
}

void QNFileBrowser::nameBoxReturn()
{
    const auto text = nameBox.getText();
    if (text.containsChar ('/'))
    {
        // A slash makes the text a path: one that names a folder is entered, and the box is
        // emptied for a name inside it.
        const auto f = root.getChildFile (text);
        if (f.isDirectory())
        {
            setRoot (f);
            nameBox.clear();
        }
        else
        {
            // Splits the path: "sub/take.wav" typed in /a makes /a/sub the root and leaves
            // take.wav in the box.
            setRoot (f.getParentDirectory());
            nameBox.setText (f.getFileName(), false);
            // A file in a folder that exists is chosen at once, as a
            // name typed on its own is.
            if (mode != QNFileRequest::Mode::folder && root.isDirectory() && f.getFileName().isNotEmpty())
            {
                okButton.onClick();
                return;
            }
        }
        updateButtons();
        return;
    }
    const auto f = getChosenFile();
    // A folder's name leads into that folder, in folder mode too. The box is then empty and the
    // choice equals root, so the comparison lets a second Return pass to the OK handler.
    if (f.isDirectory() && f != root)
    {
        setRoot (f);
        nameBox.clear();
        updateButtons();
        return;
    }
    okButton.onClick();
}

bool QNFileBrowser::keyPressed (const juce::KeyPress& key)
{
    // Ctrl+H, or Command+H on macOS, shows or hides names that begin with a dot; returning true
    // keeps the key from travelling on to parent components.
    if (key.getModifiers().isCommandDown() && (key.getKeyCode() == 'H' || key.getKeyCode() == 'h'))
    {
        showHidden = ! showHidden;
        readFolder();
        return true;
    }
    return false;
}

void QNFileBrowser::resized()
{
    auto area = getLocalBounds();
    const int buttonHeight = 26;
    // The strip is 46 pixels high, and 10 off above and below leave the 26 of a button.
    auto buttons = area.removeFromBottom (buttonHeight + 20).reduced (16, 10);
    // The width is fitted first because the next line reads it; translated labels differ in
    // length.
    okButton.changeWidthToFitText (buttonHeight);
    okButton.setBounds (buttons.removeFromRight (okButton.getWidth() + 16));
    buttons.removeFromRight (16);
    cancelButton.changeWidthToFitText (buttonHeight);
    cancelButton.setBounds (buttons.removeFromRight (cancelButton.getWidth()));
    newFolderButton.changeWidthToFitText (buttonHeight);
    newFolderButton.setBounds (buttons.removeFromLeft (newFolderButton.getWidth()));

    area = area.reduced (20, 5);
    const int rowHeight = 22;
    auto top = area.removeFromTop (rowHeight);
    // The 50 pixels left over are a gap of 6 and 44 for the up button.
    pathBox.setBounds (top.removeFromLeft (top.getWidth() - 50));
    top.removeFromLeft (6);
    upButton->setBounds (top);
    auto bottom = area.removeFromBottom (rowHeight);
    // Room for the label, which is attached to the left side of the name box and follows it.
    bottom.removeFromLeft (40);
    nameBox.setBounds (bottom);
    // The list comes last and takes whatever height the fixed rows leave.
    list.setBounds (area.reduced (0, 10));
}
