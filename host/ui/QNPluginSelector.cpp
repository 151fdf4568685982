/*
 * Shows the plug-in manager's contents in one scrolling view, as a list or as thumbnails. A change
 * of tab and a change message from the manager both end in updateTable, which builds a fresh view
 * for thumbnailMode and gives it to the viewport, so the scroll position starts again at the top.
 * The toggle states of the tabs follow the same flag.
 */
#include "QNPluginSelector.h"

#include "PluginsListView.h"
#include "PluginsThumbnailView.h"
#include "QNHostMainComponent.h"
#include "QNHostLookAndFeel.h"

namespace quadrel
{
QNPluginSelector::QNPluginSelector (QNHostMainComponent* owner, QNPluginManager* pluginManager)
    : host (owner), manager (pluginManager)
{
    setComponentID ("browser");
    manager->addChangeListener (this);

    listTab = std::make_unique<QNTabButton> (this, "List");
    listTab->setComponentID ("listTab");
    addAndMakeVisible (*listTab);
    listTab->setRadioGroupId (109);
    listTab->setToggleState (! thumbnailMode, juce::dontSendNotification);

    thumbnailTab = std::make_unique<QNTabButton> (this, "Thumbnail");
    thumbnailTab->setComponentID ("thumbnailTab");
    addAndMakeVisible (*thumbnailTab);
    thumbnailTab->setRadioGroupId (109);
    thumbnailTab->setToggleState (thumbnailMode, juce::dontSendNotification);

    addAndMakeVisible (viewport);
    viewport.setScrollBarsShown (true, false, false, false);
    // The viewport owns the view (true), so setting another one deletes it.
    viewport.setViewedComponent (new PluginsThumbnailView (host, manager), true);
    viewport.setViewPosition (0, 0);

    setLookAndFeel (&QNHostLookAndFeel::getDefault());
    // Comes last: it calls resized, which dereferences both tabs.
    setSize (296, 678);
}

QNPluginSelector::~QNPluginSelector()
{
    // The manager must outlive the selector, since it is still called here.
    manager->removeChangeListener (this);
    viewport.setViewedComponent (nullptr);
    setLookAndFeel (nullptr);
}

void QNPluginSelector::updateTable()
{
    juce::Component* view = nullptr;
    if (thumbnailMode)
        view = new PluginsThumbnailView (host, manager);
    else
        view = new PluginsListView (host, manager);
    viewport.setViewedComponent (view, true);
    viewport.setViewPosition (0, 0);
}

void QNPluginSelector::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == manager)
        updateTable();
}

void QNPluginSelector::buttonClicked (juce::Button* button)
{
    const bool wantThumbnails = button == thumbnailTab.get();
    if (button != listTab.get() && button != thumbnailTab.get())
        return;

    // Silent, so that setting the tabs does not call this method again.
    listTab->setToggleState (! wantThumbnails, juce::dontSendNotification);
    thumbnailTab->setToggleState (wantThumbnails, juce::dontSendNotification);
    // A click on the tab already chosen keeps the view and its scroll position.
    if (thumbnailMode == wantThumbnails)
        return;
    thumbnailMode = wantThumbnails;
    updateTable();
}

void QNPluginSelector::resized()
{
    listTab->setBounds (3, 3, 75, 30);
    thumbnailTab->setBounds (80, 3, 75, 30);
    // At the starting size of 296 by 678 the viewport gets 288 by 634.
    viewport.setBounds (4, 40, getWidth() - 8, getHeight() - 44);
    if (thumbnailMode)
        if (auto* view = dynamic_cast<PluginsThumbnailView*> (getView()))
            view->fitTo (viewport.getWidth());
}

void QNPluginSelector::paint (juce::Graphics& g)
{
    QNHostLookAndFeel::paintPanel (g, getWidth(), getHeight(), 35);
}
} // namespace quadrel
