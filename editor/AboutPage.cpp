/*
 * Draws the about page, opens its web links and shows whether a newer release exists. The update
 * answer is held for the whole process, not by a page: a checker claims the check, then publishes
 * a result that is stored and pushed to every open page. A page opened later reads the stored
 * state in its constructor. Clicks on the link buttons reach one handler, which maps the button to
 * an address and passes it through openLink.
 */
#include "AboutPage.h"

#include "QNLookAndFeelWhite.h"

#include <BinaryDataCommon.h>

#include <atomic>

namespace
{
std::atomic<int> updateState { 0 };
std::atomic<bool> updateClaimed { false };

/** The pages open now, so an answer that arrives late reaches them. Message thread. */
juce::Array<AboutPage*>& openPages()
{
    // Holds raw pointers without owning them, so the add in the constructor and the removal in the
    // destructor must stay paired.
    static juce::Array<AboutPage*> pages;
    return pages;
}

struct LinkPicture
{
    const char* data;
    int size;
    const char* tooltipKey;
};
} // namespace

juce::URL AboutPage::addressOf (Link link)
{
    switch (link)
    {
        case makerSite: return juce::URL ("https://www.norvik.example/");
        case facebook: return juce::URL ("https://www.facebook.example/norvikaudio");
        case soundCloud: return juce::URL ("https://soundcloud.example/norvikaudio");
        case youTube: return juce::URL ("https://www.youtube.example/norvikaudio");
        case twitter: return juce::URL ("https://twitter.example/norvikaudio");
        case kvr: return juce::URL ("https://www.kvraudio.example/forum/norvik");
        case account: return juce::URL ("https://www.norvik.example/account");
        case numLinks: break;
    }
    // numLinks ends up here too. The empty URL has no scheme, so openLink refuses it.
    return {};
}

// Returned by reference, so assigning to the result replaces the browser launch for the whole
// process.
std::function<bool (const juce::URL&)>& AboutPage::urlOpener()
{
    static std::function<bool (const juce::URL&)> opener = [] (const juce::URL& url) { return url.launchInDefaultBrowser(); };
    return opener;
}

bool AboutPage::openLink (const juce::URL& url)
{
    // Lower-casing lets a scheme written as HTTPS pass. Other schemes, such as file or mailto, and
    // addresses without a host are refused before the opener runs.
    const auto scheme = url.getScheme().toLowerCase();
    if ((scheme != "http" && scheme != "https") || url.getDomain().isEmpty())
        return false;
    auto& opener = urlOpener();
    return opener != nullptr && opener (url);
}

AboutPage::UpdateState AboutPage::getUpdateState()
{
    return (UpdateState) updateState.load();
}

bool AboutPage::claimUpdateCheck()
{
    // exchange returns the old value, so when several callers arrive together just one finds false
    // and wins the claim.
    return ! updateClaimed.exchange (true);
}

void AboutPage::releaseUpdateCheck()
{
    // A check that ended without an answer gives the claim back, so another can be tried. Once a
    // result is published the claim stays taken.
    if (getUpdateState() == UpdateState::unknown)
        updateClaimed = false;
}

void AboutPage::publishUpdateResult (bool newerExists)
{
    // Stored before the loop because showUpdateState reads the state back instead of receiving it.
    // The page list has no lock and the loop changes components, so this must run on the message
    // thread.
    updateState = (int) (newerExists ? UpdateState::newer : UpdateState::upToDate);
    for (auto* page : openPages())
        page->showUpdateState();
}

//==============================================================================
AboutPage::upgradeButton::upgradeButton() : juce::TextButton (juce::String()) {}
AboutPage::upgradeButton::~upgradeButton() = default;

void AboutPage::upgradeButton::mouseEnter (const juce::MouseEvent& e)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    juce::TextButton::mouseEnter (e);
}

void AboutPage::upgradeButton::mouseExit (const juce::MouseEvent& e)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    juce::TextButton::mouseExit (e);
}

void AboutPage::upgradeButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    // The text is empty while the update state is unknown, and the button then draws nothing.
    if (getButtonText().isEmpty())
        return;
    g.setFont (getLookAndFeel().getTextButtonFont (*this, getHeight()));
    // Hovering keeps the colour but lowers alpha to 0xbf, 191 of 255 or about 75 percent.
    g.setColour (highlighted ? juce::Colour (0xbf00b0ec) : juce::Colour (0xff00b0ec));
    g.drawText (juce::translate (getButtonText()), 0, 0, getWidth(), getHeight(), juce::Justification::centredLeft, false);
}

