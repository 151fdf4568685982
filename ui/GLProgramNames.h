#pragma once

#include <juce_opengl/juce_opengl.h>

#include <memory>

/** Programs from sources in the old GLSL form, and handles of a linked
    program's inputs by name: null where the program has none of that name
    (a compiler drops what a program never reads).
    Threading: the render thread, its context current. */
namespace glprogram
{
/** The program of the two sources, translated when the context needs the
    newer form (no name in them may contain the words the translation
    replaces); null when a step fails. */
inline std::unique_ptr<juce::OpenGLShaderProgram> build (juce::OpenGLContext& context, const char* vertexSource,
                                                         const char* fragmentSource)
{
    auto p = std::make_unique<juce::OpenGLShaderProgram> (context);
    if (! p->addVertexShader (juce::OpenGLHelpers::translateVertexShaderToV3 (vertexSource))
        || ! p->addFragmentShader (juce::OpenGLHelpers::translateFragmentShaderToV3 (fragmentSource)) || ! p->link())
        return nullptr;
    return p;
}

inline std::unique_ptr<juce::OpenGLShaderProgram::Uniform> uniform (juce::OpenGLShaderProgram& program, const char* name)
{
    auto u = std::make_unique<juce::OpenGLShaderProgram::Uniform> (program, name);
    return u->uniformID < 0 ? nullptr : std::move (u);
}

inline std::unique_ptr<juce::OpenGLShaderProgram::Attribute> attribute (juce::OpenGLShaderProgram& program, const char* name)
{
    if (juce::gl::glGetAttribLocation (program.getProgramID(), name) < 0)
        return nullptr;
    return std::make_unique<juce::OpenGLShaderProgram::Attribute> (program, name);
}
} // namespace glprogram
