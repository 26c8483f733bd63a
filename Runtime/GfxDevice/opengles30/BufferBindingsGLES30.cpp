// The OpenGL ES 3 device's record of GL's buffer bindings (see
// BufferBindingsGLES30.h).
#include "Runtime/GfxDevice/opengles30/BufferBindingsGLES30.h"

#include <cstdint>

#include "Runtime/GfxDevice/opengles/KnownBindingsGLES.h"

namespace
{
using gles::AttributePointer;
using gles::KnownBinding;
KnownBinding s_ArrayBindingGLES30, s_ElementBindingGLES30, s_UniformBindingGLES30;
constexpr GLuint kKnownUniformBlockBindings = 32;
KnownBinding s_UniformBlockBindingsGLES30[kKnownUniformBlockBindings];

AttributePointer s_PointersGLES30[32];
uint32_t s_KnownPointersGLES30 = 0;

KnownBinding* BindingOfGLES30(GLenum target)
{
    switch (target)
    {
    case GL_ARRAY_BUFFER: return &s_ArrayBindingGLES30;
    case GL_ELEMENT_ARRAY_BUFFER: return &s_ElementBindingGLES30;
    case GL_UNIFORM_BUFFER: return &s_UniformBindingGLES30;
    default: return nullptr;
    }
}

void ForgetBindingsNow()
{
    s_ArrayBindingGLES30.known = false;
    s_ElementBindingGLES30.known = false;
    s_UniformBindingGLES30.known = false;
    for (KnownBinding& binding : s_UniformBlockBindingsGLES30)
        binding.known = false;
    s_KnownPointersGLES30 = 0;
}
}

void BindBufferGLES30(GLenum target, GLuint buffer)
{
    gGL.glBindBuffer(target, buffer);
    if (KnownBinding* binding = BindingOfGLES30(target))
    {
        binding->buffer = buffer;
        binding->known = true;
    }
}

void BindBufferIfChangedGLES30(GLenum target, GLuint buffer)
{
    const KnownBinding* binding = BindingOfGLES30(target);
    if (binding != nullptr && binding->known && binding->buffer == buffer)
        return;
    BindBufferGLES30(target, buffer);
}

// A block binding also binds the target's generic binding point.
void BindBufferBaseGLES30(GLenum target, GLuint index, GLuint buffer)
{
    gGL.glBindBufferBase(target, index, buffer);
    if (KnownBinding* binding = BindingOfGLES30(target))
    {
        binding->buffer = buffer;
        binding->known = true;
    }
    if (target == GL_UNIFORM_BUFFER && index < kKnownUniformBlockBindings)
    {
        s_UniformBlockBindingsGLES30[index].buffer = buffer;
        s_UniformBlockBindingsGLES30[index].known = true;
    }
}

void BindBufferBaseIfChangedGLES30(GLenum target, GLuint index, GLuint buffer)
{
    if (target == GL_UNIFORM_BUFFER && index < kKnownUniformBlockBindings &&
        s_UniformBlockBindingsGLES30[index].known && s_UniformBlockBindingsGLES30[index].buffer == buffer)
        return;
    BindBufferBaseGLES30(target, index, buffer);
}

void DeleteBuffersGLES30(GLsizei count, const GLuint* buffers)
{
    gGL.glDeleteBuffers(count, buffers);
    // A deleted buffer leaves its bindings, and its name may come back for
    // another buffer: nothing set against it is known any more.
    ForgetBindingsNow();
}

void SetAttributePointerIfChangedGLES30(int attribute, GLuint buffer, GLint dimension, GLenum type, bool normalized,
                                        GLsizei stride, const void* address)
{
    const AttributePointer pointer = {buffer, dimension, type, normalized ? GLboolean(GL_TRUE) : GLboolean(GL_FALSE),
                                      stride, address};
    const bool cached = attribute >= 0 && attribute < 32;
    const uint32_t bit = cached ? 1u << attribute : 0u;
    if (cached && (s_KnownPointersGLES30 & bit) && s_PointersGLES30[attribute] == pointer)
        return;
    gGL.glVertexAttribPointer(GLuint(attribute), dimension, type, pointer.normalized, stride, address);
    if (cached)
    {
        s_PointersGLES30[attribute] = pointer;
        s_KnownPointersGLES30 |= bit;
    }
}

void ForgetBufferBindingsGLES30()
{
    ForgetBindingsNow();
}