//==============================================================================
AboutPage::AboutPage (juce::Component* dragTarget, QNPluginExtAPI* apiToUse, QNGParameterList* list)
    : DraggableComponent (dragTarget), api (apiToUse), parameterList (list)
{
    // Rows are looked up by Link value, so their order must follow the enum. account serves as the
    // array size and has no picture, because the update button opens that address.
    const LinkPicture pictures[account] = {
        { BinaryDataCommon::temp_binary_data_1913, BinaryDataCommon::temp_binary_data_1913Size, "QNPage" },
        { BinaryDataCommon::temp_binary_data_1908, BinaryDataCommon::temp_binary_data_1908Size, "FBPage" },
        { BinaryDataCommon::temp_binary_data_1909, BinaryDataCommon::temp_binary_data_1909Size, "SCPage" },
        { BinaryDataCommon::temp_binary_data_1910, BinaryDataCommon::temp_binary_data_1910Size, "YTPage" },
        { BinaryDataCommon::temp_binary_data_1911, BinaryDataCommon::temp_binary_data_1911Size, "TwPage" },
        { BinaryDataCommon::temp_binary_data_1912, BinaryDataCommon::temp_binary_data_1912Size, "KVRPage" },
    };
    const auto overlay = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_462,
                                                    BinaryDataCommon::temp_binary_data_462Size);
    for (int i = facebook; i < account; ++i)
    {
        auto& b = links[(size_t) i];
        b = std::make_unique<FXClickButton> (this, pictures[i].data, pictures[i].size, true);
        b->hoverImage = overlay;
        addAndMakeVisible (*b);
    }
    links[makerSite] = std::make_unique<FXClickButton> (this, pictures[0].data, pictures[0].size, false);
    addAndMakeVisible (*links[makerSite]);
    // Tooltips are translated once, here, so a later change of language does not reach a page that
    // is already open.
    for (int i = 0; i < account; ++i)
        links[(size_t) i]->setTooltip (juce::translate (pictures[i].tooltipKey));

    updateButton = std::make_unique<upgradeButton>();
    updateButton->setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    addAndMakeVisible (*updateButton);
    openPages().add (this);
    showUpdateState();
}

AboutPage::~AboutPage()
{
    // Without this, a result published later would call showUpdateState on a destroyed page.
    openPages().removeFirstMatchingValue (this);
    updateButton->setLookAndFeel (nullptr);
}

void AboutPage::showUpdateState()
{
    const auto state = getUpdateState();
    const bool newer = state == UpdateState::newer;
    // listeningToUpdate remembers whether the page is attached, so repeated calls with the same
    // state leave the listener alone. The page listens to the button just while a newer release is
    // known, and buttonClicked tests the same flag.
    if (newer && ! listeningToUpdate)
        updateButton->addListener (this);
    else if (! newer && listeningToUpdate)
        updateButton->removeListener (this);
    listeningToUpdate = newer;
    updateButton->setButtonText (state == UpdateState::unknown ? juce::String()
                                 : juce::translate (newer ? "NeedUpdate" : "AlreadyUpdate"));
    updateButton->repaint();
}

void AboutPage::buttonClicked (juce::Button* button)
{
    if (button == updateButton.get())
    {
        if (listeningToUpdate)
            openLink (addressOf (account));
        return;
    }
    for (int i = 0; i < account; ++i)
        if (button == links[(size_t) i].get())
        {
            openLink (addressOf ((Link) i));
            return;
        }
}

void AboutPage::resized()
{
    // Icons are 26 wide at a pitch of 40, which leaves gaps of 14. The first starts at 377 and the
    // fifth at 377 + 40 * 4 = 537.
    for (int i = facebook; i < account; ++i)
        links[(size_t) i]->setBounds (377 + 40 * (i - facebook), 329, 26, 26);
    links[makerSite]->setBounds (454, 364, 107, 31);
    updateButton->setBounds (188, 59, 150, 16);
}

void AboutPage::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffd4d4d4));
    // The half-pixel offsets centre the 1-pixel stroke on a pixel: a line at 17.5 covers 17 to 18
    // and stays sharp.
    g.drawRoundedRectangle (17.5f, 16.5f, 543.0f, 71.0f, 3.0f, 1.0f);
    g.drawRoundedRectangle (17.5f, 105.5f, 543.0f, 191.0f, 3.0f, 1.0f);

    g.setColour (QNLookAndFeelWhite::textColour_);
    g.setFont (QNLookAndFeelWhite::getBodyFont());
    struct Text
    {
        const char* key;
        bool translated;
        int x, y, w, h;
        bool right;
    };
    // Labels are right-aligned and end at 23 + 110 = 133, and their values start at 150. The staff
    // rows are 30 apart. The version is a literal drawn untranslated, so a new release has to
    // change it here.
    static const Text texts[] = {
        { "VerNum", true, 23, 52, 110, 30, true },          { "3.5.0", false, 150, 52, 110, 30, false },
        { "ProducedBy", true, 23, 111, 110, 30, true },     { "ProducedStaff", true, 150, 111, 500, 30, false },
        { "ProgramBy", true, 23, 141, 110, 30, true },      { "ProgramStaff", true, 150, 141, 500, 30, false },
        { "SampledBy", true, 23, 171, 110, 30, true },      { "SampleStaffQVX", true, 150, 171, 500, 30, false },
        { "ArtDesignBy", true, 23, 201, 110, 30, true },    { "ProducedStaff", true, 150, 201, 500, 30, false },
        { "RecordBy", true, 23, 231, 110, 30, true },       { "RecordStaffQVX", true, 150, 231, 500, 30, false },
        { "CopyRightAt", true, 264, 411, 300, 16, true },
    };
    // Keys are translated on each paint, so these texts follow a change of language at the next
    // repaint.
    for (const auto& t : texts)
        g.drawText (t.translated ? juce::translate (t.key) : juce::String (t.key), t.x, t.y, t.w, t.h,
                    t.right ? juce::Justification::centredRight : juce::Justification::centredLeft, true);
}
