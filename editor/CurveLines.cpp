#include "CurveLines.h"

#include "CurveAreas.h"
#include "GLProgramNames.h"

#include <algorithm>
#include <cmath>

using namespace juce::gl;

namespace
{
// The old GLSL form, translated when the context needs the newer one: no
// name here may contain the words the translation replaces.
const char* const lineVertexSource = R"(
attribute vec2 position;
attribute float across;
varying float distanceFromLine;
void main()
{
    distanceFromLine = across;
    gl_Position = vec4 (position, 0.0, 1.0);
}
)";

const char* const lineFragmentSource = R"(
uniform vec4 lineColour;
uniform float halfWidth;
uniform float rowOffset;
uniform float floorRow;
varying float distanceFromLine;
void main()
{
    if (gl_FragCoord.y + rowOffset <= floorRow)
        discard;
    float cover = clamp (halfWidth + 0.5 - abs (distanceFromLine), 0.0, 1.0);
    gl_FragColor = vec4 (lineColour.rgb, lineColour.a * cover);
}
)";
} // namespace

CurveLines::CurveLines() = default;

CurveLines::~CurveLines() = default;

bool CurveLines::build (juce::OpenGLContext& context)
{
    release();
    auto p = glprogram::build (context, lineVertexSource, lineFragmentSource);
    if (p == nullptr)
        return false;
    positionAttribute = glGetAttribLocation (p->getProgramID(), "position");
    acrossAttribute = glGetAttribLocation (p->getProgramID(), "across");
    colour = glprogram::uniform (*p, "lineColour");
    halfWidth = glprogram::uniform (*p, "halfWidth");
    rowOffsetUniform = glprogram::uniform (*p, "rowOffset");
    floorRowUniform = glprogram::uniform (*p, "floorRow");
    if (positionAttribute < 0 || acrossAttribute < 0 || colour == nullptr || halfWidth == nullptr || rowOffsetUniform == nullptr
        || floorRowUniform == nullptr)
        return false;
    program = std::move (p);
    return true;
}

void CurveLines::release()
{
    colour.reset();
    halfWidth.reset();
    rowOffsetUniform.reset();
    floorRowUniform.reset();
    program.reset();
}

void CurveLines::draw (const Line& line, juce::Point<int> viewport, float rowOffset)
{
    if (program == nullptr || line.n < 2 || line.rows == nullptr || line.colour == nullptr || viewport.x <= 0 || viewport.y <= 0)
        return;
    // The points the line bends at: a point within bendTolerance rows of the
    // straight line between the points kept either side of it is left out
    // (a software renderer pays for every triangle; the line moves by less
    // than that share of a pixel). A run left out ends after maxRun points.
    const float step = (line.lastX - line.firstX) / (float) (line.n - 1);
    const float* rows = line.rows;
    kept.clear();
    kept.push_back (0);
    for (int a = 0; a < line.n - 1;)
    {
        int e = a + 1;
        for (int candidate = e + 1; candidate < line.n && candidate - a <= maxRun; ++candidate)
        {
            const float slope = (rows[candidate] - rows[a]) / (float) (candidate - a);
            bool straight = true;
            for (int k = a + 1; k < candidate && straight; ++k)
                straight = std::abs (rows[a] + slope * (float) (k - a) - rows[k]) <= bendTolerance;
            if (! straight)
                break;
            e = candidate;
        }
        kept.push_back (e);
        a = e;
    }

    // A ribbon along the line, half a pixel past its edges on both sides,
    // carrying the distance from the line: at each point its edges are
    // mitred between the two segments' normals (no overlap to blend twice),
    // the mitre at most twice the ribbon's half width.
    const float reach = 0.5f * line.width + 0.5f;
    const float sx = 2.0f / (float) viewport.x, sy = 2.0f / (float) viewport.y;
    const int points = (int) kept.size();
    auto normalOf = [&] (int i) {
        const float dx = step * (float) (kept[(size_t) i + 1] - kept[(size_t) i]);
        const float dy = rows[kept[(size_t) i + 1]] - rows[kept[(size_t) i]];
        const float length = std::sqrt (dx * dx + dy * dy);
        return length > 0.0f ? juce::Point<float> (-dy / length, dx / length) : juce::Point<float> (0.0f, 1.0f);
    };
    edges.resize ((size_t) points);
    for (int i = 0; i < points; ++i)
    {
        const auto before = normalOf (std::max (0, i - 1)), after = normalOf (std::min (points - 2, i));
        auto mitre = before + after;
        const float length = mitre.getDistanceFromOrigin();
        mitre = length > 0.0f ? mitre / length : after;
        const float cosine = std::max (0.5f, mitre.getDotProduct (after));
        edges[(size_t) i] = mitre * (reach / cosine);
    }
    // One strip: the two corners of each kept point, in turn; the quad of
    // each segment is the strip's two triangles between its points' corners.
    vertices.clear();
    vertices.reserve ((size_t) (6 * points));
    for (int i = 0; i < points; ++i)
        for (const float side : { 1.0f, -1.0f })
        {
            const auto e = edges[(size_t) i] * side;
            const int k = kept[(size_t) i];
            vertices.push_back ((line.firstX + step * (float) k + e.x) * sx - 1.0f);
            vertices.push_back ((rows[k] + e.y) * sy - 1.0f);
            vertices.push_back (side * reach);
        }
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    program->use();
    colour->set (line.colour[0], line.colour[1], line.colour[2], line.colour[3]);
    halfWidth->set (0.5f * line.width);
    rowOffsetUniform->set (rowOffset);
    floorRowUniform->set (line.floorRow);
    CurveAreas::drawTriangles (vertices, positionAttribute, acrossAttribute, GL_TRIANGLE_STRIP);
}
