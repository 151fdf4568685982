// Photographs every widget of the widget library in every state under each
// skin, writes one PNG per picture and a contact sheet per family (and skin).
//
//   orvo-gallery --out <folder> [--show]
//
// Needs a display (Xvfb will do). --show keeps the gallery window open to be
// clicked. Exits with 1 when a picture came out without a visible pixel.

#include "HeadlessDisplay.h"
#include "PresetGallery.h"
#include "SampleEditorGallery.h"
#include "StrumGallery.h"
#include "TabPageGallery.h"
#include "WidgetGallery.h"
#include "AmpWidgetGallery.h"
#include "EffectsPageGallery.h"

#include "FXClickButton.h"
#include "FXClickTextButton.h"
#include "GLSubComponent.h"
#include "OpenGLComponent.h"
#include "QNAlertWindow.h"
#include "QNLookAndFeel.h"
#include "QNLookAndFeelV1.h"
#include "QNLookAndFeelWhite.h"
#include "QNPopupImageIndexButton.h"
#include "QNImageControl.h"
#include "QNWindowWhite.h"
#include "WhiteComponent.h"
#include "QNRiffGridImages.h"
#include "ui/RiffGridWindow.h"

#include <BinaryDataCommon.h>

#include <iostream>
#include <map>

namespace juce
{
// A function inside JUCE that its public headers do not declare. With true it returns at once, and
// false means that no message was pending.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
// Runs the message loop by hand for at least the given time, so that windows get mapped, timers
// fire and repaints happen between two pictures. The sleep on an empty queue keeps the wait from
// using a whole core.
void pump (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// Counts pixels whose alpha is above zero, whatever their colour. An image format without alpha
// reads as opaque, so there each pixel counts, and an invalid image gives 0.
int visiblePixels (const juce::Image& image)
{
    if (! image.isValid())
        return 0;
    int count = 0;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (data.getPixelColour (x, y).getAlpha() > 0)
                ++count;
    return count;
}

struct Picture
{
    juce::String caption;
    juce::Image image;
};

// Saves each picture as it arrives and also keeps it in memory, grouped by sheet, until
// writeSheets lays the groups out. All add calls must therefore come before writeSheets. The two
// public counters feed main's closing message and its exit status.
class Writer
{
public:
    explicit Writer (juce::File root) : out (root) {}

    void add (const juce::String& family, const juce::String& name, const juce::Image& image)
    {
        const auto file = out.getChildFile (family).getChildFile (juce::File::createLegalFileName (name) + ".png");
        file.getParentDirectory().createDirectory();
        // A juce::FileOutputStream on an existing file starts at its end, so an old picture has to
        // go first or the new one would be appended to it.
        file.deleteFile();
        // An empty picture is reported and counted but still saved and put on its sheet, where the
        // gap can be seen.
        if (const int pixels = visiblePixels (image); pixels == 0)
        {
            std::cerr << "no visible pixel: " << family << "/" << name << "\n";
            ++empty;
        }
        juce::FileOutputStream stream (file);
        // An invalid image has no pixels to encode, so a transparent picture of one pixel takes
        // its place.
        juce::PNGImageFormat().writeImageToStream (image.isValid() ? image : juce::Image (juce::Image::ARGB, 1, 1, true), stream);
        // one sheet per family and skin
        auto sheet = family;
        // A name can end with only one of these, so family "selector" with name "button-over-dark"
        // goes to the sheet "selector-dark". A name without a skin ending goes to the family's
        // plain sheet.
        for (auto* skin : { "-dark", "-white", "-label" })
            if (name.endsWith (skin))
                sheet << skin;
        families[sheet].push_back ({ name, image });
        ++written;
    }

    void writeSheets()
    {
        for (auto& [family, pictures] : families)
        {
            const int columns = 8;
            int cellW = 150, cellH = 40;
            for (auto& p : pictures)
            {
                // Pictures of at most 60 by 60 are doubled. One of 40 by 40 needs 80 + 34 = 114 of
                // height, while its width of 80 + 20 stays under the minimum of 150. The drawing
                // loop below repeats this rule, and the two must agree or pictures would spill out
                // of their cells.
                const int scale = p.image.getWidth() <= 60 && p.image.getHeight() <= 60 ? 2 : 1;
                cellW = juce::jmax (cellW, p.image.getWidth() * scale + 20);
                cellH = juce::jmax (cellH, p.image.getHeight() * scale + 34);
            }
            // Rounds up, so nine pictures take (9 + 7) / 8 = 2 rows. The extra 30 pixels of sheet
            // height hold the heading.
            const int rows = ((int) pictures.size() + columns - 1) / columns;
            juce::Image sheet (juce::Image::RGB, columns * cellW, rows * cellH + 30, true);
            juce::Graphics g (sheet);
            g.fillAll (juce::Colour (0xff6e6e72));
            g.setColour (juce::Colours::white);
            g.setFont (QNLookAndFeelWhite::smallTitleENFontInfo_.getFont().withHeight (16.0f));
            g.drawText (family, 10, 4, sheet.getWidth() - 20, 22, juce::Justification::left);
            for (size_t i = 0; i < pictures.size(); ++i)
            {
                const auto& p = pictures[i];
                // Picture 9, counting from zero, lands in column 1 of row 1: x is cellW and y is
                // 30 + cellH.
                const int x = (int) (i % columns) * cellW, y = 30 + (int) (i / columns) * cellH;
                const int scale = p.image.getWidth() <= 60 && p.image.getHeight() <= 60 ? 2 : 1;
                // a checker shows transparency
                for (int cy = 0; cy < p.image.getHeight() * scale; cy += 8)
                    for (int cx = 0; cx < p.image.getWidth() * scale; cx += 8)
                    {
                        g.setColour (((cx + cy) / 8) % 2 == 0 ? juce::Colour (0xff8c8c90) : juce::Colour (0xff7a7a7e));
                        // The jmin calls cut the last squares at the picture's edge, so the
                        // checker never reaches beyond the picture. An invalid image has no size
                        // and gets no checker.
                        g.fillRect (x + 10 + cx, y + 4 + cy, juce::jmin (8, p.image.getWidth() * scale - cx), juce::jmin (8, p.image.getHeight() * scale - cy));
                    }
                if (p.image.isValid())
                    g.drawImage (p.image, x + 10, y + 4, p.image.getWidth() * scale, p.image.getHeight() * scale, 0, 0,
                                 p.image.getWidth(), p.image.getHeight());
                g.setColour (juce::Colours::white);
                g.setFont (QNLookAndFeelWhite::textENFontInfo_.getFont());
                g.drawText (p.caption, x + 4, y + cellH - 26, cellW - 8, 22, juce::Justification::centredLeft, true);
            }
            juce::FileOutputStream stream (out.getChildFile ("sheet-" + family + ".png"));
            // Here the old file is kept and emptied: rewinding and truncating drops its former
            // contents before the sheet is written.
            stream.setPosition (0);
            stream.truncate();
            juce::PNGImageFormat().writeImageToStream (sheet, stream);
        }
    }

    int written = 0;
    int empty = 0;

private:
    juce::File out;
    // The map keeps the sheets in name order, while each sheet shows its pictures in the order
    // they were added.
    std::map<juce::String, std::vector<Picture>> families;
};

// Holds the widget gallery as a member and shows it without owning it. The close button only stops
// the dispatch loop, which brings main back from its --show wait; the window itself is destroyed
// by main.
class GalleryWindow : public juce::DocumentWindow
{
public:
    GalleryWindow() : juce::DocumentWindow ("Widget gallery", juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        setContentNonOwned (&gallery, true);
        setTopLeftPosition (40, 40);
    }
    void closeButtonPressed() override { juce::MessageManager::getInstance()->stopDispatchLoop(); }
    WidgetGallery gallery;
};

// Goes through all shots once per skin. Each shot puts its component into a state with enter, is
// photographed and is put back with leave, so the next skin starts from the same state.
void shootWidgets (Writer& writer, WidgetGallery& gallery)
{
    struct Skin { const char* name; juce::LookAndFeel* lf; };
    const Skin skins[] = { { "dark", &QNLookAndFeelV1::getDefault() }, { "white", &QNLookAndFeelWhite::getDefault() },
                           { "label", &QNLookAndFeel::getDefault() } };
    for (const auto& skin : skins)
    {
        gallery.setLookAndFeel (skin.lf);
        for (const auto& shot : gallery.getShots())
        {
            shot.enter();
            // Shots that depend on the pointer get longer, so that the messages it causes can
            // arrive before the snapshot.
            pump (shot.needsPointer ? 60 : 5);
            const auto image = shot.component->createComponentSnapshot (shot.component->getLocalBounds(), true, 1.0f);
            // The skin must come last in the name, because Writer::add picks the sheet by that
            // ending.
            writer.add (shot.family, shot.name + "-" + shot.state + "-" + skin.name, image);
            shot.leave();
        }
    }
    // The loop ends on the label skin, so the dark one is set again for the picture of the whole
    // page and for a window left open with --show.
    gallery.setLookAndFeel (&QNLookAndFeelV1::getDefault());
    writer.add ("gallery", "gallery-page", gallery.createComponentSnapshot (gallery.getLocalBounds(), true, 1.0f));
}


/** The amplifier page's widgets, on a window of their own, in the dark skin the page uses. */
void shootAmpWidgets (Writer& writer)
{
    juce::DocumentWindow window ("Amplifier widgets", juce::Colours::black, 0);
    AmpWidgetGallery gallery;
    window.setContentNonOwned (&gallery, true);
    window.setTopLeftPosition (60, 60);
    window.setVisible (true);
    pump (100);
    for (const auto& shot : gallery.getShots())
    {
        shot.enter();
        pump (shot.needsPointer ? 60 : 5);
        writer.add (shot.family, shot.name + "-" + shot.state + "-dark",
                    shot.component->createComponentSnapshot (shot.component->getLocalBounds(), true, 1.0f));
        shot.leave();
    }
    writer.add ("gallery", "amp-gallery-page", gallery.createComponentSnapshot (gallery.getLocalBounds(), true, 1.0f));
    // The gallery was declared after the window and is destroyed before it, so the window lets go
    // of it here.
    window.clearContentComponent();
}

/** An OpenGL page of the gallery: its picture and a live-content stub (a
    moving bar drawn with scissored clears). */
struct GalleryGLPage : GLSubComponent
{
    using GLSubComponent::GLSubComponent;
    void renderOverBackground (float scale) override
    {
        using namespace juce::gl;
        // OpenGL measures from the bottom left, so y is flipped within the host's height of 300,
        // which must match the setSize call in shootOpenGL. For the page at (200, 90) and a scale
        // of 1, the bar starts at x = 220 and y = 300 - 90 - 110 = 100, which puts its lower edge
        // 110 below the page's top.
        const int x = (int) ((float) (overlayOrigin.x + 20) * scale), y = (int) ((float) (300 - overlayOrigin.y - 110) * scale);
        // glClear fills the whole framebuffer unless a scissor limits it. The test is switched off
        // again afterwards so that later clears are not cut to the bar.
        glEnable (GL_SCISSOR_TEST);
        glScissor (x, y, (int) (150 * scale), (int) (6 * scale));
        glClearColor (0.0f, 0.69f, 0.93f, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        glDisable (GL_SCISSOR_TEST);
    }
};

/** A host that reads one frame back after drawing it. */
struct GalleryGLHost : OpenGLComponent
{
    using OpenGLComponent::OpenGLComponent;
    // Detaches the context while this object is still whole, since a frame drawn later would call
    // renderOpenGL on a partly destroyed host.
    ~GalleryGLHost() override { if (openGLContext.isAttached()) disableOpenGL(); }
    void renderOpenGL() override
    {
        OpenGLComponent::renderOpenGL();
        // Reading pixels back is slow, so it happens only for a frame that shootOpenGL has asked
        // for.
        if (! wanted.load())
            return;
        using namespace juce::gl;
        juce::Image image (juce::Image::ARGB, pixelSize.x, pixelSize.y, true);
        std::vector<juce::uint8> rgba ((size_t) (pixelSize.x * pixelSize.y * 4));
        glReadPixels (0, 0, pixelSize.x, pixelSize.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        for (int y = 0; y < pixelSize.y; ++y)
            for (int x = 0; x < pixelSize.x; ++x)
            {
                // glReadPixels delivers the bottom row first, so the rows are turned over: with a
                // height of 300, image row 0 comes from row 299. Alpha is forced to opaque, as the
                // framebuffer's own alpha would make parts of the picture transparent.
                const auto* p = rgba.data() + ((size_t) (pixelSize.y - 1 - y) * (size_t) pixelSize.x + (size_t) x) * 4;
                image.setPixelAt (x, y, juce::Colour (p[0], p[1], p[2], (juce::uint8) 255));
            }
        // The image is stored before the event is signalled, because the waiting side reads frame
        // only after done has fired.
        frame = image;
        wanted = false;
        done.signal();
    }
    std::atomic<bool> wanted { false };
    juce::WaitableEvent done;
    juce::Image frame;
};

// Photographs the same three pages first through software painting, then from frames read back out
// of OpenGL, once with the normal picture and once with the middle page's alternative.
void shootOpenGL (Writer& writer)
{
    const auto background = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_960, BinaryDataCommon::temp_binary_data_960Size);
    const auto page = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_961, BinaryDataCommon::temp_binary_data_961Size);
    GalleryGLHost host (background);
    host.setSize (600, 300);
    std::vector<std::unique_ptr<GalleryGLPage>> pages;
    const juce::Point<int> origins[] = { { 0, 0 }, { 200, 90 }, { 400, 170 } };
    for (auto origin : origins)
    {
        // The pages are held in a vector declared after the host, so they are destroyed before the
        // host whose context they refer to.
        auto p = std::make_unique<GalleryGLPage> (host.openGLContext, page);
        p->overlayOrigin = origin;
        p->setBounds (origin.x, origin.y, 190, 130);
        host.addAndMakeVisible (*p);
        host.addSubComponent (p.get());
        pages.push_back (std::move (p));
    }
    // A plain juce::Image copy shares its pixels, so drawing on one would change the picture of
    // all three pages; createCopy gives separate pixels.
    auto alternative = page.createCopy();
    {
        juce::Graphics g (alternative);
        g.setColour (juce::Colour (0xffec9b0f).withAlpha (0.6f));
        g.fillRoundedRectangle (18.0f, 18.0f, 154.0f, 94.0f, 3.0f);
    }
    pages[1]->setExImage (alternative);
    // Taken before a context is attached, so this shows the ordinary paint path.
    writer.add ("opengl", "OpenGLComponent-software", host.createComponentSnapshot (host.getLocalBounds(), true, 1.0f));

    juce::Component window;
    window.setSize (600, 300);
    window.addAndMakeVisible (host);
    // The context can only attach to a component that sits in a native window, so this comes
    // before enableOpenGL.
    window.addToDesktop (0);
    window.setVisible (true);
    host.enableOpenGL();
    for (int shot = 0; shot < 2; ++shot)
    {
        if (shot == 1)
            pages[1]->useExImage (true);
        bool got = false;
        // A frame may already be under way when useExImage is called. The second request is made
        // after the first frame has finished, so its picture shows the new state, and only that
        // one is kept.
        for (int frame = 0; frame < 2; ++frame)
        {
            // Resetting after the request could wipe out the signal of a frame that had just been
            // completed, and the wait would run to its limit.
            host.done.reset();
            host.wanted = true;
            const auto end = juce::Time::getMillisecondCounterHiRes() + 10000;
            // Polls without blocking and pumps messages in between, since the window and its
            // context need the message thread to get a frame drawn. Each frame has up to ten
            // seconds.
            while (! (got = host.done.wait (0)) && juce::Time::getMillisecondCounterHiRes() < end)
                pump (5);
        }
        if (got)
            writer.add ("opengl", shot == 0 ? "OpenGLComponent-gl" : "OpenGLComponent-gl-alternative", host.frame);
        else
            std::cerr << "no OpenGL frame\n";
    }
    // The context is detached while its native window still exists.
    host.disableOpenGL();
    window.removeAllChildren();
    window.removeFromDesktop();
}

void shootSelectorRows (Writer& writer)
{
    const auto tick = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_461, BinaryDataCommon::temp_binary_data_461Size);
    for (int i = 0; i < 2; ++i)
    {
        QNPopupImageIndexButton::CustomTextComponent row (i == 0 ? "Bridge" : "Neck", i == 1, tick, 130);
        row.setLookAndFeel (&QNLookAndFeelWhite::getDefault());
        int w = 0, h = 0;
        // The row reports the size a popup menu would give it, and it is photographed at that
        // size.
        row.getIdealSize (w, h);
        row.setSize (w, h);
        writer.add ("selector", juce::String ("popup-row-") + (i == 1 ? "ticked" : "plain"),
                    row.createComponentSnapshot (row.getLocalBounds(), true, 1.0f));
        row.setLookAndFeel (nullptr);
    }
}

// Photographs the card with and without its bottom band, the alert with one and two buttons, the
// alert with its buttons hovered, and a preset window with content.
void shootWindows (Writer& writer)
{
    for (int bottom = 0; bottom <= 1; ++bottom)
    {
        WhiteComponent card (nullptr, bottom != 0);
        card.setSize (400, 300);
        writer.add ("windows", juce::String ("WhiteComponent") + (bottom ? "-bottom-band" : ""),
                    card.createComponentSnapshot (card.getLocalBounds(), true, 1.0f));
    }
    for (int buttons = 1; buttons <= 2; ++buttons)
    {
        // The factory hands back a raw pointer that the caller owns, so it goes straight into a
        // unique_ptr.
        std::unique_ptr<juce::AlertWindow> alert (QNLookAndFeelWhite::getDefault().createAlertWindow (
            "Save", buttons == 1 ? "The preset was saved." : "Replace the preset \"Clean Strum\"? The old one cannot be restored.",
            "Yes", "No", {}, juce::MessageBoxIconType::QuestionIcon, buttons, nullptr));
        writer.add ("windows", "QNAlertWindow-" + juce::String (buttons) + "-buttons",
                    alert->createComponentSnapshot (alert->getLocalBounds(), true, 1.0f));
        // The factory's return type is the JUCE base class, so the cast is needed to reach the two
        // buttons. Hover is set directly on them, with no pointer involved.
        if (auto* qn = dynamic_cast<QNAlertWindow*> (alert.get()); qn != nullptr && buttons == 2)
        {
            qn->getCloseButton()->setState (juce::Button::buttonOver);
            qn->getOkButton()->setState (juce::Button::buttonOver);
            writer.add ("windows", "QNAlertWindow-2-buttons-hover",
                        alert->createComponentSnapshot (alert->getLocalBounds(), true, 1.0f));
        }
    }
    {
        QNWindowWhite window ("presetWindow", true, true);
        WhiteComponent content (&window, true);
        window.setContentNonOwned (&content, false);
        window.setSize (500, 320);
        window.setVisible (true);
        pump (30);
        writer.add ("windows", "QNWindowWhite-presetWindow", window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f));
        // The content is destroyed before the window, so it is taken out first.
        window.clearContentComponent();
    }
}
/** The riff note grid in its standalone window, in every state it draws. */
void shootRiffGrid (Writer& writer)
{
    const juce::String family ("riffgrid");
    auto shot = [&] (RiffGridWindow& w, const juce::String& name)
    {
        w.rig.take();
        writer.add (family, name, w.createComponentSnapshot (w.getLocalBounds(), true, 1.0f));
    };
    {
        RiffGridWindow w;
        shot (w, "empty");
        w.rig.move ({ 34 * 2 + 17, 86 });
        shot (w, "empty-hover");
    }
    const char* modes[] = { "fret", "pitch", "pitch-and-fret", "velocity", "duration", "off-velocity" };
    // The index doubles as the host's label mode, so the order of the names above must follow the
    // mode numbers. Each mode gets a fresh window with the demo riff.
    for (int mode = 0; mode < 6; ++mode)
    {
        RiffGridWindow w;
        w.fillDemoRiff();
        w.rig.host.labelMode = mode;
        shot (w, juce::String ("labels-") + modes[mode]);
    }
    {
        RiffGridWindow w;
        w.fillDemoRiff();
        for (auto cell : { RiffGridRig::cell (8, 4), RiffGridRig::cell (12, 3), RiffGridRig::cell (6, 6) })
            w.rig.click (cell, RiffGridRig::command());
        w.rig.move (RiffGridRig::cell (18, 1));
        shot (w, "selection-and-hover");
        w.rig.move (RiffGridRig::cell (3, 7, 28));
        w.rig.press (RiffGridRig::cell (3, 7, 28));
        w.rig.drag (RiffGridRig::cell (1, 7, 28));
        // The picture is taken between drag and release, because the shortened preview exists only
        // while the gesture is held. The release then ends it before the next gesture begins.
        shot (w, "length-drag-shortens-a-chord");
        w.rig.release (RiffGridRig::cell (1, 7, 28));
        w.rig.move ({ 34 * 29 + 5, 60 });
        w.rig.press ({ 34 * 29 + 5, 60 });
        // Runs from right to left, from x = 991 to x = 656, and downwards from 60 to 126.
        w.rig.drag ({ 34 * 19 + 10, 126 });
        shot (w, "rubber-band");
        w.rig.release ({ 34 * 19 + 10, 126 });
    }
    {
        RiffGridWindow w;
        w.fillDemoRiff();
        w.rig.gesture (RiffGridRig::cell (8, 4), {}, {});
        w.rig.move (RiffGridRig::cell (8, 4), RiffGridRig::shift());
        w.rig.press (RiffGridRig::cell (8, 4), RiffGridRig::shift());
        w.rig.drag (RiffGridRig::cell (10, 5), RiffGridRig::shift());
        shot (w, "move-drag");
        w.rig.release (RiffGridRig::cell (10, 5), RiffGridRig::shift());
        // Tool 6 is the split tool, by its place in the tool names further down. Each change of
        // tool is followed by checkEditToolState, and tool 0, select, is put back before the drop
        // pictures.
        w.rig.grid->setChosenTool (6);
        w.rig.grid->checkEditToolState();
        w.rig.move (RiffGridRig::cell (10, 5));
        shot (w, "split-guide");
        w.rig.grid->setChosenTool (0);
        w.rig.grid->checkEditToolState();
        w.rig.grid->fileDragMove ({ "riff.mid" }, 34 * 16 + 40, 80);
        shot (w, "drop-target-strings");
        w.rig.grid->fileDragMove ({ "riff.mid" }, 40, 133);
        shot (w, "drop-target-strums");
        w.rig.grid->fileDragExit ({});
        // The playing state is set by hand for the picture and put back afterwards; nothing is
        // played.
        w.rig.riffer().playing = true;
        w.rig.riffer().soundingStep = 2;
        shot (w, "playing-step-2");
        w.rig.riffer().soundingStep = -1;
        w.rig.riffer().playing = false;
    }

    // The pictures themselves: cursors, menu icons (both frames), marks.
    const auto& images = QNRiffGridImages::get();
    const char* tools[] = { "select", "move", "draw", "erase", "copy-move", "length-drag", "split", "glue" };
    for (int t = 0; t < 8; ++t)
    {
        // Cursors and icons that are not valid are skipped, so they do not count as empty. The
        // marks further down are added without this test, and an invalid one there makes the
        // program exit with 1.
        if (images.cursors[(size_t) t].isValid())
            writer.add (family + "-art", juce::String ("cursor-") + tools[t], images.cursors[(size_t) t]);
        if (images.toolIcons[(size_t) t].isValid())
            writer.add (family + "-art", juce::String ("tool-") + tools[t], images.toolIcons[(size_t) t]);
    }
    for (int c = 1; c <= 10; ++c)
        if (images.commandIcons[(size_t) c].isValid())
            writer.add (family + "-art", "command-" + juce::String (c), images.commandIcons[(size_t) c]);
    // The list of names must have at least as many entries as there are marks, in the same order.
    for (size_t i = 0; i < images.articulationMarks.size(); ++i)
        writer.add (family + "-art", juce::String ("mark-") + QNRiffGridImages::articulationMarkNames()[i], images.articulationMarks[i]);
    for (size_t i = 0; i < 3; ++i)
    {
        writer.add (family + "-art", "legato-" + juce::String ((int) i + 1), images.legatoMarks[i]);
        writer.add (family + "-art", "bend-" + juce::String ((int) i + 1), images.bendMarks[i]);
    }
    writer.add (family + "-art", "vibrato", images.vibratoMark);
}

