#include "QNFXPanelV2.h"

#include "QNCompUIV2.h"
#include "QNDelayUIV2.h"
#include "QNEQUIV2.h"
#include "QNReverbUIV2.h"

#include "FXRadioButton.h"
#include "FXStateButton.h"
#include "LocalParameters.h"
#include "PresetComponent.h"
#include "QNFxModuleV1.h"
#include "QNGLCalls.h"
#include "QNGParameterRowNames.h"
#include "QNImageControl.h"

#include <BinaryDataCommon.h>

#include <thread>

#define ORVO_FX_IMAGE(n) BinaryDataCommon::temp_binary_data_##n, BinaryDataCommon::temp_binary_data_##n##Size

using namespace juce::gl;

//==============================================================================
// The effect pages by index (the rack's currentFxPage). A page joins the frame
// with its maker here, which builds it from the context.
const QNFXPanelV1::PageMaker QNFXPanelV1::pageMakers_[numPages] = {
    &QNCompUIV1::makePage, // 0 compressor
    &QNEQUIV1::makePage,   // 1 equaliser
    &QNDelayUIV1::makePage, // 2 delay
    &QNReverbUIV1::makePage // 3 reverb
};

juce::Image QNFXPanelV1::emptyImg_;

namespace
{
/** The art of each page, drawn over the frame's picture. */
struct PageArt
{
    const char* data;
    int size;
};

const PageArt pageArts[QNFXPanelV1::numPages] = {
    { ORVO_FX_IMAGE (1101) }, // compressor
    { ORVO_FX_IMAGE (1102) }, // equaliser
    { ORVO_FX_IMAGE (1103) }, // delay
    { ORVO_FX_IMAGE (1104) }, // reverb
};

const PageArt tabArts[FXPageHeader::numPages] = {
    { ORVO_FX_IMAGE (1105) },
    { ORVO_FX_IMAGE (1106) },
    { ORVO_FX_IMAGE (1107) },
    { ORVO_FX_IMAGE (1108) },
};

const char* const tabTooltips[FXPageHeader::numPages] = { "Compressor", "EQ", "Echo", "Reverb" };
const char* const pageMessages[FXPageHeader::numPages] = { "EnableComp", "EnableEQ", "EnableDelay", "EnableReverb" };

} // namespace

//==============================================================================
const juce::Rectangle<int> FXPageHeader::tabBounds_[numPages] = { { 11, 56, 36, 35 }, { 11, 101, 36, 35 }, { 11, 146, 36, 35 },
                                                                  { 11, 192, 36, 35 } };
const juce::Rectangle<int> FXPageHeader::rackSwitchBound_ { 84, 109, 26, 26 };
const juce::Rectangle<int> FXPageHeader::pageSwitchBound_ { 84, 159, 26, 26 };
const juce::Rectangle<int> FXPageHeader::presetBarBounds_ { 10, 258, 241, 27 };

FXPageHeader::FXPageHeader (int own, juce::Button::Listener* listener, QNGParameterList& params, QNGRow pageSwitchRow)
    : ownPage (own),
      tabs ([&] {
          std::array<std::unique_ptr<FXRadioButton>, numPages> made;
          for (int i = 0; i < numPages; ++i)
              made[(size_t) i] = std::make_unique<FXRadioButton> (listener, tabArts[i].data, tabArts[i].size);
          return made;
      }()),
      compTab (*tabs[compressorPage]),
      eqTab (*tabs[equaliserPage]),
      echoTab (*tabs[delayPage]),
      reverbTab (*tabs[reverbPage])
{
    for (int i = 0; i < numPages; ++i)
        tabs[(size_t) i]->setTooltip (juce::translate (tabTooltips[i]));
    tabs[(size_t) ownPage]->setToggleState (true, juce::dontSendNotification);

    rackSwitch = std::make_unique<FXStateButton> (listener, ORVO_FX_IMAGE (1109), &params, QNGRow::fxBypassed);
    rackSwitch->setTooltip (juce::translate ("Bypass"));
    pageSwitch = std::make_unique<FXStateButton> (listener, ORVO_FX_IMAGE (1109), &params, pageSwitchRow);
    pageSwitch->setTooltip (juce::translate ("OnOff"));
    // The preset bar of the page's kind, without an instrument.
    static constexpr PresetType presetKinds[numPages] = { presetCompressor, presetEQ, presetEcho, presetReverb };
    presetBar = std::make_unique<PresetComponent> (&params, presetKinds[ownPage], nullptr);
}

