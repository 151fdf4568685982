#include "CurveAreas.h"

#include <algorithm>
#include <cmath>

using namespace juce::gl;

namespace
{
// The old GLSL form, translated when the context needs the newer one: no
// name here may contain the words the translation replaces.
const char* const vertexSource = R"(
attribute vec2 position;
attribute float along;
varying float curveU;
void main()
{
    curveU = along;
    gl_Position = vec4 (position, 0.0, 1.0);
}
)";

const char* const fragmentSource = R"(
uniform sampler2D curveHeights;
uniform vec4 firstColour;
uniform vec4 secondColour;
uniform float rowOffset;
uniform float floorRow;
varying float curveU;
void main()
{
    float y = gl_FragCoord.y + rowOffset;
    if (y <= floorRow)
        discard;
    vec2 h = texture2D (curveHeights, vec2 (curveU, 0.5)).rg;
    float a = firstColour.a * clamp (h.x - y + 0.5, 0.0, 1.0);
    float b = secondColour.a * clamp (h.y - y + 0.5, 0.0, 1.0);
    float alpha = 1.0 - (1.0 - a) * (1.0 - b);
    if (alpha <= 0.0)
        discard;
    gl_FragColor = vec4 ((firstColour.rgb * a * (1.0 - b) + secondColour.rgb * b) / alpha, alpha);
}
)";
} // namespace

CurveAreas::CurveAreas() = default;

CurveAreas::~CurveAreas() = default;

bool CurveAreas::build (juce::OpenGLContext& context)
{
    release();
    auto p = std::make_unique<juce::OpenGLShaderProgram> (context);
    if (! p->addVertexShader (juce::OpenGLHelpers::translateVertexShaderToV3 (vertexSource))
        || ! p->addFragmentShader (juce::OpenGLHelpers::translateFragmentShaderToV3 (fragmentSource)) || ! p->link())
        return false;
    positionAttribute = glGetAttribLocation (p->getProgramID(), "position");
    alongAttribute = glGetAttribLocation (p->getProgramID(), "along");
    if (positionAttribute < 0 || alongAttribute < 0)
        return false;
    auto uniform = [&p] (const char* name) -> std::unique_ptr<juce::OpenGLShaderProgram::Uniform> {
        auto u = std::make_unique<juce::OpenGLShaderProgram::Uniform> (*p, name);
        return u->uniformID < 0 ? nullptr : std::move (u);
    };
    heights = uniform ("curveHeights");
    firstColour = uniform ("firstColour");
    secondColour = uniform ("secondColour");
    rowOffsetUniform = uniform ("rowOffset");
    floorRowUniform = uniform ("floorRow");
    if (heights == nullptr || firstColour == nullptr || secondColour == nullptr || rowOffsetUniform == nullptr || floorRowUniform == nullptr)
        return false;
    program = std::move (p);
    return true;
}

void CurveAreas::release()
{
    if (texture != 0 && juce::OpenGLHelpers::isContextActive())
        glDeleteTextures (1, &texture);
    texture = 0;
    textureWidth = 0;
    heights.reset();
    firstColour.reset();
    secondColour.reset();
    rowOffsetUniform.reset();
    floorRowUniform.reset();
    program.reset();
}

void CurveAreas::draw (const Curves& c, juce::Point<int> viewport, float rowOffset)
{
    if (program == nullptr || c.n < 2 || c.first == nullptr || c.second == nullptr || viewport.x <= 0 || viewport.y <= 0
        || c.topRow <= c.floorRow)
        return;
    texels.resize ((size_t) (2 * c.n));
    float highest = c.floorRow;
    for (int k = 0; k < c.n; ++k)
    {
        texels[(size_t) (2 * k)] = c.first[k];
        texels[(size_t) (2 * k + 1)] = c.second[k];
        highest = std::max (highest, std::max (c.first[k], c.second[k]));
    }
    // No fragment above the highest point: the rectangle ends a row over it.
    const float topRow = std::min (c.topRow, std::ceil (highest) + 1.0f);
    if (topRow <= c.floorRow)
        return;
    glActiveTexture (GL_TEXTURE0);
    if (texture == 0)
        glGenTextures (1, &texture);
    glBindTexture (GL_TEXTURE_2D, texture);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 4);
    if (textureWidth != c.n)
    {
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D (GL_TEXTURE_2D, 0, GL_RG32F, c.n, 1, 0, GL_RG, GL_FLOAT, texels.data());
        textureWidth = c.n;
    }
    else
    {
        glTexSubImage2D (GL_TEXTURE_2D, 0, 0, 0, c.n, 1, GL_RG, GL_FLOAT, texels.data());
    }

    // The rectangle from the first point's column to the last's; the texture
    // coordinate puts point k at its texel's centre.
    auto ndcX = [&viewport] (float x) { return 2.0f * x / (float) viewport.x - 1.0f; };
    auto ndcY = [&viewport] (float row) { return 2.0f * row / (float) viewport.y - 1.0f; };
    const float u0 = 0.5f / (float) c.n, u1 = 1.0f - 0.5f / (float) c.n;
    const GLfloat vertices[] = { ndcX (c.firstX), ndcY (c.floorRow), u0, ndcX (c.lastX), ndcY (c.floorRow), u1,
                                 ndcX (c.firstX), ndcY (topRow),   u0, ndcX (c.lastX), ndcY (topRow),   u1 };
    program->use();
    heights->set ((GLint) 0);
    firstColour->set (c.firstColour[0], c.firstColour[1], c.firstColour[2], c.firstColour[3]);
    secondColour->set (c.secondColour[0], c.secondColour[1], c.secondColour[2], c.secondColour[3]);
    rowOffsetUniform->set (rowOffset);
    floorRowUniform->set (c.floorRow);

    GLuint buffer = 0;
    glGenBuffers (1, &buffer);
    glBindBuffer (GL_ARRAY_BUFFER, buffer);
    glBufferData (GL_ARRAY_BUFFER, sizeof (vertices), vertices, GL_STREAM_DRAW);
    glVertexAttribPointer ((GLuint) positionAttribute, 2, GL_FLOAT, GL_FALSE, 3 * sizeof (GLfloat), nullptr);
    glEnableVertexAttribArray ((GLuint) positionAttribute);
    glVertexAttribPointer ((GLuint) alongAttribute, 1, GL_FLOAT, GL_FALSE, 3 * sizeof (GLfloat), (GLvoid*) (2 * sizeof (GLfloat)));
    glEnableVertexAttribArray ((GLuint) alongAttribute);
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays (GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray ((GLuint) positionAttribute);
    glDisableVertexAttribArray ((GLuint) alongAttribute);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glDeleteBuffers (1, &buffer);
    glBindTexture (GL_TEXTURE_2D, 0);
}
