#pragma once

#include <juce_opengl/juce_opengl.h>

#include <memory>

/** Handles of a linked program's inputs by name: null where the program has
    none of that name (a compiler drops what a program never reads).
    Threading: the render thread, its context current. */
namespace glprogram
{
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