FXPageHeader::~FXPageHeader() = default;

void FXPageHeader::addTo (juce::Component& page)
{
    for (auto& t : tabs)
        page.addAndMakeVisible (*t);
    page.addAndMakeVisible (*pageSwitch);
    page.addAndMakeVisible (*rackSwitch);
    page.addAndMakeVisible (*presetBar);
}

void FXPageHeader::layOut()
{
    for (int i = 0; i < numPages; ++i)
        tabs[(size_t) i]->setBounds (tabBounds_[i]);
    rackSwitch->setBounds (rackSwitchBound_);
    pageSwitch->setBounds (pageSwitchBound_);
    presetBar->setBounds (presetBarBounds_);
}

juce::String FXPageHeader::messageFor (const juce::Button* button) const
{
    for (int i = 0; i < numPages; ++i)
        if (button == tabs[(size_t) i].get())
            return i == ownPage ? juce::String() : juce::String (pageMessages[i]);
    return {};
}

void FXPageHeader::setPageAvailable (int page, bool available)
{
    if (page >= 0 && page < numPages)
    {
        tabs[(size_t) page]->setEnabled (available);
        tabs[(size_t) page]->setAlpha (available ? 1.0f : 0.35f);
    }
}

bool FXPageHeader::isShownInWindow (const juce::Component& page)
{
    for (auto* c = &page; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}

const char* FXPageHeader::messageOf (int page)
{
    return page >= 0 && page < numPages ? pageMessages[page] : "";
}

int FXPageHeader::pageOfMessage (const juce::String& message)
{
    // In the order compressor, delay, equaliser, reverb; letter case does not matter.
    for (int page : { compressorPage, delayPage, equaliserPage, reverbPage })
        if (message.equalsIgnoreCase (pageMessages[page]))
            return page;
    return -1;
}

//==============================================================================
/** Tells the frame when the visibility of the frame or of any ancestor changes. */
class QNFXPanelV1::AncestorWatcher : public juce::ComponentMovementWatcher
{
public:
    explicit AncestorWatcher (QNFXPanelV1& f) : juce::ComponentMovementWatcher (&f), frame (f) {}

    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override {}
    void componentVisibilityChanged() override {}
    // Every change of a visible flag counts, on screen or not.
    void componentVisibilityChanged (juce::Component&) override { frame.pageVisibilityMayHaveChanged(); }

private:
    QNFXPanelV1& frame;
};

QNFXPanelV1::QNFXPanelV1 (QNPluginExtAPI* apiToUse, QNGParameterList* params, juce::Image& image)
    : OpenGLComponent (emptyImg_),
      api (apiToUse),
      paramList (params),
      rack (params != nullptr ? params->fxModule : nullptr)
{
    // Frames are drawn when something changed, not continuously.
    openGLContext.setContinuousRepainting (false);

    const int w = image.isValid() ? image.getWidth() : 0;
    const int h = image.isValid() ? image.getHeight() : 0;
    const juce::Rectangle<int> pageBounds (0, 0, w, h);
    const juce::Rectangle<int> artRectangle (1, 1, w, h);

    std::array<juce::Image, numPages> backgrounds;
    for (int i = 0; i < numPages; ++i)
    {
        auto art = juce::ImageCache::getFromMemory (pageArts[i].data, pageArts[i].size);
        juce::Image copy;
        if (image.isValid())
        {
            copy = image.createCopy();
            if (art.isValid())
            {
                juce::Graphics g (copy);
                g.drawImageAt (art.getClippedImage (artRectangle), 0, 0);
            }
        }
        backgrounds[(size_t) i] = copy;
    }

    for (int i = 0; i < numPages; ++i)
    {
        if (pageMakers_[i] == nullptr)
            continue;
        FXPageContext context;
        context.api = api;
        context.params = paramList;
        context.background = backgrounds[(size_t) i];
        context.context = &openGLContext;
        context.bounds = pageBounds;
        pageEntries[(size_t) i] = pageMakers_[i](context);
    }

    for (auto& entry : pageEntries)
        if (entry.component != nullptr)
            addChildComponent (*entry.component);
    for (auto& entry : pageEntries)
        if (entry.glPage != nullptr)
            addSubComponent (entry.glPage);

    if (rack != nullptr)
        rack->eq.spectrumEnabled = true;

    for (auto& entry : pageEntries)
    {
        if (entry.messages != nullptr)
            entry.messages->addActionListener (this);
        if (entry.header != nullptr)
            for (int p = 0; p < numPages; ++p)
                entry.header->setPageAvailable (p, pageEntries[(size_t) p].component != nullptr);
    }

    if (auto* shown = getPage (getCurrentPage()))
        shown->setVisible (true);

    ancestors = std::make_unique<AncestorWatcher> (*this);
}

QNFXPanelV1::~QNFXPanelV1()
{
    // No render callback may reach a page while it goes: detach first
    // (synchronous), then delete the pages.
    stopTimer();
    ancestors.reset();
    disableOpenGL();
    for (int i : { FXPageHeader::reverbPage, FXPageHeader::equaliserPage, FXPageHeader::delayPage, FXPageHeader::compressorPage })
    {
        auto& entry = pageEntries[(size_t) i];
        if (entry.messages != nullptr)
            entry.messages->removeActionListener (this);
        entry.component.reset();
    }
    pages.clear();
}

//==============================================================================
juce::Component* QNFXPanelV1::getPage (int index) const
{
    return index >= 0 && index < numPages ? pageEntries[(size_t) index].component.get() : nullptr;
}

GLSubComponent* QNFXPanelV1::getGLPage (int index) const
{
    return index >= 0 && index < numPages ? pageEntries[(size_t) index].glPage : nullptr;
}

int QNFXPanelV1::getCurrentPage() const
{
    return rack != nullptr ? rack->currentFxPage.load() : FXPageHeader::equaliserPage;
}

void QNFXPanelV1::resized()
{
    for (int i : { FXPageHeader::equaliserPage, FXPageHeader::compressorPage, FXPageHeader::delayPage, FXPageHeader::reverbPage })
        if (auto* page = getPage (i))
            page->setBounds (0, 0, getWidth(), getHeight());
}

void QNFXPanelV1::actionListenerCallback (const juce::String& message)
{
    const int page = FXPageHeader::pageOfMessage (message);
    if (page < 0 || getPage (page) == nullptr || rack == nullptr)
        return;
    const int current = rack->currentFxPage.load();
    if (page == current)
        return;
    rack->requestedFxPage = page;
    if (auto* old = getPage (current))
        old->setVisible (false);
    getPage (page)->setVisible (true);
    rack->currentFxPage = page;
    openGLContext.triggerRepaint();
}

void QNFXPanelV1::pageVisibilityMayHaveChanged()
{
    // The pages decide from their own visibility and their ancestors'.
    for (auto& entry : pageEntries)
        if (entry.component != nullptr)
            entry.component->visibilityChanged();
}

//==============================================================================
void QNFXPanelV1::enableOpenGL()
{
    // Attached, or waiting for the frame to show: nothing more to do. A
    // display that cannot give a context: the pages stay in software.
    if (openGLContext.getTargetComponent() != nullptr || ! prepareContextForDisplay())
        return;
    paceFrames = GLDisplayCheck::rendersInSoftware();
    contextReady = false;
    creationSteps = 0;
    framesAtAttach = framesDrawn.load();
    openGLContext.attachTo (*this);
    // Without continuous repainting the render thread sleeps until a frame is
    // asked for: the first one creates the context.
    openGLContext.triggerRepaint();
    contextWait.start (juce::Time::getMillisecondCounterHiRes());
    startTimer (ContextWait::checkMs);
}

void QNFXPanelV1::disableOpenGL()
{
    stopTimer();
    // Also an attachment still waiting for the frame to show: it would attach by itself later.
    if (openGLContext.getTargetComponent() != nullptr)
        openGLContext.detach();
    contextReady = false;
    glEnabled = false;
    for (auto* p : pages)
        p->resetGLInitialization();
    repaint();
}

void QNFXPanelV1::ContextWait::start (double nowMs) noexcept
{
    lastLook = nowMs;
    quiet = 0.0;
    lastSteps = 0;
}

QNFXPanelV1::ContextWait::Verdict QNFXPanelV1::ContextWait::look (double nowMs, int steps, bool firstFrame, bool showing) noexcept
{
    if (firstFrame)
        return arrived;
    const double elapsed = juce::jlimit (0.0, 2.0 * checkMs, nowMs - lastLook);
    lastLook = nowMs;
    if (steps != lastSteps || ! showing)
    {
        lastSteps = steps;
        quiet = 0.0;
        return waiting;
    }
    quiet += elapsed;
    return quiet >= quietMs ? giveUp : waiting;
}

int QNFXPanelV1::contextSteps() const noexcept
{
    return (openGLContext.isAttached() ? 1 : 0) + creationSteps.load() + (contextReady.load() ? 1 : 0);
}

void QNFXPanelV1::timerCallback()
{
    switch (contextWait.look (juce::Time::getMillisecondCounterHiRes(), contextSteps(), framesDrawn.load() != framesAtAttach,
                              isShowing()))
    {
        case ContextWait::waiting:
            break;
        case ContextWait::arrived:
            stopTimer();
            break;
        case ContextWait::giveUp:
            stopTimer();
            contextDidNotArrive();
            break;
    }
}

void QNFXPanelV1::contextDidNotArrive()
{
    if (openGLContext.getTargetComponent() != nullptr && framesDrawn.load() != framesAtAttach)
        return;
    // The render thread is making the context (a busy software renderer
    // compiles slowly): a detachment would hold the message thread until it
    // is done, only to throw it away. The pages paint in software until it
    // is; the wait starts again and can still give up once it is made.
    if (creationSteps.load() > 0 && ! contextReady.load())
    {
        contextWait.start (juce::Time::getMillisecondCounterHiRes());
        startTimer (ContextWait::checkMs);
        return;
    }
    // Without a context nothing would draw the backgrounds: detach and paint in software.
    disableOpenGL();
}

void QNFXPanelV1::markPagesDrawnInOpenGL()
{
    for (auto* p : pages)
        p->finishGLInitialization();
    glEnabled = true;
    contextReady = true;
}

void QNFXPanelV1::newOpenGLContextCreated()
{
    // As the host does it, with a step counted for each page's part (the
    // pages compile their programs here, slowly on a busy software renderer).
    creationSteps.fetch_add (1);
    if (whileCreating)
        whileCreating();
    loadTexturesToGL();
    for (auto* p : pages)
    {
        p->newOpenGLContextCreated();
        creationSteps.fetch_add (1);
    }
    // Only now can the context draw the backgrounds: the pages stop painting them.
    markPagesDrawnInOpenGL();
    juce::MessageManager::callAsync ([safe = juce::WeakReference<QNFXPanelV1> (this)] {
        if (auto* frame = safe.get())
            frame->repaint();
    });
    letGoOfCreatedContext();
}

void QNFXPanelV1::openGLContextClosing()
{
    keptFrame.reset();
    OpenGLComponent::openGLContextClosing();
}

juce::RectangleList<int> QNFXPanelV1::controlRectangles()
{
    juce::RectangleList<int> rectangles;
    const juce::Rectangle<int> whole (0, 0, pixelSize.x, pixelSize.y);
    std::function<void (juce::Component&)> collect = [&] (juce::Component& parent) {
        for (auto* child : parent.getChildren())
        {
            if (! child->isVisible())
                continue;
            // A page paints nothing of its own while OpenGL draws it: its controls do.
            if (dynamic_cast<GLSubComponent*> (child) != nullptr)
            {
                collect (*child);
                continue;
            }
            const auto area = getLocalArea (&parent, child->getBounds()).toDouble() * renderScale;
            rectangles.add (area.getSmallestIntegerContainer().expanded (1).getIntersection (whole));
        }
    };
    collect (*this);
    rectangles.consolidate();
    return rectangles;
}

void QNFXPanelV1::waitForFrameSlot()
{
    // What is asked for meanwhile comes with the frame that follows the wait
    // (asks set flags, they do not queue frames). A frame that holds the
    // message thread's lock (JUCE paints the controls in it) does not wait.
    const auto now = std::chrono::steady_clock::now();
    if (paceFrames.load() && ! juce::MessageManager::existsAndIsLockedByCurrentThread())
    {
        const auto due = lastFrameStart + std::chrono::milliseconds (softwareFrameMs);
        if (now < due)
        {
            std::this_thread::sleep_until (due);
            lastFrameStart = due;
            return;
        }
    }
    lastFrameStart = now;
}

void QNFXPanelV1::renderOpenGL()
{
    auto& gl = QNGLCalls::current();
    if (! followViewport (gl))
        return;
    waitForFrameSlot();
    gl.viewport (0, 0, pixelSize.x, pixelSize.y);
    framesDrawn.fetch_add (1);

    const int shown = getCurrentPage();
    if (auto* page = getGLPage (shown))
    {
        // The area a page draws whole itself is left out of its picture here.
        page->hostLayer = {};
        const auto a = page->ownedArea();
        const auto x0 = (int) std::floor (a.getX() * renderScale), y0 = (int) std::floor (a.getY() * renderScale);
        const auto x1 = (int) std::ceil (a.getRight() * renderScale), y1 = (int) std::ceil (a.getBottom() * renderScale);
        const auto owned = juce::Rectangle<int>::leftTopRightBottom (x0, y0, x1, y1).getIntersection ({ 0, 0, pixelSize.x, pixelSize.y });
        if (! owned.isEmpty())
            page->hostLayer = { owned, pixelSize.x, pixelSize.y, false, {} };

        // Into the window's frame, the picture goes where the frame does not
        // keep it (see GLKeptFrame); elsewhere (a test's frame buffer) whole.
        const bool intoWindow = juce::OpenGLFrameBuffer::getCurrentFrameBufferTarget() == 0;
        juce::RectangleList<int> picture (juce::Rectangle<int> (0, 0, pixelSize.x, pixelSize.y));
        if (intoWindow)
        {
            frameKey.assign (1, (juce::uint64) shown);
            page->appendLayerKey (frameKey);
            // The controls can be read, and JUCE paints them again, only in a
            // frame that holds the message thread's lock.
            const auto controls = juce::MessageManager::existsAndIsLockedByCurrentThread()
                                      ? std::optional<juce::RectangleList<int>> (controlRectangles())
                                      : std::nullopt;
            picture = keptFrame.begin (pixelSize, frameKey, controls ? &*controls : nullptr);
            // On a kept frame the page's area holds its last copy, but for
            // the controls over it (JUCE blends them again).
            if (page->hostLayer.isValid() && ! picture.containsRectangle ({ 0, 0, pixelSize.x, pixelSize.y }))
            {
                page->hostLayer.kept = true;
                page->hostLayer.redraw = picture;
                page->hostLayer.redraw.clipTo (owned);
            }
        }
        picture.subtract (owned);
        page->overlayTexture (pixelSize, picture);
        page->renderOverBackground ((float) renderScale);
        if (intoWindow && keptFrame.end())
            openGLContext.triggerRepaint();
    }
    else
    {
        // A page painted in software: JUCE's picture of it covers the frame,
        // and what the frame kept of the page shown before is gone.
        keptFrame.forgetPicture();
    }
}

//==============================================================================
FXPanelWrapped::FXPanelWrapped (juce::Image pageArea, QNPluginExtAPI* api, QNGParameterList* params)
    : background (std::move (pageArea))
{
    setOpaque (true);
    innerWidth = background.isValid() ? background.getWidth() - 2 : 0;
    innerHeight = background.isValid() ? background.getHeight() - 2 : 0;
    auto inner = background.isValid() ? background.getClippedImage ({ 1, 1, innerWidth, innerHeight }) : juce::Image();
    fxPanel = std::make_unique<QNFXPanelV1> (api, params, inner);
    addAndMakeVisible (*fxPanel);
    setSize (background.isValid() ? background.getWidth() : 0, background.isValid() ? background.getHeight() : 0);
}

FXPanelWrapped::~FXPanelWrapped()
{
    // The detachment runs the context's closing before it returns: no wait.
    fxPanel->disableOpenGL();
    fxPanel.reset();
    background = {};
}

void FXPanelWrapped::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImage (background, getLocalBounds().toFloat());
}

void FXPanelWrapped::resized()
{
    fxPanel->setBounds (1, 1, innerWidth, innerHeight);
}
