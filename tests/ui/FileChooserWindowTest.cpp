#include "QNFileChooserWindow.h"
#include "UiTestSupport.h"
#include "TempRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The prompt's own chooser window over a user's folder: folders, then the
// files that match, hidden entries and names spelled in overlong UTF-8 left
// out; the answer in each mode, new folders, and no answer when its owner
// goes first.

namespace
{
/** A folder a user might browse: folders and files of both cases, hidden
    ones, a file of another kind, and a file and a folder whose names spell
    "/" in four bytes over and over (JUCE's own folder reader copies such a
    name past its buffer). The overlong names are removed here: JUCE's own
    walks over the temporary root could not pass them. */
class ChooserFolder
{
public:
    ChooserFolder()
    {
        root = TempRoot::get().getChildFile ("chooser");
        root.deleteRecursively();
        for (const char* folder : { "Beta", "alpha", ".cache" })
            root.getChildFile (folder).createDirectory();
        for (const char* name : { "song.gp3", "Other.GP4", "notes.txt", ".draft.gp3", "alpha/inner.gp4" })
            root.getChildFile (name).replaceWithText ("x");
        std::string overlong;
        for (int i = 0; i < 48; ++i)
            overlong += "\xf0\x80\x80\xaf";
        overlongFile = root.getFullPathName().toStdString() + "/Tune_" + overlong + ".gp3";
        overlongFolder = root.getFullPathName().toStdString() + "/Dir_" + overlong;
        const int fd = ::open (overlongFile.c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0)
            ::close (fd);
        made = fd >= 0 && ::mkdir (overlongFolder.c_str(), 0755) == 0;
    }
    ~ChooserFolder()
    {
        ::unlink (overlongFile.c_str());
        ::rmdir (overlongFolder.c_str());
        root.deleteRecursively();
    }

    juce::File root;
    bool made = false;

private:
    std::string overlongFile, overlongFolder;
};

/** The names listed, in order, as one line. */
std::string namesOf (const juce::Array<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& f : files)
        names.add (f.getFileName());
    return names.joinIntoString (" | ").toStdString();
}

QNPrompt::FileRequest requestFor (QNPrompt::FileRequest::Mode mode, const juce::File& start)
{
    QNPrompt::FileRequest r;
    r.mode = mode;
    r.title = "Choose";
    r.start = start;
    r.patterns = "*.gp3;*.gp4";
    return r;
}

/** A shown chooser window and its answer, once given. */
struct ShownChooser
{
    explicit ShownChooser (const QNPrompt::FileRequest& request)
        : window (std::make_unique<QNFileChooserWindow> (request, QNPrompt::chooserQuestions(), [this] (const juce::File& f) { answer = f; }))
    {
        window->show();
    }
    ~ShownChooser()
    {
        window.reset();
        uitest::drain();
    }
    bool answers() { return uitest::pumpUntil ([this] { return answer.has_value(); }, 3000); }

    std::unique_ptr<QNFileChooserWindow> window;
    std::optional<juce::File> answer;
};

int rowOf (QNFileBrowser& browser, const juce::String& name)
{
    return browser.getListedFiles().indexOf (browser.getRoot().getChildFile (name));
}

/** Answers the new folder's name question the chooser put up (a message box
    with a text field): types name and presses OK, or cancels without one. */
bool answerNameQuestion (std::optional<juce::String> name)
{
    auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    if (box == nullptr)
        return false;
    juce::TextEditor* field = nullptr;
    for (auto* child : box->getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
            field = editor;
    if (field == nullptr)
        return false;
    field->setText (name.value_or ("ignored"));
    box->exitModalState (name.has_value() ? 1 : 0);
    return true;
}

/** Presses "New Folder" and answers the question with name. */
void makeFolder (QNFileChooserWindow& w, std::optional<juce::String> name)
{
    w.getBrowser().getNewFolderButton().triggerClick();
    ASSERT_TRUE (uitest::pumpUntil ([&] { return answerNameQuestion (name); }, 2000)) << "no name question";
}

/** The chooser windows on the screen. */
int shownChoosers()
{
    int n = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<QNFileChooserWindow*> (desktop.getComponent (i)); w != nullptr && w->isVisible())
            ++n;
    return n;
}
} // namespace

