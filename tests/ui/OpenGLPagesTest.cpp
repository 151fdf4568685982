/*
 * Tests the OpenGL drawing at two levels. The texture test puts a recorder in place of the GL
 * calls and compares the logged sequence, so it needs no real context. The page tests attach a
 * real context to a host in a window, ask its render callback to read the frame back, and compare
 * colours at chosen points. Frames cross from the rendering to the test through an atomic request
 * flag and an event, so a test must ask for a frame before it looks at one.
 */
#include "UiTestSupport.h"

#include "GLSubComponent.h"
#include "OpenGLComponent.h"
#include "QNGLCalls.h"
#include "QNGLTexture.h"

#include <gtest/gtest.h>

using namespace juce::gl;

namespace
{
/** Records the GL calls; a context is "current" while current is set. */
struct RecordingGL : QNGLCalls
{
    // While this object lives, GL calls made through QNGLCalls land here. The destructor installs
    // null and does not restore an earlier recorder, so two of them must not overlap.
    RecordingGL() { install (this); }
    ~RecordingGL() override { install (nullptr); }

    const void* currentContext() override { return current; }
    // Names count up from 1 and are not reused, so a logged "bind 2" identifies the second texture
    // generated under this recorder.
    void genTextures (int n, juce::uint32* names) override { for (int i = 0; i < n; ++i) names[i] = ++lastName; calls.add ("gen"); }
    void deleteTextures (int, const juce::uint32* names) override { calls.add ("delete " + juce::String (names[0])); }
    void bindTexture (juce::uint32, juce::uint32 name) override { calls.add ("bind " + juce::String (name)); }
    void texParameteri (juce::uint32, juce::uint32, int) override {}
    void pixelStorei (juce::uint32, int) override {}
    void texImage2D (juce::uint32, int, int, int w, int h, int, juce::uint32, juce::uint32, const void* p) override
    {
        calls.add ("image " + juce::String (w) + "x" + juce::String (h) + (p != nullptr ? " data" : " empty"));
    }
    void texSubImage2D (juce::uint32, int, int x, int y, int w, int h, juce::uint32, juce::uint32, const void*) override
    {
        calls.add ("sub " + juce::String (x) + "," + juce::String (y) + " " + juce::String (w) + "x" + juce::String (h));
    }
    int viewportWidth() override { return 0; }
    void viewport (int, int, int, int) override {}
    void setBlending (bool) override {}

    const void* current = nullptr;
    juce::uint32 lastName = 0;
    juce::StringArray calls;
};

juce::Image picture (int w, int h, juce::Image::PixelFormat format = juce::Image::ARGB)
{
    juce::Image image (format, w, h, true);
    image.clear (image.getBounds(), juce::Colours::red);
    return image;
}
} // namespace

TEST (GLTexture, PaddedUploadOneNameAndNoCallOffContext)
{
    RecordingGL gl;
    int context = 0;
    gl.current = &context;
    {
        QNGLTexture t;
        t.init (picture (600, 300));
        t.loadTextureToGL();
        EXPECT_EQ (t.textureWidth, 1024);
        EXPECT_EQ (t.textureHeight, 512);
        t.loadTextureToGL();
        // 600x300 is padded to 1024x512, so the storage is made empty and the picture goes in as a
        // sub-image at y = 512 - 300 = 212. The second load repeats the upload but not "gen": the
        // texture keeps its name.
        EXPECT_EQ (gl.calls, juce::StringArray ({ "gen", "bind 1", "image 1024x512 empty", "sub 0,212 600x300", "bind 1",
                                                  "image 1024x512 empty", "sub 0,212 600x300" }));

        gl.calls.clear();
        QNGLTexture exact;
        exact.init (picture (512, 256));
        exact.loadTextureToGL();
        // Both sides are already powers of two, so one call uploads the pixels with the storage
        // and no sub-image follows.
        EXPECT_EQ (gl.calls, juce::StringArray ({ "gen", "bind 2", "image 512x256 data" }));

        gl.calls.clear();
        gl.current = nullptr; // destroyed on the message thread: no GL call
    }
    EXPECT_TRUE (gl.calls.isEmpty());

    // Pixel conversion, rows bottom-up, read through the pixel types.
    QNGLTexture rgb;
    auto image = picture (3, 2, juce::Image::RGB);
    image.setPixelAt (0, 0, juce::Colour (0xffff0000));
    image.setPixelAt (0, 1, juce::Colour (0xff0000ff));
    rgb.init (image);
    // The picture is 3 pixels wide and 2 high with its rows stored bottom-up, so index 3 begins
    // the second stored row, which is the top row of the picture.
    EXPECT_EQ (rgb.pixels[3].getNativeARGB(), 0xffff0000u) << "the top-left pixel starts the last buffer row";
    EXPECT_EQ (rgb.pixels[0].getNativeARGB(), 0xff0000ffu);
    QNGLTexture mono;
    juce::Image single (juce::Image::SingleChannel, 2, 2, true);
    single.clear (single.getBounds(), juce::Colour (0x80ffffff));
    mono.init (single);
    // A single-channel picture carries alpha only. It becomes premultiplied white, so alpha 0x80
    // appears in all four bytes.
    EXPECT_EQ (mono.pixels[0].getNativeARGB(), 0x80808080u);

    // Hostile pictures: null or empty upload no pixels.
    QNGLTexture none;
    none.init ({});
    EXPECT_EQ (none.pixels, nullptr);
    EXPECT_EQ (QNGLTexture::nextPowerOfTwo (0), 0);
    EXPECT_EQ (QNGLTexture::nextPowerOfTwo (257), 512);
}

