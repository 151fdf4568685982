/*
 * Moves pictures from the message thread into textures and draws them as rectangles through a
 * small shader. setExImage leaves converted pixels in staged under stagedLock and then raises
 * stagedPending; takeStagedExImage, on the render thread, lowers the flag, takes the pixels into
 * exTexture and uploads them. overlay picks the texture to show, binds it and works out its scale,
 * and copyTexture then builds the triangles and draws whatever texture is bound.
 */
#include "GLTexturePool.h"

#include "QNGLCalls.h"

using namespace juce::gl;

namespace
{
const char* const overlayShaderName = "qnGLComponentOverlayShader";

// Counted by reference because the context keeps it as an associated object, so that one program
// serves every pool drawing in that context.
struct OverlayShaderProgram : public juce::ReferenceCountedObject
{
    explicit OverlayShaderProgram (juce::OpenGLContext& context) : program (context)
    {
        // Positions arrive in pixels from the top left: in an 800 x 600 viewport (0, 0) lands at
        // clip (-1, 1) and (400, 300) at the centre. The texture coordinate is the distance from
        // the anchor, divided by the texture's size and then by the scale: 400 pixels into a 400
        // wide texture at scale 2 gives 0.5.
        const char* vertex =
            "attribute vec2 position;\n"
            "uniform vec2 screenSize;\n"
            "uniform float textureBounds[4];\n"
            "uniform vec2 vOffsetAndScale;\n"
            "uniform float dpiScale;\n"
            "varying vec2 texturePos;\n"
            "void main()\n"
            "{\n"
            "  vec2 scaled = position / (0.5 * screenSize.xy);\n"
            "  gl_Position = vec4 (scaled.x - 1.0, 1.0 - scaled.y, 0, 1.0);\n"
            "  texturePos = (position - vec2 (textureBounds[0], textureBounds[1])) / vec2 (textureBounds[2], textureBounds[3]);\n"
            "  texturePos = texturePos / dpiScale;\n"
            "  texturePos = vec2 (texturePos.x, vOffsetAndScale.x + vOffsetAndScale.y * texturePos.y);\n"
            "}\n";
        const char* fragment =
            "uniform sampler2D imageTexture;\n"
            "varying vec2 texturePos;\n"
            "void main()\n"
            "{\n"
            "  gl_FragColor = texture2D (imageTexture, texturePos);\n"
            "}\n";
        // The chain stops at the first failure and leaves ok false and the uniforms null, so
        // copyTexture must test ok before it touches them.
        ok = program.addVertexShader (juce::OpenGLHelpers::translateVertexShaderToV3 (vertex))
             && program.addFragmentShader (juce::OpenGLHelpers::translateFragmentShaderToV3 (fragment))
             && program.link();
        if (ok)
        {
            position = glGetAttribLocation (program.getProgramID(), "position");
            screenSize = std::make_unique<juce::OpenGLShaderProgram::Uniform> (program, "screenSize");
            textureBounds = std::make_unique<juce::OpenGLShaderProgram::Uniform> (program, "textureBounds");
            offsetAndScale = std::make_unique<juce::OpenGLShaderProgram::Uniform> (program, "vOffsetAndScale");
            dpiScale = std::make_unique<juce::OpenGLShaderProgram::Uniform> (program, "dpiScale");
            imageTexture = std::make_unique<juce::OpenGLShaderProgram::Uniform> (program, "imageTexture");
        }
    }

    juce::OpenGLShaderProgram program;
    bool ok = false;
    GLint position = -1;
    std::unique_ptr<juce::OpenGLShaderProgram::Uniform> screenSize, textureBounds, offsetAndScale, dpiScale, imageTexture;
};
} // namespace

GLTexturePool::GLTexturePool (juce::OpenGLContext& c, juce::Image background)
    : backgroundImage (background), context (c)
{
    if (background.isValid())
    {
        textureImage = background;
        texture.init (background);
    }
}

GLTexturePool::~GLTexturePool() = default;

