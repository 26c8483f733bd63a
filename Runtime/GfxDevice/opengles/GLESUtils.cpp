// Memory accounting keys and translation tables.
#include "Runtime/GfxDevice/opengles/GLESUtils.h"

#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
void* BufferKey(unsigned buffer)
{
    // Buffers and textures have separate GL name spaces, so equal numbers must not share a key.
    // The top two bits mark a buffer: with 64-bit pointers buffer 5 becomes 0xC000000000000005,
    // while texture 5 stays 5. The result is a key, not an address to read from.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(buffer) | (uintptr_t(3) << (sizeof(uintptr_t) * 8 - 2)));
}

void* TextureKey(TextureID texture)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(texture));
}
} // namespace

void RegisterBufferMemory(unsigned buffer, size_t size, const void* owner)
{
    // Drops the earlier entry for this key first, so giving a buffer new storage replaces its
    // size: 1000 bytes, then 4000, count as 4000, not 5000.
    register_external_gfx_deallocation(BufferKey(buffer), __FILE__, __LINE__);
    register_external_gfx_allocation(BufferKey(buffer), size, reinterpret_cast<size_t>(owner), __FILE__, __LINE__);
}

void UnregisterBufferMemory(unsigned buffer)
{
    register_external_gfx_deallocation(BufferKey(buffer), __FILE__, __LINE__);
}

void RegisterTextureMemory(TextureID texture, size_t size)
{
    register_external_gfx_deallocation(TextureKey(texture), __FILE__, __LINE__);
    // The texture id also serves as the owner argument, where a buffer passes its owner's address.
    register_external_gfx_allocation(TextureKey(texture), size, texture, __FILE__, __LINE__);
}

void UnregisterTextureMemory(TextureID texture)
{
    register_external_gfx_deallocation(TextureKey(texture), __FILE__, __LINE__);
}

// Indexed by the compare function, so the order has to follow that enum. The two tables differ in
// entry 0: GL_ALWAYS here, GL_NEVER in the ES 3 one.
const GLenum kCompareFunctionGLES20[kFuncCount] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum kCompareFunctionGLES30[kFuncCount] = {GL_NEVER, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum kStencilOpGLES[kStencilOpCount] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR,
                                                GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
const GLenum kBlendModeGLES[kBlendCount] = {GL_ZERO,
                                            GL_ONE,
                                            GL_DST_COLOR,
                                            GL_SRC_COLOR,
                                            GL_ONE_MINUS_DST_COLOR,
                                            GL_SRC_ALPHA,
                                            GL_ONE_MINUS_SRC_COLOR,
                                            GL_DST_ALPHA,
                                            GL_ONE_MINUS_DST_ALPHA,
                                            GL_SRC_ALPHA_SATURATE,
                                            GL_ONE_MINUS_SRC_ALPHA};
const GLenum kBlendOpGLES[kBlendOpCount] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
// Index 0 samples nearest within one mip level, 1 linear within one level, 2 linear across two
// levels.
const GLenum kMipFilterGLES[3] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
const GLenum kWrapModeGLES[2] = {GL_REPEAT, GL_CLAMP_TO_EDGE};
// Entries 0 and 2 both give GL_TRIANGLES, so the table cannot be read backwards.
const GLenum kTopologyGLES[kPrimitiveTypeCount] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLES,
                                                   GL_LINES,     GL_LINE_STRIP,     GL_POINTS};

GLenum GetTextureTargetGLES20(TextureDimension dimension)
{
    switch (dimension)
    {
    case kTexDim2D: return GL_TEXTURE_2D;
    case kTexDimCUBE: return GL_TEXTURE_CUBE_MAP;
    // 0 is not a GL texture target; callers have to check for it before binding.
    default: return 0;
    }
}

GLenum GetTextureTargetGLES30(TextureDimension dimension)
{
    return dimension == kTexDim3D ? GL_TEXTURE_3D : GetTextureTargetGLES20(dimension);
}

void GetFramebufferChannelBits(int bits[4])
{
    const GLenum names[4] = {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS};
    for (int i = 0; i < 4; ++i)
    {
        // Stays 0 if the query raises a GL error, since glGetIntegerv then leaves value alone.
        GLint value = 0;
        gGL.glGetIntegerv(names[i], &value);
        bits[i] = value;
    }
}
