// OpenGL ES 3 format tables.
#include "Runtime/GfxDevice/opengles30/UtilsGLES30.h"

#include "Runtime/GfxDevice/opengles/GLESUtils.h"

// Maps the engine's render-texture and depth formats to sized OpenGL ES 3 formats, gives the
// format and type pair that goes with a sized format, and names the colour format of the bound
// framebuffer. The lookups are independent, and 0 is their answer for "no match". The table
// lookups keep no state, while the framebuffer one depends on what is bound when it is called.
GLenum GetColorFormatGLES30(RenderTextureFormat format)
{
    // Indexed directly by the enum value, so the order must follow RenderTextureFormat. A 0 entry,
    // as at indices 1 and 3, marks a format without a colour format here.
    static const GLenum kFormats[kRTFormatCount] = {
        GL_RGBA8,   0,       GL_RGBA16F, 0,        GL_RGB565,  GL_RGBA4, GL_RGB5_A1, GL_RGBA8,  GL_RGB10_A2, GL_R11F_G11F_B10F,
        GL_RGBA8,   GL_RGBA32F, GL_RG32F, GL_RG16F, GL_R32F,   GL_R16F,  GL_R8,      GL_RGBA32I, GL_RG32I,  GL_R32I,
    };
    // A negative value must be caught before it is used as an index. Values at or past
    // kRTFormatCount take the GL_RGBA8 fallback instead of 0.
    if (format < 0)
        return 0;
    return format < kRTFormatCount ? kFormats[format] : GL_RGBA8;
}

GLenum GetDepthOnlyFormatGLES30(DepthBufferFormat format)
{
    switch (format)
    {
    case kDepthFormat16: return GL_DEPTH_COMPONENT16;
    case kDepthFormat24: return GL_DEPTH_COMPONENT24;
    // kDepthFormatNone also ends here, since without depth there is nothing to allocate.
    default: return 0;
    }
}

GLenum GetDepthStencilFormatGLES30(DepthBufferFormat format)
{
    switch (format)
    {
    // No depth but stencil wanted: a stencil-only format.
    case kDepthFormatNone: return GL_STENCIL_INDEX8;
    // OpenGL ES 3.0 has no packed format with 16-bit depth and stencil, so a 16-bit request is
    // widened to 24 bits.
    case kDepthFormat16:
    case kDepthFormat24: return GL_DEPTH24_STENCIL8;
    default: return 0;
    }
}

// Searches the table linearly and writes both outputs on every path. GL_RGBA16F, for example,
// gives GL_RGBA with GL_HALF_FLOAT.
void GetTransferFormatGLES30(GLenum internalFormat, GLenum* format, GLenum* type)
{
    struct Entry
    {
        GLenum internal, format, type;
    };
    // glTexImage2D rejects a format and type that do not fit the internal format, even when no
    // pixels are passed. Integer formats therefore need the _INTEGER transfer formats, and packed
    // ones their packed types.
    static const Entry kEntries[] = {
        {GL_R8, GL_RED, GL_UNSIGNED_BYTE},
        {GL_R8_SNORM, GL_RED, GL_BYTE},
        {GL_R16F, GL_RED, GL_HALF_FLOAT},
        {GL_R32F, GL_RED, GL_FLOAT},
        {GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE},
        {GL_R8I, GL_RED_INTEGER, GL_BYTE},
        {GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT},
        {GL_R16I, GL_RED_INTEGER, GL_SHORT},
        {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT},
        {GL_R32I, GL_RED_INTEGER, GL_INT},
        {GL_RG8, GL_RG, GL_UNSIGNED_BYTE},
        {GL_RG8_SNORM, GL_RG, GL_BYTE},
        {GL_RG16F, GL_RG, GL_HALF_FLOAT},
        {GL_RG32F, GL_RG, GL_FLOAT},
        {GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE},
        {GL_RG8I, GL_RG_INTEGER, GL_BYTE},
        {GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT},
        {GL_RG16I, GL_RG_INTEGER, GL_SHORT},
        {GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT},
        {GL_RG32I, GL_RG_INTEGER, GL_INT},
        {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
        {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE},
        {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
        {GL_RGB8_SNORM, GL_RGB, GL_BYTE},
        {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV},
        {GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV},
        {GL_RGB16F, GL_RGB, GL_HALF_FLOAT},
        {GL_RGB32F, GL_RGB, GL_FLOAT},
        {GL_RGB8UI, GL_RGB_INTEGER, GL_UNSIGNED_BYTE},
        {GL_RGB8I, GL_RGB_INTEGER, GL_BYTE},
        {GL_RGB16UI, GL_RGB_INTEGER, GL_UNSIGNED_SHORT},
        {GL_RGB16I, GL_RGB_INTEGER, GL_SHORT},
        {GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT},
        {GL_RGB32I, GL_RGB_INTEGER, GL_INT},
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_RGBA8_SNORM, GL_RGBA, GL_BYTE},
        {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
        {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
        {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},
        {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
        {GL_RGBA32F, GL_RGBA, GL_FLOAT},
        {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE},
        {GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE},
        {GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV},
        {GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT},
        {GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT},
        {GL_RGBA32I, GL_RGBA_INTEGER, GL_INT},
        {GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT},
        {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT},
        {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
        {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT},
        {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
        {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV},
    };
    static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == 54, "the 54 sized formats of OpenGL ES 3.0");
    for (const Entry& entry : kEntries)
    {
        if (entry.internal == internalFormat)
        {
            *format = entry.format;
            *type = entry.type;
            return;
        }
    }
    *format = 0;
    *type = 0;
}

// Compares all four channel sizes exactly, so 8, 8, 8, 0 gives GL_RGB8 and 8, 8, 8, 8 gives
// GL_RGBA8, while 10, 10, 10, 2 matches nothing and gives 0.
GLenum GetDefaultFramebufferColorFormatGLES30()
{
    int bits[4];
    GetFramebufferChannelBits(bits);
    const int r = bits[0], g = bits[1], b = bits[2], a = bits[3];
    if (r == 4 && g == 4 && b == 4 && a == 4)
        return GL_RGBA4;
    if (r == 5 && g == 5 && b == 5 && a == 1)
        return GL_RGB5_A1;
    if (r == 5 && g == 6 && b == 5 && a == 0)
        return GL_RGB565;
    if (r == 8 && g == 8 && b == 8 && a == 0)
        return GL_RGB8;
    if (r == 8 && g == 8 && b == 8 && a == 8)
        return GL_RGBA8;
    return 0;
}
