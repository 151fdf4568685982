/*
 * Fills the areas under two curves, the second over the first, as one blended colour per pixel.
 * build() must succeed before draw() shows anything. draw() stores the heights in a texture one
 * texel high, cuts the width into runs of points and sorts each run into a plain part and a part
 * that the shader tests against the curves. drawTriangles() then sends both vertex lists, each
 * with its own program. release() returns everything to the state before build().
 */
#include "CurveAreas.h"

#include "GLProgramNames.h"

#include <algorithm>
#include <array>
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

// Rows every pixel of which lies under both curves: one colour, no texture.
const char* const solidFragmentSource = R"(
uniform vec4 bothColour;
void main()
{
    gl_FragColor = bothColour;
}
)";

// Coverage fades over one row around the curve: pixel centres lie at half rows, so a height of
// 10.25 covers row centre 9.5 fully and 10.5 by a quarter. The colour is divided by alpha because
// blending with GL_SRC_ALPHA multiplies it in again. rowOffset turns gl_FragCoord.y into the rows
// that the heights and floorRow are given in.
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

// Both programs are stored only at the very end, so after a failure at any step program is null
// and draw() returns at once.
bool CurveAreas::build (juce::OpenGLContext& context)
{
    release();
    auto p = glprogram::build (context, vertexSource, fragmentSource);
    if (p == nullptr)
        return false;
    positionAttribute = glGetAttribLocation (p->getProgramID(), "position");
    alongAttribute = glGetAttribLocation (p->getProgramID(), "along");
    if (positionAttribute < 0 || alongAttribute < 0)
        return false;
    auto uniform = [&p] (const char* name) { return glprogram::uniform (*p, name); };
    heights = uniform ("curveHeights");
    firstColour = uniform ("firstColour");
    secondColour = uniform ("secondColour");
    rowOffsetUniform = uniform ("rowOffset");
    floorRowUniform = uniform ("floorRow");
    if (heights == nullptr || firstColour == nullptr || secondColour == nullptr || rowOffsetUniform == nullptr || floorRowUniform == nullptr)
        return false;
    // This program shares the vertex shader but never reads curveU, so the linker may drop the
    // along attribute. Its location is not asked for, and drawTriangles() gets -1 instead.
    auto solid = glprogram::build (context, vertexSource, solidFragmentSource);
    if (solid == nullptr)
        return false;
    solidPosition = glGetAttribLocation (solid->getProgramID(), "position");
    bothColour = std::make_unique<juce::OpenGLShaderProgram::Uniform> (*solid, "bothColour");
    if (solidPosition < 0 || bothColour->uniformID < 0)
        return false;
    program = std::move (p);
    solidProgram = std::move (solid);
    return true;
}

void CurveAreas::release()
{
    // Deleting a texture needs a current context. The name and width are cleared either way, so
    // the next draw() creates and sizes a new texture.
    if (texture != 0 && juce::OpenGLHelpers::isContextActive())
        glDeleteTextures (1, &texture);
    texture = 0;
    textureWidth = 0;
    heights.reset();
    firstColour.reset();
    secondColour.reset();
    rowOffsetUniform.reset();
    floorRowUniform.reset();
    bothColour.reset();
    program.reset();
    solidProgram.reset();
}

// Each vertex is three floats: x, y and the texture coordinate, hence the 12-byte stride and the
// offset of 8 for along. The pointers are offsets into the bound buffer, which lives for this one
// call.
void CurveAreas::drawTriangles (const std::vector<GLfloat>& v, GLint position, GLint along, GLenum mode)
{
    if (v.empty())
        return;
    GLuint buffer = 0;
    glGenBuffers (1, &buffer);
    glBindBuffer (GL_ARRAY_BUFFER, buffer);
    glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) (v.size() * sizeof (GLfloat)), v.data(), GL_STREAM_DRAW);
    glVertexAttribPointer ((GLuint) position, 2, GL_FLOAT, GL_FALSE, 3 * sizeof (GLfloat), nullptr);
    glEnableVertexAttribArray ((GLuint) position);
    if (along >= 0)
    {
        glVertexAttribPointer ((GLuint) along, 1, GL_FLOAT, GL_FALSE, 3 * sizeof (GLfloat), (GLvoid*) (2 * sizeof (GLfloat)));
        glEnableVertexAttribArray ((GLuint) along);
    }
    glDrawArrays (mode, 0, (GLsizei) (v.size() / 3));
    glDisableVertexAttribArray ((GLuint) position);
    if (along >= 0)
        glDisableVertexAttribArray ((GLuint) along);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glDeleteBuffers (1, &buffer);
}

