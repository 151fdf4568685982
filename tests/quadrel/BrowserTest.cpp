// The plug-in browser: group and view geometry in both modes, the column's
// fitting of the grid, selection and hover, and what a double click does for
// installed and not-installed products.

#include "QuadrelTestSupport.h"

#include "QuadrelTestPaths.h"

#include "PluginsListView.h"
#include "PluginsThumbnailView.h"
#include "QNUrlOpener.h"

#include <gtest/gtest.h>

using namespace quadrel;
using namespace quadrel::test;

namespace
{
// Each test starts with a host whose scan has already listed four bundles, so a view built from
// host and its pluginManager has three entries in its first group and one in its second.
class Browser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TempRoot::clear();
        const auto plugins = TempRoot::get().getChildFile ("plugins");
        // Three acoustic products and one electric one, each the test instrument.
        for (auto [file, name] : { std::pair { "AZC.vst", "Norvik Cedar" }, std::pair { "AZS.vst", "Norvik Spruce" },
                                   std::pair { "AZP.vst", "Norvik Parlor" }, std::pair { "EZA.vst", "Norvik Amberline" } })
            bundles.add (makeBundle (plugins, file, makePlist (name), juce::File (QUADREL_TEST_TONE_BINARY)).getFullPathName());
        // The search path must be written before the host is constructed, because nothing later in
        // the set-up tells the host where to look.
        writePluginsPath (plugins.getFullPathName());
        QNHostMainComponent::getSettingsFolder().createDirectory();
        settings.setStorageParameters (QNHostMainComponent::getHostSettingsOptions());
        host = std::make_unique<QNHostMainComponent> (settings);
        // The scan finishes some time after the constructor returns, so the set-up waits for all
        // four paths; a view built earlier could find no installed groups.
        ASSERT_TRUE (pumpUntil ([&] { return host->pluginManager.getLists()->pluginPaths.size() == 4; }));
    }

    // Declared before host and therefore destroyed after it, since members go in reverse order and
    // the host was constructed with these settings.
    juce::ApplicationProperties settings;
    juce::StringArray bundles;
    std::unique_ptr<QNHostMainComponent> host;
};

TEST_F (Browser, ListGeometry)
{
    PluginsListView view (host.get(), &host->pluginManager);
    ASSERT_EQ (view.groups.size(), 2);
    // A group is a 20 pixel title plus 20 per entry: 20 + 3 * 20 = 80 and 20 + 20 = 40. The next
    // group starts 20 below the last, at 10 + 80 + 20 = 110.
    EXPECT_EQ (view.groups[0]->getBounds(), juce::Rectangle<int> (14, 10, 250, 80));
    EXPECT_EQ (view.groups[1]->getBounds(), juce::Rectangle<int> (14, 110, 250, 40));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (view.groups[0]->entries[i]->getBounds(), juce::Rectangle<int> (0, 20 + 20 * i, 250, 20));
    EXPECT_EQ (view.groups[0]->title, "Acoustic Zuvaza");
    EXPECT_EQ (view.groups[0]->entries[0]->displayText, "Acoustic Cedar");

    // The catalogue's other products follow under "Not Installed", 30 below.
    ASSERT_FALSE (view.notInstalledGroups.isEmpty());
    EXPECT_EQ (view.notInstalledGroups[0]->getY(), 110 + 40 + 20 + 30);
    // On top of these fixed 50 pixels each group adds its height and the 20 gap below it, so the
    // two installed groups add 100 + 60.
    int height = 10 + 10 + 30;
    for (auto* set : { &view.groups, &view.notInstalledGroups })
        for (auto* g : *set)
            height += g->getHeight() + 20;
    EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (0, 0, 288, height));
}