void GLTexturePool::loadTextureToGL()
{
    if (textureImage.isValid())
        texture.loadTextureToGL();
}

void GLTexturePool::takeStagedExImage()
{
    // The flag is lowered before the pixels are taken: lowered afterwards, it could wipe out the
    // signal of a picture staged in between.
    if (! stagedPending.exchange (false))
        return;
    {
        const juce::SpinLock::ScopedLockType lock (stagedLock);
        exTexture.takePixelsFrom (staged);
    }
    // The upload runs outside the lock, so setExImage waits only for the handover of the pixels.
    exTexture.loadTextureToGL();
}

void GLTexturePool::loadExTextureToGL()
{
    // A staged picture replaces the pixels in exTexture, so uploading the old ones first would be
    // wasted work. With nothing staged, the pixels taken earlier go up again, as a new context
    // needs.
    if (stagedPending.load())
    {
        takeStagedExImage();
        return;
    }
    if (exTexture.pixels != nullptr)
        exTexture.loadTextureToGL();
}

void GLTexturePool::loadTexturesToGL()
{
    loadTextureToGL();
    loadExTextureToGL();
}

void GLTexturePool::paintShownImage (juce::Graphics& g) const
{
    const auto& image = shownImage();
    if (image.isValid())
        g.drawImageAt (image, 0, 0);
}

void GLTexturePool::setExImage (juce::Image image)
{
    if (! image.isValid())
        return;
    exImage = image;
    exTextureImage = image;
    // The conversion happens in a local texture before the lock, which keeps the time the render
    // thread may spin on it short.
    QNGLTexture fresh;
    fresh.init (image);
    {
        const juce::SpinLock::ScopedLockType lock (stagedLock);
        staged.takePixelsFrom (fresh);
    }
    // Raised last: a flag seen before the pixels were in place would be used up on the previous
    // contents of staged.
    stagedPending = true;
}

void GLTexturePool::useExImage (bool use)
{
    useEx = use;
}

void GLTexturePool::releaseTextures()
{
    exTexture.release();
    texture.release();
}

void GLTexturePool::appendPictureKey (std::vector<juce::uint64>& key) const
{
    // The texture's name fills the high half and its upload count the low one, so new pixels under
    // an old name still change the key: texture 3 after 2 uploads gives 0x300000002.
    const auto word = [] (const QNGLTexture& t) { return ((juce::uint64) t.textureID << 32) | t.uploads; };
    key.push_back (word (texture));
    key.push_back (word (exTexture));
    key.push_back (useEx.load() ? 1u : 0u);
}

void GLTexturePool::overlay (const juce::Point<int>& origin, const juce::Point<int>& size, bool blend,
                             const juce::RectangleList<int>* parts)
{
    // Until the alternative has a texture in this context, the background stands in for it.
    auto& t = useEx.load() && exTexture.textureID != 0 ? exTexture : texture;
    if (t.textureID == 0 || t.imageWidth <= 0)
        return;
    QNGLCalls::current().bindTexture (GL_TEXTURE_2D, t.textureID);
    // The width alone sets the scale, for both axes: an 800 wide picture in a 1600 wide viewport
    // is drawn at 2.0. The test above keeps the divisor positive.
    const float scale = (float) size.x / (float) t.imageWidth;
    // Texel for pixel, a linear filter reads each texel at its centre: the
    // nearest texel is the same colour, for less work.
    const bool exact = size.x == t.imageWidth;
    t.useFilter (exact ? GL_NEAREST : GL_LINEAR);
    // The anchor carries the texture's size, not the image's, because the shader divides by it to
    // reach texture coordinates.
    copyTexture (context, { origin.x, origin.y, size.x, size.y }, { origin.x, origin.y, t.textureWidth, t.textureHeight },
                 size.x, size.y, blend, scale, exact && ! blend, parts);
}

void GLTexturePool::overlayTexture (const juce::Point<int>& origin, const juce::Point<int>& size, bool blend)
{
    overlay (origin, size, blend);
}

