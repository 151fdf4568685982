#pragma once

#include "QNFileRequest.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** The body of the file chooser window: the current folder's path (an
    editable box whose menu holds "/", the home folder, the desktop and
    documents folders and the folders visited), a parent-folder button, the
    folder's folders and then its files that match the request's patterns
    (case-insensitive, as JUCE's chooser matched them), a file-name box, and
    the OK ("Open" or "Save") and "Cancel" buttons; in save and folder mode
    also a "New Folder" button.

    The folder is read through QNFolderEntries: a name spelled in more bytes
    than its characters need is not shown (JUCE's own folder reader copies
    such a name past its buffer). Hidden files and folders are not shown
    until Ctrl+H. A double click on a folder enters it, on a file chooses it;
    Return in the path box goes to the path typed, in the file-name box
    chooses the name or path typed (or enters the folder it names).

    The folder mode shows only folders and chooses the selected one, or the
    current folder when none is selected.
    Threading: message thread. */
class QNFileBrowser : public juce::Component,
                      private juce::ListBoxModel
{
public:
    explicit QNFileBrowser (const QNFileRequest& request);
    ~QNFileBrowser() override;

    /** Shows a folder's contents (nothing when it cannot be read). */
    void setRoot (const juce::File& folder);
    const juce::File& getRoot() const noexcept { return root; }
    void goUp();
    /** Reads the current folder again. */
    void refresh();

    /** What "OK" gives now: the file named in the file-name box in the
        current folder; in folder mode the selected folder or the current one. */
    juce::File getChosenFile() const;
    /** Whether "OK" may be pressed: an existing file in open mode, a name
        that is no folder in save mode, an existing folder in folder mode. */
    bool isChoiceValid() const;

    /** Makes a folder of this name (surrounding blanks dropped) in the
        current folder, then enters it when saving, or selects it when
        choosing a folder. Fails, making nothing, for an empty name, "." or
        "..", a name holding "/", or when the file system refuses; the
        message says which. An existing folder of that name is taken as it is. */
    juce::Result createFolder (const juce::String& name);

    /** The entries listed, folders first, each group in natural name order. */
    juce::Array<juce::File> getListedFiles() const;
    /** Selects a listed entry by row (as a click on it does); -1 deselects. */
    void selectRow (int row);
    /** Acts as a double click on a listed entry. */
    void openRow (int row);

    juce::ComboBox& getPathBox() noexcept { return pathBox; }
    juce::TextEditor& getNameBox() noexcept { return nameBox; }
    juce::Button& getUpButton() noexcept { return *upButton; }
    juce::Button& getOkButton() noexcept { return okButton; }
    juce::Button& getCancelButton() noexcept { return cancelButton; }
    /** Shown in save and folder mode only. */
    juce::Button& getNewFolderButton() noexcept { return newFolderButton; }
    juce::ListBox& getList() noexcept { return list; }

    /** "OK" was pressed (or a file double-clicked) with this choice. */
    std::function<void (const juce::File&)> onOk;
    /** "Cancel" was pressed. */
    std::function<void()> onCancel;
    /** "New Folder" was pressed: the owner asks for a name (createFolder). */
    std::function<void()> onNewFolder;

    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    struct Entry
    {
        juce::File file;
        bool isFolder = false;
        juce::String size, time;
    };

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int lastRowSelected) override;

    void readFolder();
    void addRecentPath (const juce::String& path);
    void pathBoxChanged();
    void nameBoxReturn();
    void updateButtons();
    bool matchesPatterns (const juce::String& name) const;

    QNFileRequest::Mode mode;
    juce::StringArray patterns;
    juce::StringArray rootNames, rootPaths;
    juce::File root;
    std::vector<Entry> entries;
    bool showHidden = false;

    juce::ComboBox pathBox { "path" };
    std::unique_ptr<juce::Button> upButton;
    juce::ListBox list { "files" };
    juce::Label nameLabel { "file", juce::translate ("file:") };
    juce::TextEditor nameBox { "name" };
    juce::TextButton okButton, cancelButton { juce::translate ("Cancel") };
    juce::TextButton newFolderButton { juce::translate ("New Folder") };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNFileBrowser)
};
