// What a GLES device last set of a buffer binding or a vertex attribute's
// pointer, so that a draw can skip what GL already holds.
#pragma once

#include "Runtime/GfxDevice/opengles/GLESDispatch.h"

namespace gles
{
// A binding point's buffer; `known` is false when GL may hold another.
struct KnownBinding
{
    GLuint buffer = 0;
    bool known = false;
};

// An attribute's pointer, with the array buffer it was set against.
struct AttributePointer
{
    GLuint buffer;
    GLint dimension;
    GLenum type;
    GLboolean normalized;
    GLsizei stride;
    const void* address;

    bool operator==(const AttributePointer& other) const
    {
        return buffer == other.buffer && dimension == other.dimension && type == other.type &&
               normalized == other.normalized && stride == other.stride && address == other.address;
    }
};
}  // namespace gles