/** The riff note grid with the demo riff, open to be clicked. */
class RiffGridShowWindow : public juce::DocumentWindow
{
public:
    RiffGridShowWindow() : juce::DocumentWindow ("Riff note grid", juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        content.fillDemoRiff();
        setContentNonOwned (&content, true);
        setTopLeftPosition (60, 420);
    }
    // Stops the same loop as the gallery window's close button, so closing either window ends the
    // --show session.
    void closeButtonPressed() override { juce::MessageManager::getInstance()->stopDispatchLoop(); }
    RiffGridWindow content;
};
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    const int outIndex = args.indexOf ("--out");
    // Covers both an absent --out and one with no folder after it.
    if (outIndex < 0 || outIndex + 1 >= args.size())
    {
        std::cerr << "usage: orvo-gallery --out <folder> [--show]\n";
        return 2;
    }
    // A relative folder is taken from the working directory, while an absolute path passes through
    // getChildFile unchanged.
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (args[outIndex + 1]);
    if (! out.createDirectory())
    {
        std::cerr << "orvo-gallery: cannot create " << out.getFullPathName() << "\n";
        return 1;
    }

    int status = 0;
    prepareGalleryFolders();
    // Has to run before JUCE connects to the display in the initialiser below. The two calls that
    // undo these steps stand after that scope, when JUCE has shut down.
    prepareHeadlessDisplay();
    {
        juce::ScopedJuceInitialiser_GUI gui;
        Writer writer (out);
        {
            // Lives to the end of this inner block, so the window is still open for --show and is
            // gone before the writer and JUCE's initialiser are.
            auto window = std::make_unique<GalleryWindow>();
            window->setVisible (true);
            pump (100);
            shootWidgets (writer, window->gallery);
            shootAmpWidgets (writer);
            shootSelectorRows (writer);
            shootOpenGL (writer);
            shootEffectsPages ([&writer] (const juce::String& family, const juce::String& name, const juce::Image& image) {
                writer.add (family, name, image);
            });
            shootWindows (writer);
            shootRiffGrid (writer);
            shootStrumMaps ([&writer] (const juce::String& family, const juce::String& name, const juce::Image& image) {
                writer.add (family, name, image);
            });
            shootTabViewer ([&writer] (const juce::String& family, const juce::String& name, const juce::Image& image) {
                writer.add (family, name, image);
            });
            shootPresetViews ([&writer] (const juce::String& family, const juce::String& name, const juce::Image& image) {
                writer.add (family, name, image);
            });
            shootSampleEditor ([&writer] (const juce::String& family, const juce::String& name, const juce::Image& image) {
                writer.add (family, name, image);
            });
            // The casts give the list a single element type. The name is then found by comparing
            // addresses with the shared default instances.
            for (auto* skin : { (juce::LookAndFeel*) &QNLookAndFeelV1::getDefault(), (juce::LookAndFeel*) &QNLookAndFeelWhite::getDefault(),
                                (juce::LookAndFeel*) &QNLookAndFeel::getDefault() })
            {
                const juce::String name = skin == &QNLookAndFeel::getDefault() ? "label" : (skin == &QNLookAndFeelV1::getDefault() ? "dark" : "white");
                for (auto& [n, image] : renderSkinSamples (*skin, name))
                    writer.add ("skins", n, image);
            }
            for (auto& [n, image] : renderFontSamples())
                writer.add ("fonts", n, image);
            // Must follow the last add, as a picture added later would be saved but appear on no
            // sheet.
            writer.writeSheets();
            std::cout << "wrote " << writer.written << " pictures and their contact sheets to " << out.getFullPathName() << "\n";
            if (args.contains ("--show"))
            {
                RiffGridShowWindow riffGrid;
                riffGrid.setVisible (true);
                // Blocks until one of the two open windows is closed. The files are already
                // written by then.
                juce::MessageManager::getInstance()->runDispatchLoop();
            }
        }
        // Read while the writer still exists; one empty picture is enough to make the exit status
        // 1.
        status = writer.empty > 0 ? 1 : 0;
    }
    finishHeadlessDisplay();
    removeGalleryFolders();
    return status;
}
