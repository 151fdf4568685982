#include "QNPrompt.h"

#include "QNAlertWindowComponentWhite.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
/** One open file chooser, closed with its owner. */
class PendingChooser : private juce::ComponentListener
{
public:
    PendingChooser (juce::Component& ownerToWatch, std::function<void (PendingChooser&)> whenDone)
        : owner (&ownerToWatch), finished (std::move (whenDone))
    {
        owner->addComponentListener (this);
    }

    ~PendingChooser() override
    {
        if (owner != nullptr)
            owner->removeComponentListener (this);
    }

    void launch (const QNPrompt::FileRequest& request, std::function<void (const juce::File&)> done)
    {
        using Browser = juce::FileBrowserComponent;
        int flags = 0;
        switch (request.mode)
        {
            case QNPrompt::FileRequest::Mode::openFile: flags = Browser::openMode | Browser::canSelectFiles; break;
            case QNPrompt::FileRequest::Mode::saveFile:
                flags = Browser::saveMode | Browser::canSelectFiles
                      | (request.warnAboutOverwriting ? Browser::warnAboutOverwriting : 0);
                break;
            case QNPrompt::FileRequest::Mode::folder: flags = Browser::openMode | Browser::canSelectDirectories; break;
        }
        // JUCE's own chooser window: the same on every desktop, and one that
        // a test can see and drive.
        chooser = std::make_unique<juce::FileChooser> (request.title, request.start, request.patterns, false);
        chooser->launchAsync (flags, [this, done] (const juce::FileChooser& c) {
            const auto result = c.getResult();
            const bool ownerAlive = owner != nullptr;
            if (ownerAlive && done)
                done (result);
            auto whenDone = finished; // this is deleted inside
            whenDone (*this);
        });
    }

private:
    void componentBeingDeleted (juce::Component&) override
    {
        owner->removeComponentListener (this);
        owner = nullptr;
        chooser.reset(); // closes its window; its callback never runs
        auto whenDone = finished; // this is deleted inside
        whenDone (*this);
    }

    juce::Component* owner;
    std::function<void (PendingChooser&)> finished;
    std::unique_ptr<juce::FileChooser> chooser;
};

class AsyncPrompt : public QNPrompt
{
public:
    void chooseFile (const FileRequest& request, juce::Component& owner, std::function<void (const juce::File&)> done) override
    {
        auto* pending = choosers.emplace_back (std::make_unique<PendingChooser> (owner, [this] (PendingChooser& p) { forget (p); }))
                            .get();
        pending->launch (request, std::move (done));
    }

    void showMessage (const juce::String& title, const juce::String& message, std::function<void()> done) override
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message, juce::translate ("OK"),
                                                &QNAlertWindowComponentWhite::getDefault(),
                                                juce::ModalCallbackFunction::create ([done] (int) {
                                                    if (done)
                                                        done();
                                                }));
    }

    void askOkCancel (const juce::String& title, const juce::String& message, std::function<void (int)> done) override
    {
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message, juce::translate ("OK"),
                                            juce::translate ("Cancel"), &QNAlertWindowComponentWhite::getDefault(),
                                            juce::ModalCallbackFunction::create ([done] (int result) {
                                                if (done)
                                                    done (result);
                                            }));
    }

    void showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> done) override
    {
        juce::PopupMenu copy (menu);
        copy.showMenuAsync (options, [done] (int result) {
            if (done)
                done (result);
        });
    }

private:
    /** Deletes a chooser that has finished. It is called from the chooser's
        last callback, which touches nothing of it afterwards (JUCE's chooser
        has let go of its window before it calls back). */
    void forget (PendingChooser& p)
    {
        auto it = std::find_if (choosers.begin(), choosers.end(), [&p] (auto& c) { return c.get() == &p; });
        if (it != choosers.end())
            choosers.erase (it);
    }

    std::vector<std::unique_ptr<PendingChooser>> choosers;
};

} // namespace

QNPrompt& QNPrompt::getDefault()
{
    static AsyncPrompt real;
    return real;
}