void CurveAreas::draw (const Curves& c, juce::Point<int> viewport, float rowOffset)
{
    // At least two points are needed: step below divides by n - 1.
    if (program == nullptr || c.n < 2 || c.first == nullptr || c.second == nullptr || viewport.x <= 0 || viewport.y <= 0
        || c.topRow <= c.floorRow)
        return;
    texels.resize ((size_t) (2 * c.n));
    for (int k = 0; k < c.n; ++k)
    {
        texels[(size_t) (2 * k)] = c.first[k];
        texels[(size_t) (2 * k + 1)] = c.second[k];
    }
    glActiveTexture (GL_TEXTURE0);
    if (texture == 0)
        glGenTextures (1, &texture);
    glBindTexture (GL_TEXTURE_2D, texture);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 4);
    // Storage is allocated again only when the number of points changes; otherwise the texels are
    // overwritten in place. Linear filtering joins neighbouring points by straight lines.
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

    // Runs of points side by side, each split at the rows of its lowest and
    // highest point: under the lowest every pixel lies under both curves
    // (one colour), over the highest none is drawn, and only the rows between
    // compare their row with the curves. The texture coordinate puts point k
    // at its texel's centre.
    auto ndcX = [&viewport] (float x) { return 2.0f * x / (float) viewport.x - 1.0f; };
    auto ndcY = [&viewport] (float row) { return 2.0f * row / (float) viewport.y - 1.0f; };
    const float step = (c.lastX - c.firstX) / (float) (c.n - 1);
    auto u = [&c] (int k) { return ((float) k + 0.5f) / (float) c.n; };
    solidVertices.clear();
    curveVertices.clear();
    auto quad = [] (std::vector<GLfloat>& v, float x0, float x1, float y0, float y1, float u0, float u1) {
        for (const auto& p : { std::array<float, 3> { x0, y0, u0 }, { x1, y0, u1 }, { x0, y1, u0 }, { x0, y1, u0 }, { x1, y0, u1 }, { x1, y1, u1 } })
            v.insert (v.end(), p.begin(), p.end());
    };
    // At least 1, or the loop would never advance. Neighbouring runs share their end point, so no
    // gap opens: 10 points in runs of 4 give 0 to 4, 4 to 8 and 8 to 9.
    const int run = std::max (1, c.pointsPerRun);
    for (int k0 = 0; k0 < c.n - 1; k0 += run)
    {
        const int k1 = std::min (k0 + run, c.n - 1);
        float lowest = std::min (c.first[k0], c.second[k0]), highest = std::max (c.first[k0], c.second[k0]);
        for (int k = k0 + 1; k <= k1; ++k)
        {
            lowest = std::min (lowest, std::min (c.first[k], c.second[k]));
            highest = std::max (highest, std::max (c.first[k], c.second[k]));
        }
        // With heights from 10.3 to 14.6 and a floor of 0, rows 0 to 10 are plain and rows 10 to
        // 16 are tested; the extra row leaves room for the soft edge. If the highest point lies
        // well below the floor, top and middle coincide beneath it and neither quad is made.
        const float top = std::min (c.topRow, std::ceil (highest) + 1.0f);
        const float middle = std::min (top, std::max (c.floorRow, std::floor (lowest)));
        const float x0 = ndcX (c.firstX + step * (float) k0), x1 = ndcX (c.firstX + step * (float) k1);
        if (middle > c.floorRow)
            quad (solidVertices, x0, x1, ndcY (c.floorRow), ndcY (middle), u (k0), u (k1));
        if (top > middle)
            quad (curveVertices, x0, x1, ndcY (middle), ndcY (top), u (k0), u (k1));
    }

    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    {
        // Both areas over each other, as one colour.
        const float* a = c.firstColour;
        const float* b = c.secondColour;
        // The shader's formula at full coverage, so the two parts meet without a visible seam:
        // alphas of 0.5 and 0.5 give 0.75.
        const float alpha = 1.0f - (1.0f - a[3]) * (1.0f - b[3]);
        auto channel = [&] (int i) { return alpha > 0.0f ? (a[i] * a[3] * (1.0f - b[3]) + b[i] * b[3]) / alpha : 0.0f; };
        solidProgram->use();
        bothColour->set (channel (0), channel (1), channel (2), alpha);
        drawTriangles (solidVertices, solidPosition, -1);
    }
    // Uniforms go to the program in use, so this precedes the set() calls. Sampler value 0 matches
    // the GL_TEXTURE0 unit chosen above.
    program->use();
    heights->set ((GLint) 0);
    firstColour->set (c.firstColour[0], c.firstColour[1], c.firstColour[2], c.firstColour[3]);
    secondColour->set (c.secondColour[0], c.secondColour[1], c.secondColour[2], c.secondColour[3]);
    rowOffsetUniform->set (rowOffset);
    floorRowUniform->set (c.floorRow);

    drawTriangles (curveVertices, positionAttribute, alongAttribute);
    glBindTexture (GL_TEXTURE_2D, 0);
}
