#pragma once

#include "DraggableComponent.h"
#include "FXClickButton.h"

#include <array>
#include <functional>
#include <memory>

class QNPluginExtAPI;
class QNGParameterList;

/** The "About" page of the settings window: the version, the credits (texts
    of the translation file), links to the maker's site and its pages on
    outside sites, and the result of the newer-version check.

    The check runs once per process on the first editor's worker thread
    (publishUpdateResult); a page opened before its answer shows nothing in
    the update line and fills it in when the answer arrives. Only when a
    newer version exists does the line open the account page.

    Links open through urlOpener (the system's browser unless a test puts
    its own), and only http and https addresses are opened.
    Threading: message thread. */
class AboutPage : public DraggableComponent,
                  public juce::Button::Listener
{
public:
    /** The text button of the update line: blue text, no plate. */
    class upgradeButton : public juce::TextButton
    {
    public:
        upgradeButton();
        ~upgradeButton() override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    enum Link
    {
        makerSite,
        facebook,
        soundCloud,
        youTube,
        twitter,
        kvr,
        account,
        numLinks
    };
    /** The address each link opens. */
    static juce::URL addressOf (Link);

    /** Opens an address; false when refused. Replaceable for tests. */
    static std::function<bool (const juce::URL&)>& urlOpener();
    /** Opens an http or https address through urlOpener; anything else is refused. */
    static bool openLink (const juce::URL&);

    /** The check's answer, as far as this process knows it. */
    enum class UpdateState
    {
        unknown,
        upToDate,
        newer
    };
    static UpdateState getUpdateState();
    /** True for the first caller of the process only: that caller runs the check. */
    static bool claimUpdateCheck();
    /** A check that ended without an answer (its editor closed) lets the next editor try. */
    static void releaseUpdateCheck();
    /** Records the check's answer and shows it on every open page. Message thread. */
    static void publishUpdateResult (bool newerExists);

    AboutPage (juce::Component* dragTarget, QNPluginExtAPI* api, QNGParameterList* list);
    ~AboutPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::Button& getLinkButton (Link link) { return link == account ? (juce::Button&) *updateButton : *links[(size_t) link]; }
    juce::TextButton& getUpdateButton() { return *updateButton; }

private:
    void showUpdateState();

    QNPluginExtAPI* api = nullptr;
    QNGParameterList* parameterList = nullptr;
    std::array<std::unique_ptr<FXClickButton>, account> links;
    std::unique_ptr<upgradeButton> updateButton;
    bool listeningToUpdate = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPage)
};