TEST (FileChooserWindow, ListsFoldersThenMatchingFilesAndWalksTheTree)
{
    ChooserFolder folder;
    ASSERT_TRUE (folder.made);
    ShownChooser shown (requestFor (QNPrompt::FileRequest::Mode::openFile, folder.root));
    auto& browser = shown.window->getBrowser();

    // Natural order without regard to case, folders first; the patterns
    // match without regard to case; no hidden, other or overlong names.
    EXPECT_EQ (namesOf (browser.getListedFiles()), "alpha | Beta | Other.GP4 | song.gp3");
    EXPECT_EQ (browser.getPathBox().getText(), folder.root.getFullPathName());

    // Ctrl+H shows hidden entries, and hides them again.
    const juce::KeyPress ctrlH ('h', juce::ModifierKeys::ctrlModifier, 0);
    ASSERT_TRUE (browser.keyPressed (ctrlH));
    EXPECT_EQ (namesOf (browser.getListedFiles()), ".cache | alpha | Beta | .draft.gp3 | Other.GP4 | song.gp3");
    browser.keyPressed (ctrlH);

    // Into a folder (Return on its row, as a double click), up again, and to
    // a typed path (the nearest folder along it that exists).
    browser.selectRow (rowOf (browser, "alpha"));
    EXPECT_FALSE (browser.getOkButton().isEnabled()) << "a folder is no file to open";
    ASSERT_TRUE (browser.getList().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (browser.getRoot(), folder.root.getChildFile ("alpha"));
    EXPECT_EQ (namesOf (browser.getListedFiles()), "inner.gp4");
    EXPECT_TRUE (browser.getUpButton().isEnabled());
    browser.getUpButton().triggerClick();
    ASSERT_TRUE (uitest::pumpUntil ([&] { return browser.getRoot() == folder.root; }));
    browser.getPathBox().setText (folder.root.getFullPathName() + "/Beta/not/there", juce::sendNotificationSync);
    EXPECT_EQ (browser.getRoot(), folder.root.getChildFile ("Beta"));
    EXPECT_TRUE (browser.getListedFiles().isEmpty());
    // The path box's menu leads to the file system's root and home.
    EXPECT_EQ (browser.getPathBox().getItemText (0), juce::String ("/"));
    browser.getPathBox().setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (browser.getRoot(), juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    EXPECT_FALSE (shown.answer.has_value());

    // A folder chooser lists folders only; a start that names a file in a
    // folder that exists opens that folder with the name filled in.
    ShownChooser folders (requestFor (QNPrompt::FileRequest::Mode::folder, folder.root));
    EXPECT_EQ (namesOf (folders.window->getBrowser().getListedFiles()), "alpha | Beta");
    ShownChooser saving (requestFor (QNPrompt::FileRequest::Mode::saveFile, folder.root.getChildFile ("alpha/new.gp4")));
    EXPECT_EQ (saving.window->getBrowser().getRoot(), folder.root.getChildFile ("alpha"));
    EXPECT_EQ (saving.window->getBrowser().getNameBox().getText(), juce::String ("new.gp4"));
}

// Each mode gives what the user chose; Escape, "Cancel" and the close button
// give a default File; a save over an existing file is asked about first.
TEST (FileChooserWindow, AnswersTheChoiceInEachModeAndNothingOnCancel)
{
    ChooserFolder folder;
    uitest::ScriptedPrompt prompt; // answers the overwrite question
    using Mode = QNPrompt::FileRequest::Mode;
    struct Case
    {
        const char* what;
        Mode mode;
        std::function<void (QNFileChooserWindow&)> act;
        juce::String expected; // relative to the folder; empty: a default File
    };
    const auto typeAndOk = [] (const char* name) {
        return [name] (QNFileChooserWindow& w) {
            w.getBrowser().getNameBox().setText (name, true);
            w.getBrowser().getOkButton().triggerClick();
        };
    };
    const Case cases[] = {
        { "open: double click on a file", Mode::openFile,
          [] (QNFileChooserWindow& w) { w.getBrowser().openRow (rowOf (w.getBrowser(), "song.gp3")); }, "song.gp3" },
        { "open: Return with a file selected", Mode::openFile,
          [] (QNFileChooserWindow& w) {
              w.getBrowser().selectRow (rowOf (w.getBrowser(), "Other.GP4"));
              w.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
          },
          "Other.GP4" },
        { "save: a new name", Mode::saveFile, typeAndOk ("new.gp3"), "new.gp3" },
        { "save: one Return on a path typed into the name box", Mode::saveFile,
          [] (QNFileChooserWindow& w) {
              w.getBrowser().getNameBox().setText ("alpha/deep.gp4", true);
              w.getBrowser().getNameBox().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
          },
          "alpha/deep.gp4" },
        { "folder: the selected one", Mode::folder,
          [] (QNFileChooserWindow& w) {
              w.getBrowser().selectRow (rowOf (w.getBrowser(), "Beta"));
              w.getBrowser().getOkButton().triggerClick();
          },
          "Beta" },
        { "folder: the current one when none is selected", Mode::folder,
          [] (QNFileChooserWindow& w) {
              w.getBrowser().openRow (rowOf (w.getBrowser(), "alpha"));
              w.getBrowser().getOkButton().triggerClick();
          },
          "alpha" },
        { "save: a new folder is entered, the file named in it", Mode::saveFile,
          [] (QNFileChooserWindow& w) {
              makeFolder (w, "Fresh");
              uitest::pumpUntil ([&w] { return w.getBrowser().getRoot().getFileName() == "Fresh"; }, 2000);
              w.getBrowser().getNameBox().setText ("take.gp3", true);
              w.getBrowser().getOkButton().triggerClick();
          },
          "Fresh/take.gp3" },
        { "folder: a new folder (blanks dropped) is selected", Mode::folder,
          [] (QNFileChooserWindow& w) {
              makeFolder (w, "  Made ");
              uitest::pumpUntil ([&w] { return w.getBrowser().getNameBox().getText() == "Made"; }, 2000);
              w.getBrowser().getOkButton().triggerClick();
          },
          "Made" },
        { "Escape", Mode::openFile, [] (QNFileChooserWindow& w) { w.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }, {} },
        { "Escape in the name box", Mode::saveFile,
          [] (QNFileChooserWindow& w) { w.getBrowser().getNameBox().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }, {} },
        { "Cancel", Mode::folder, [] (QNFileChooserWindow& w) { w.getBrowser().getCancelButton().triggerClick(); }, {} },
        { "the close button", Mode::saveFile, [] (QNFileChooserWindow& w) { w.closeButtonPressed(); }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ShownChooser shown (requestFor (c.mode, folder.root));
        c.act (*shown.window);
        ASSERT_TRUE (shown.answers());
        EXPECT_EQ (*shown.answer, c.expected.isEmpty() ? juce::File() : folder.root.getChildFile (c.expected));
        EXPECT_FALSE (shown.window->isVisible());
    }

    // Open mode takes no missing file and makes no folders; a save over an
    // existing one asks, and "Cancel" there leaves the chooser open.
    ShownChooser opening (requestFor (Mode::openFile, folder.root));
    opening.window->getBrowser().getNameBox().setText ("missing.gp3", true);
    EXPECT_FALSE (opening.window->getBrowser().getOkButton().isEnabled());
    EXPECT_FALSE (opening.window->getBrowser().getNewFolderButton().isVisible());

    // A new folder's name that names no folder here, or one the file system
    // refuses (a file is in the way), makes nothing and is reported; a
    // cancelled question makes nothing either.
    {
        ShownChooser naming (requestFor (Mode::saveFile, folder.root));
        auto& browser = naming.window->getBrowser();
        const auto before = namesOf (browser.getListedFiles());
        for (const char* bad : { "", "  ", ".", "..", "a/b", "/tmp", "song.gp3" })
        {
            SCOPED_TRACE (bad);
            const auto reported = prompt.messages.size();
            makeFolder (*naming.window, juce::String (bad));
            ASSERT_TRUE (uitest::pumpUntil ([&] { return prompt.messages.size() == reported + 1; }));
            EXPECT_TRUE (prompt.messages.getReference (reported).contains (juce::String (bad).trim()))
                << prompt.messages.getReference (reported);
            EXPECT_EQ (browser.getRoot(), folder.root);
            EXPECT_EQ (namesOf (browser.getListedFiles()), before);
        }
        EXPECT_TRUE (prompt.messages.getReference (prompt.messages.size() - 1).contains ("exists"));
        makeFolder (*naming.window, std::nullopt);
        uitest::drain();
        EXPECT_EQ (namesOf (browser.getListedFiles()), before);
        EXPECT_FALSE (naming.answer.has_value());
        prompt.messages.clear();
    }

    auto request = requestFor (Mode::saveFile, folder.root.getChildFile ("song.gp3"));
    request.warnAboutOverwriting = true;
    ShownChooser saving (request);
    prompt.nextAnswer = 0;
    saving.window->getBrowser().getOkButton().triggerClick();
    ASSERT_TRUE (uitest::pumpUntil ([&] { return prompt.messages.size() == 1; }));
    EXPECT_TRUE (prompt.messages[0].contains ("song.gp3")) << prompt.messages[0];
    uitest::drain();
    EXPECT_FALSE (saving.answer.has_value());
    EXPECT_TRUE (saving.window->isVisible());
    prompt.nextAnswer = 1;
    saving.window->getBrowser().getOkButton().triggerClick();
    ASSERT_TRUE (saving.answers());
    EXPECT_EQ (*saving.answer, folder.root.getChildFile ("song.gp3"));
    EXPECT_EQ (prompt.messages.size(), 2);
}

// Through the real prompt: several choosers at once, each answering its own
// caller; one whose owner is deleted closes and never answers.
TEST (FileChooserWindow, TheRealPromptsChoosersCloseWithTheirOwners)
{
    ChooserFolder folder;
    QNPrompt::setCurrent (nullptr);
    juce::Component keptOwner;
    auto doomedOwner = std::make_unique<juce::Component>();
    juce::File kept ("/not/yet");
    int keptAnswers = 0, doomedAnswers = 0;
    QNPrompt::getCurrent().chooseFile (requestFor (QNPrompt::FileRequest::Mode::openFile, folder.root), keptOwner,
                                       [&] (const juce::File& f) {
                                           kept = f;
                                           ++keptAnswers;
                                       });
    QNPrompt::getCurrent().chooseFile (requestFor (QNPrompt::FileRequest::Mode::folder, folder.root), *doomedOwner,
                                       [&] (const juce::File&) { ++doomedAnswers; });
    ASSERT_EQ (shownChoosers(), 2);

    doomedOwner.reset();
    EXPECT_EQ (shownChoosers(), 1);
    QNFileChooserWindow* left = nullptr;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<QNFileChooserWindow*> (desktop.getComponent (i)))
            left = w;
    ASSERT_NE (left, nullptr);
    EXPECT_TRUE (left->getBrowser().getListedFiles().contains (folder.root.getChildFile ("song.gp3")))
        << "the open-file chooser is the one left";
    left->getBrowser().openRow (rowOf (left->getBrowser(), "song.gp3"));
    ASSERT_TRUE (uitest::pumpUntil ([&] { return keptAnswers == 1; }));
    EXPECT_EQ (kept, folder.root.getChildFile ("song.gp3"));
    uitest::drain();
    EXPECT_EQ (shownChoosers(), 0);
    EXPECT_EQ (doomedAnswers, 0);
}