void GLTexturePool::overlayTexture (const juce::Point<int>& size, bool blend)
{
    overlay ({}, size, blend);
}

void GLTexturePool::copyTexture (juce::OpenGLContext& context, juce::Rectangle<int> target, juce::Rectangle<int> anchor,
                                 int viewportWidth, int viewportHeight, bool blend, float scale, bool wholePixels,
                                 const juce::RectangleList<int>* parts)
{
    if (viewportWidth < 1 || viewportHeight < 1)
        return;
    QNGLCalls::current().setBlending (blend);
    if (context.getTargetComponent() == nullptr || ! context.areShadersAvailable())
        return;

    // Two triangles a rectangle: the target, or each of the parts within it.
    std::vector<GLshort> vertices;
    // Corners are stored as 16-bit numbers, so they must stay within -32768 to 32767. A 10 x 20
    // rectangle at the origin becomes (0, 20), (10, 20), (0, 0) and (10, 20), (0, 0), (10, 0).
    auto add = [&vertices] (juce::Rectangle<int> r) {
        const auto x0 = (GLshort) r.getX(), x1 = (GLshort) r.getRight(), top = (GLshort) r.getY(), bottom = (GLshort) r.getBottom();
        for (GLshort v : { x0, bottom, x1, bottom, x0, top, x1, bottom, x0, top, x1, top })
            vertices.push_back (v);
    };
    if (parts == nullptr)
        add (target);
    else
        for (const auto& r : *parts)
            if (const auto clipped = r.getIntersection (target); ! clipped.isEmpty())
                add (clipped);
    // An empty list of parts, or one wholly outside the target, ends here; only a null list means
    // the whole target.
    if (vertices.empty())
        return;

    // Built at the first copy in a context. A program that failed to link is stored too, so it is
    // not compiled again every frame.
    auto* shader = dynamic_cast<OverlayShaderProgram*> (context.getAssociatedObject (overlayShaderName));
    if (shader == nullptr)
    {
        shader = new OverlayShaderProgram (context);
        context.setAssociatedObject (overlayShaderName, shader);
    }
    if (! shader->ok || shader->position < 0)
        return;

    shader->program.use();
    const GLfloat bounds[] = { (GLfloat) anchor.getX(), (GLfloat) anchor.getY(), (GLfloat) anchor.getWidth(), (GLfloat) anchor.getHeight() };
    shader->textureBounds->set (bounds, 4);
    // The sampler reads texture unit 0, where the caller must have bound the texture.
    shader->imageTexture->set ((GLint) 0);
    shader->dpiScale->set (scale);
    shader->screenSize->set ((GLfloat) viewportWidth, (GLfloat) viewportHeight);
    // Turns the row into 1 - y, so the top of the target reads the far end of the texture.
    shader->offsetAndScale->set (1.0f, -1.0f);

    GLuint buffer = 0;
    glGenBuffers (1, &buffer);
    glBindBuffer (GL_ARRAY_BUFFER, buffer);
    glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) (vertices.size() * sizeof (GLshort)), vertices.data(), GL_STREAM_DRAW);
    const auto position = (GLuint) shader->position;
    // The stride of 4 bytes is one corner, two shorts; unnormalised, they reach the shader as
    // plain pixel numbers.
    glVertexAttribPointer (position, 2, GL_SHORT, GL_FALSE, 4, nullptr);
    glEnableVertexAttribArray (position);
    // An opaque copy of whole pixels gives every sample of a pixel the same
    // colour with or without multisampling: without, a software renderer
    // writes the pixel once instead of per sample.
    const bool multisampled = wholePixels && glIsEnabled (GL_MULTISAMPLE);
    if (multisampled)
        glDisable (GL_MULTISAMPLE);
    glDrawArrays (GL_TRIANGLES, 0, (GLsizei) (vertices.size() / 2));
    if (multisampled)
        glEnable (GL_MULTISAMPLE);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glUseProgram (0);
    glDisableVertexAttribArray (position);
    glDeleteBuffers (1, &buffer);
}