namespace
{
juce::Image squareAt (int w, int h, juce::Rectangle<int> square, juce::Colour colour, juce::Colour fill = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), fill);
    image.clear (square, colour);
    return image;
}

struct StubPage : GLSubComponent
{
    using GLSubComponent::GLSubComponent;
    // Counts the calls in an atomic, because the context draws on a thread of its own while the
    // test reads the count.
    void renderOverBackground (float) override { ++liveFrames; }
    std::atomic<int> liveFrames { 0 };
};

/** A host that reads its frame back after drawing, when asked. */
struct ReadingHost : OpenGLComponent
{
    using OpenGLComponent::OpenGLComponent;
    // Detaches while this class is still whole: the context may call the overrides below from its
    // own thread, and they use members that are gone once this destructor has finished.
    ~ReadingHost() override { if (openGLContext.isAttached()) disableOpenGL(); }

    void newOpenGLContextCreated() override
    {
        ++created;
        OpenGLComponent::newOpenGLContextCreated();
    }
    void renderOpenGL() override
    {
        OpenGLComponent::renderOpenGL();
        if (! wantFrame.load())
            return;
        if (everyPicture.load())
            drawPictures(); // the pictures drawn one by one over the composed ones
        frame.resize ((size_t) (pixelSize.x * pixelSize.y * 4));
        glReadPixels (0, 0, pixelSize.x, pixelSize.y, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        // The request is cleared before the event is signalled. In the other order the test could
        // wake, ask for the next frame, and have that new request wiped out here, leaving it to
        // wait until the timeout.
        wantFrame = false;
        frameRead.signal();
    }

    /** The colour at (x, y) of the last frame read (y from the top). */
    juce::Colour at (int x, int y) const
    {
        // glReadPixels delivers the bottom row first, so y is flipped. In a 64x32 frame, (10, 10)
        // lies in stored row 21 and starts at byte (21 * 64 + 10) * 4 = 5416.
        const auto* p = frame.data() + ((size_t) (pixelSize.y - 1 - y) * (size_t) pixelSize.x + (size_t) x) * 4;
        return juce::Colour (p[0], p[1], p[2], p[3]);
    }

    /** Waits for a frame drawn after this call and reads it. */
    bool readFrame()
    {
        // Drops a signal left over from an earlier request, which would otherwise pass an old
        // frame off as the new one.
        frameRead.reset();
        wantFrame = true;
        return uitest::pumpUntil ([this] { return frameRead.wait (0); }, 10000);
    }

    std::atomic<int> created { 0 };
    std::atomic<bool> wantFrame { false }, everyPicture { false };
    juce::WaitableEvent frameRead;
    std::vector<juce::uint8> frame;
};
} // namespace