TEST_F (Browser, ThumbnailGeometryAndFitting)
{
    PluginsThumbnailView view (host.get(), &host->pluginManager);
    ASSERT_EQ (view.groups.size(), 2);
    EXPECT_EQ (view.groups[0]->getBounds(), juce::Rectangle<int> (9, 6, 264, 300));
    EXPECT_EQ (view.groups[1]->getBounds(), juce::Rectangle<int> (9, 322, 264, 161));
    // Tiles are 129 square with 6 between columns (129 + 6 = 135) and 10 under each row (22 + 129
    // + 10 = 161). Two rows therefore make the first group 300 high and one row makes the second
    // 161.
    const juce::Point<int> tiles[] = { { 0, 22 }, { 135, 22 }, { 0, 161 } };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (view.groups[0]->entries[i]->getBounds(), juce::Rectangle<int> (tiles[i].x, tiles[i].y, 129, 129));
    EXPECT_EQ (view.getWidth(), 288);

    struct Case
    {
        int viewport, columns, groupWidth;
    };
    // A group of n columns is 129 * n + 6 * (n - 1) wide, so 264 for two and 399 for three. 425
    // and 427 lie on either side of the step to a third column, and 100 still gets two although
    // they don't fit.
    for (const auto& c : { Case { 288, 2, 264 }, Case { 425, 2, 264 }, Case { 427, 3, 399 }, Case { 100, 2, 264 } })
    {
        view.fitTo (c.viewport);
        EXPECT_EQ (view.groups[0]->getColumns(), c.columns) << c.viewport;
        EXPECT_EQ (view.groups[0]->getWidth(), c.groupWidth);
        EXPECT_EQ (view.getWidth(), c.groupWidth + 9);
    }

    // The column lays its viewport out and fits the view to it.
    auto& column = *host->browser;
    ASSERT_TRUE (pumpUntil ([&] { return column.getView()->getNumChildComponents() > 0; })); // rebuilt after the scan
    column.setBounds (4, 38, 296, 678);
    // JUCE's setBounds calls resized only when the size changes, so the explicit call lays the
    // column out even if it already had this size.
    column.resized();
    EXPECT_EQ (column.viewport.getBounds(), juce::Rectangle<int> (4, 40, 288, 634));
    // The 288 wide viewport holds two columns, so the view is 264 + 9 = 273, as in the first case
    // above.
    EXPECT_EQ (column.getView()->getWidth(), 273);
}

TEST_F (Browser, SelectionHoverAndDoubleClicks)
{
    PluginsListView view (host.get(), &host->pluginManager);
    auto* first = view.groups[0]->entries[0];
    auto* second = view.groups[0]->entries[1];
    const juce::MouseEvent* none = nullptr;
    juce::ignoreUnused (none);

    // The handlers are called directly with this event, so no real mouse is needed. Its click
    // count stays 1 even for the double clicks, because the test picks the handler itself.
    auto event = [] (juce::Component& c)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, {}, now, 1, false);
    };

    first->mouseEnter (event (*first));
    EXPECT_TRUE (first->isHovered());
    first->mouseDown (event (*first));
    EXPECT_TRUE (first->isSelected());
    EXPECT_FALSE (first->isHovered());
    first->mouseEnter (event (*first));
    EXPECT_FALSE (first->isHovered()); // a selected entry shows no hover
    second->mouseDown (event (*second));
    EXPECT_FALSE (first->isSelected());
    EXPECT_TRUE (second->isSelected());
    EXPECT_EQ (view.radio.getSelectedIndex(), 1);

    // An installed entry loads; a product that is not installed opens its page.
    juce::StringArray opened;
    QNUrlOpener::setOpener ([&] (const juce::String& url) { opened.add (url); return true; });
    auto* missing = view.notInstalledGroups[0]->entries[0];
    missing->mouseDoubleClick (event (*missing));
    EXPECT_FALSE (missing->isSelected());
    EXPECT_FALSE (host->isLoading());
    first->mouseDoubleClick (event (*first));
    // The opener refers to the local array, so it is removed before the next ASSERT, which could
    // leave the test early.
    QNUrlOpener::setOpener (nullptr);
    ASSERT_EQ (opened.size(), 1);
    EXPECT_TRUE (opened[0].startsWith ("https://www.norvik-instruments.example/en/pro-pd.asp?id="));
    EXPECT_TRUE (host->isLoading());
    EXPECT_EQ (host->currentDescription.fileOrIdentifier, first->filePath);
    ASSERT_TRUE (pumpUntil ([&] { return ! host->isLoading(); }));

    // A rebuilt view selects the current plug-in, in either mode.
    auto& column = *host->browser;
    column.listTab->triggerClick();
    // triggerClick only posts a message, so the mode changes once the message loop has run. The
    // view has to be fetched after that, because the switch replaces it.
    pumpFor (20);
    ASSERT_FALSE (column.isThumbnailMode());
    auto* list = dynamic_cast<PluginsListView*> (column.getView());
    ASSERT_NE (list, nullptr);
    // Index 0 is the entry of the bundle loaded above, so the new view takes its selection from
    // the host and not from the separate view clicked earlier.
    EXPECT_EQ (list->radio.getSelectedIndex(), 0);
    column.thumbnailTab->triggerClick();
    pumpFor (20);
    auto* grid = dynamic_cast<PluginsThumbnailView*> (column.getView());
    ASSERT_NE (grid, nullptr);
    EXPECT_EQ (grid->radio.getSelectedIndex(), 0);
}
} // namespace
