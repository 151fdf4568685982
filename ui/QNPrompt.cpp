/*
 * Puts the interface's questions to the user without blocking and passes each answer to a
 * callback. Boxes and menus go straight to JUCE's asynchronous calls, while each file choice
 * becomes an entry in AsyncPrompt's list that lives until the chooser answers or its owner is
 * deleted. Both endings detach from the owner first, then have the entry erased, and only an
 * answer whose owner still exists reaches the caller. Questions that a chooser window asks itself
 * come back through a small adapter to the prompt in use.
 */
#include "QNPrompt.h"

#include "QNAlertWindowComponentWhite.h"
#include "QNFileChooserWindow.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
/** One open file chooser, closed with its owner. */
class PendingChooser : private juce::ComponentListener
{
public:
    // whenDone is expected to destroy this object, so nothing here may touch a member after
    // calling it.
    PendingChooser (juce::Component& ownerToWatch, std::function<void (PendingChooser&)> whenDone)
        : owner (&ownerToWatch), finished (std::move (whenDone))
    {
        owner->addComponentListener (this);
    }

    ~PendingChooser() override
    {
        // The owner is still set only when the list is destroyed with the chooser open; both
        // normal endings have already cleared it and removed the listener.
        if (owner != nullptr)
            owner->removeComponentListener (this);
    }

    // Call it once the object is in the list: the result callback captures this and relies on that
    // entry to keep it alive.
    void launch (const QNPrompt::FileRequest& request, std::function<void (const juce::File&)> done)
    {
        // A chooser window of our own: JUCE's reads folders with a reader that
        // overruns on names spelled in overlong UTF-8.
        chooser = std::make_unique<QNFileChooserWindow> (request, QNPrompt::chooserQuestions(), [this, done] (const juce::File& result) {
            // This is forgotten before the answer goes out: the answer may
            // delete the owner, or ask for another chooser.
            const bool ownerAlive = owner != nullptr;
            // The flag is a local because the member it was read from is gone once whenDone has
            // run.
            if (ownerAlive)
                owner->removeComponentListener (this);
            // Cleared so that the destructor, which runs inside whenDone, does not remove the
            // listener a second time.
            owner = nullptr;
            auto whenDone = finished; // this is deleted inside
            whenDone (*this);
            if (ownerAlive && done)
                done (result);
        });
        chooser->show();
    }

private:
    void componentBeingDeleted (juce::Component&) override
    {
        // JUCE calls this from the owner's destructor, so the pointer still works here but must
        // not be kept.
        owner->removeComponentListener (this);
        owner = nullptr;
        chooser.reset(); // closes its window; its callback never runs
        auto whenDone = finished; // this is deleted inside
        whenDone (*this);
    }

    juce::Component* owner;
    std::function<void (PendingChooser&)> finished;
    std::unique_ptr<QNFileChooserWindow> chooser;
};

class AsyncPrompt : public QNPrompt
{
public:
    void chooseFile (const FileRequest& request, juce::Component& owner, std::function<void (const juce::File&)> done) override
    {
        // The entry is stored before launch so that forget can find it however soon the answer
        // comes. The raw pointer survives growth of the vector, which moves the unique_ptrs and
        // not the objects they hold.
        auto* pending = choosers.emplace_back (std::make_unique<PendingChooser> (owner, [this] (PendingChooser& p) { forget (p); }))
                            .get();
        pending->launch (request, std::move (done));
    }

    void showMessage (const juce::String& title, const juce::String& message, std::function<void()> done) override
    {
        // The result is dropped because a box with one button has only one answer. JUCE owns the
        // callback object and deletes it after use.
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message, juce::translate ("OK"),
                                                &QNAlertWindowComponentWhite::getDefault(),
                                                juce::ModalCallbackFunction::create ([done] (int) {
                                                    if (done)
                                                        done();
                                                }));
    }

    void askOkCancel (const juce::String& title, const juce::String& message, std::function<void (int)> done) override
    {
        // With a callback given, showOkCancelBox returns at once and its own return value carries
        // no answer; that comes through the callback.
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message, juce::translate ("OK"),
                                            juce::translate ("Cancel"), &QNAlertWindowComponentWhite::getDefault(),
                                            juce::ModalCallbackFunction::create ([done] (int result) {
                                                if (done)
                                                    done (result);
                                            }));
    }

    void askYesNo (const juce::String& title, const juce::String& message, std::function<void (int)> done) override
    {
        // The same two-button box as askOkCancel with other labels, so "Yes" takes the first
        // button's value 1 and "No" the second's 0.
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::NoIcon, title, message, juce::translate ("Yes"),
                                            juce::translate ("No"), &QNAlertWindowComponentWhite::getDefault(),
                                            juce::ModalCallbackFunction::create ([done] (int result) {
                                                if (done)
                                                    done (result);
                                            }));
    }

    void showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> done) override
    {
        // showMenuAsync is not const, so it is called on a copy and the caller's menu stays
        // unchanged.
        juce::PopupMenu copy (menu);
        copy.showMenuAsync (options, [done] (int result) {
            if (done)
                done (result);
        });
    }

private:
    /** Deletes a chooser that has finished. It is called from the chooser's
        last callback, which touches nothing of it afterwards (the window
        calls back from the message loop, outside its own handlers). */
    void forget (PendingChooser& p)
    {
        // Entries are matched by address. Erasing one destroys p, so p must not be used after it.
        auto it = std::find_if (choosers.begin(), choosers.end(), [&p] (auto& c) { return c.get() == &p; });
        if (it != choosers.end())
            choosers.erase (it);
    }

    std::vector<std::unique_ptr<PendingChooser>> choosers;
};

/** The chooser windows' questions, put through the prompt in use. */
class PromptChooserQuestions : public QNChooserQuestions
{
public:
    // The prompt is looked up for each question, not stored, and its 1 or 0 becomes true or false.
    void askOkCancel (const juce::String& title, const juce::String& message, std::function<void (bool)> done) override
    {
        QNPrompt::getCurrent().askOkCancel (title, message, [done] (int result) {
            if (done)
                done (result != 0);
        });
    }

    void askText (const juce::String& title, const juce::String& message,
                  std::function<void (std::optional<juce::String>)> done) override
    {
        // QNPrompt has no question that answers with text, so this one goes past the prompt in
        // use.
        QNChooserQuestions::alertWindows().askText (title, message, std::move (done));
    }

    void showWarning (const juce::String& title, const juce::String& message) override
    {
        QNPrompt::getCurrent().showMessage (title, message, nullptr);
    }
};

} // namespace

QNChooserQuestions& QNPrompt::chooserQuestions()
{
    static PromptChooserQuestions questions;
    return questions;
}

QNPrompt& QNPrompt::getDefault()
{
    static AsyncPrompt real;
    return real;
}