TEST (OpenGLPages, SoftwarePaintUntilEnabledThenEachPictureAtItsAnchor)
{
    // The square is empty, so the host's picture is the blue fill alone.
    ReadingHost host (squareAt (64, 32, {}, {}, juce::Colours::blue));
    host.setSize (64, 32);
    // The left square covers x 4 to 19 and the right one x 40 to 55, both at y 4 to 19. The points
    // (10, 10) and (48, 10) therefore hit one square each, and (30, 28) shows the background.
    StubPage left (host.openGLContext, squareAt (64, 32, { 4, 4, 16, 16 }, juce::Colours::red));
    StubPage right (host.openGLContext, squareAt (64, 32, { 40, 4, 16, 16 }, juce::Colours::lime));
    host.addSubComponent (&left);
    // Registered for drawing but not yet a child of the host. The check at (48, 10) expects its
    // square all the same, so a page without a parent is still drawn.
    host.addSubComponent (&right);
    left.setBounds (host.getLocalBounds());
    host.addAndMakeVisible (left);

    // Software: the page's picture, then the alternative after useExImage.
    EXPECT_EQ (uitest::pixel (left, 10, 10).getRed(), 255);
    left.setExImage (squareAt (64, 32, { 4, 4, 16, 16 }, juce::Colours::yellow));
    left.useExImage (true);
    EXPECT_EQ (uitest::pixel (left, 10, 10).getGreen(), 255);
    left.useExImage (false);
    left.setExImage ({}); // ignored

    uitest::MouseDriver window (host);
    host.enableOpenGL();
    host.enableOpenGL();
    ASSERT_TRUE (host.readFrame()) << "no OpenGL frame within 10 s";
    EXPECT_EQ (host.created.load(), 1) << "enabling twice attaches once";
    EXPECT_EQ (uitest::countVisible (uitest::snapshot (left)), 0) << "pages paint nothing while OpenGL draws them";

    EXPECT_EQ (host.at (10, 10).getRed(), 255);
    EXPECT_EQ (host.at (10, 10).getBlue(), 0);
    EXPECT_EQ (host.at (48, 10).getGreen(), 255);
    EXPECT_EQ (host.at (30, 28).getBlue(), 255);
    EXPECT_GT (left.liveFrames.load(), 0);

    // A new alternative picture set while the context runs shows from the next frames.
    left.setExImage (squareAt (64, 32, { 4, 4, 16, 16 }, juce::Colours::white));
    left.useExImage (true);
    ASSERT_TRUE (host.readFrame());
    ASSERT_TRUE (host.readFrame());
    EXPECT_EQ (host.at (10, 10).getBlue(), 255);
    EXPECT_EQ (host.at (10, 10).getGreen(), 255);

    // A page hidden in its parent is not drawn; shown again, it is (from the
    // frame after the one that may already be under way).
    host.addAndMakeVisible (right);
    right.setVisible (false);
    ASSERT_TRUE (host.readFrame());
    ASSERT_TRUE (host.readFrame());
    EXPECT_EQ (host.at (48, 10).getBlue(), 255);
    EXPECT_EQ (host.at (48, 10).getGreen(), 0);
    right.setVisible (true);
    ASSERT_TRUE (host.readFrame());
    ASSERT_TRUE (host.readFrame());
    EXPECT_EQ (host.at (48, 10).getGreen(), 255);
    host.removeChildComponent (&right);

    host.disableOpenGL();
    EXPECT_TRUE (host.contextClosed.wait (0)) << "the closing callback ran on the detaching thread";
    // Closing the context has released the alternative's texture, and the page must paint itself
    // in software again.
    EXPECT_EQ (left.exTexture.textureID, 0u);
    EXPECT_GT (uitest::countVisible (uitest::snapshot (left)), 0);
    host.removeChildComponent (&left);
}

TEST (OpenGLPages, ComposedPicturesEqualEveryPictureDrawnEachFrame)
{
    // Half-transparent pictures overlapping, so the blending shows in the result.
    ReadingHost host (squareAt (64, 32, { 8, 8, 40, 20 }, juce::Colour (0xff2050a0), juce::Colour (0xff303030)));
    host.setSize (64, 32);
    StubPage first (host.openGLContext, squareAt (64, 32, { 4, 4, 30, 20 }, juce::Colour (0x80ff8000)));
    StubPage second (host.openGLContext, squareAt (64, 32, { 20, 10, 40, 20 }, juce::Colour (0x6000ff80)));
    host.addSubComponent (&first);
    host.addSubComponent (&second);

    uitest::MouseDriver window (host);
    host.enableOpenGL();
    ASSERT_TRUE (host.readFrame()) << "no OpenGL frame within 10 s";
    const auto composed = host.frame;
    // The host's picture is opaque over the whole frame, so drawing every picture again starts by
    // covering the composed result. The half-transparent pages then blend once and not twice,
    // which is what lets the two frames be equal byte for byte.
    host.everyPicture = true;
    ASSERT_TRUE (host.readFrame());
    EXPECT_EQ (host.frame, composed);
    // (25, 15) lies inside the host's square and both pages' squares, while (2, 2) shows only the
    // host's fill. Without this check two frames that both lacked the pages would count as equal.
    EXPECT_NE (host.at (25, 15), host.at (2, 2)) << "the pages reach the frame";
    host.disableOpenGL();
}
