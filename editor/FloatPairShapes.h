#pragma once

#include "GLProgramNames.h"

#include <juce_opengl/juce_opengl.h>

#include <memory>
#include <vector>

/** What the compressor's and equaliser's histories and the delay's fans are
    drawn with: the attributes of a vertex of two floats, an area of indexed
    triangles and a line strip, each shape made for one draw and deleted after
    it. The family is kept together: the shapes are only drawn with these
    attributes.
    Threading: the render thread, its context current. */
namespace floatpair
{
/** The fragment program of both pages: the vertex colour, dropped below
    fragYRange.x (the bottom of the drawing area, in window pixels). */
inline constexpr const char* clippedFragmentShader = R"(
varying vec4 destinationColour;
uniform vec2 fragYRange;
void main()
{
    if (gl_FragCoord.y <= fragYRange.x)
        discard;
    gl_FragColor = destinationColour;
}
)";

/** The two float attributes of a vertex, the first at offset 0 and the
    second after it, each null when the program has none of that name. */
struct Attributes
{
    Attributes (juce::OpenGLShaderProgram& program, const char* firstName, const char* secondName, GLsizei vertexSize)
        : first (glprogram::attribute (program, firstName)),
          second (glprogram::attribute (program, secondName)),
          stride (vertexSize)
    {
    }

    /** Points each present attribute into the bound vertex buffer and enables it. */
    void enable()
    {
        using namespace juce::gl;
        if (first != nullptr)
        {
            glVertexAttribPointer (first->attributeID, 1, GL_FLOAT, GL_FALSE, stride, nullptr);
            glEnableVertexAttribArray (first->attributeID);
        }
        if (second != nullptr)
        {
            glVertexAttribPointer (second->attributeID, 1, GL_FLOAT, GL_FALSE, stride, (GLvoid*) (sizeof (float)));
            glEnableVertexAttribArray (second->attributeID);
        }
    }

    /** Disables the present attributes. */
    void disable()
    {
        using namespace juce::gl;
        if (first != nullptr)
            glDisableVertexAttribArray (first->attributeID);
        if (second != nullptr)
            glDisableVertexAttribArray (second->attributeID);
    }

    std::unique_ptr<juce::OpenGLShaderProgram::Attribute> first, second;
    GLsizei stride;
};

/** One filled area: its vertex and index buffers, made at construction and
    deleted after drawing. usage is the buffers' hint (GL_STATIC_DRAW...). */
template <typename Vertex>
class AreaShape
{
public:
    AreaShape (const std::vector<Vertex>& vertices, const std::vector<unsigned int>& indices, GLenum usage)
        : indexCount ((GLsizei) indices.size())
    {
        using namespace juce::gl;
        glGenBuffers (1, &vertexBuffer);
        glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) (vertices.size() * sizeof (Vertex)), vertices.data(), usage);
        glGenBuffers (1, &indexBuffer);
        glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData (GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) (indices.size() * sizeof (unsigned int)), indices.data(), usage);
    }

    /** Draws the indices as a strip, or as separate triangles with GL_TRIANGLES. */
    void draw (Attributes& attributes, GLenum mode = juce::gl::GL_TRIANGLE_STRIP)
    {
        using namespace juce::gl;
        glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
        glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        attributes.enable();
        glDrawElements (mode, indexCount, GL_UNSIGNED_INT, nullptr);
        attributes.disable();
        glBindBuffer (GL_ARRAY_BUFFER, 0);
        glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);
        glDeleteBuffers (1, &vertexBuffer);
        glDeleteBuffers (1, &indexBuffer);
    }

private:
    GLsizei indexCount = 0;
    GLuint vertexBuffer = 0, indexBuffer = 0;
};

/** One line of the first count vertices. */
template <typename Vertex>
class LineShape
{
public:
    LineShape (const std::vector<Vertex>& vertices, int count, GLenum usage)
        : vertexCount (juce::jlimit (0, (int) vertices.size(), count))
    {
        using namespace juce::gl;
        glGenBuffers (1, &vertexBuffer);
        glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) ((size_t) vertexCount * sizeof (Vertex)), vertices.data(), usage);
    }

    void draw (Attributes& attributes, int width)
    {
        using namespace juce::gl;
        glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
        attributes.enable();
        glLineWidth ((GLfloat) width);
        glDrawArrays (GL_LINE_STRIP, 0, vertexCount);
        attributes.disable();
        glBindBuffer (GL_ARRAY_BUFFER, 0);
        glDeleteBuffers (1, &vertexBuffer);
    }

private:
    int vertexCount = 0;
    GLuint vertexBuffer = 0;
};
} // namespace floatpair
