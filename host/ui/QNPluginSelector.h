#pragma once

#include "MouseTransparentComponent.h"
#include "QNTabButton.h"

namespace quadrel
{
class QNHostMainComponent;
class QNPluginManager;

/** The browser column: "List" and "Thumbnail" tabs over a viewport holding
    the view of the current mode. Every change message of the plug-in manager
    (a finished scan) rebuilds the view. Starts in thumbnail mode.
    Threading: message thread. */
class QNPluginSelector : public MouseTransparentComponent,
                         public juce::Button::Listener,
                         public juce::ChangeListener
{
public:
    /** Registers with the manager and builds the first view. */
    QNPluginSelector (QNHostMainComponent* host, QNPluginManager* manager);
    ~QNPluginSelector() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Replaces the view with a new one of the current mode, shown from its top. */
    void updateTable();

    /** True in thumbnail mode. */
    bool isThumbnailMode() const noexcept { return thumbnailMode; }
    /** The view shown. */
    juce::Component* getView() const { return viewport.getViewedComponent(); }

    juce::Viewport viewport;
    std::unique_ptr<QNTabButton> listTab, thumbnailTab;

private:
    QNHostMainComponent* host;
    QNPluginManager* manager;
    bool thumbnailMode = true;
};
} // namespace quadrel
