// Small helpers shared by the OpenGL ES code: the graphics-memory
// accounting of GL buffers and textures, and the translation tables of the
// engine's state enumerations.
#pragma once

#include <cstddef>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"

// Buffers are keyed by their GL name with the top two bits of the key set,
// textures by their TextureID. Registering again replaces the record.
void RegisterBufferMemory(unsigned buffer, size_t size, const void* owner);
void UnregisterBufferMemory(unsigned buffer);
void RegisterTextureMemory(TextureID texture, size_t size);
void UnregisterTextureMemory(TextureID texture);

extern const GLenum kCompareFunctionGLES20[kFuncCount];  // 0 (disabled) is GL_ALWAYS
extern const GLenum kCompareFunctionGLES30[kFuncCount];  // 0 (disabled) is GL_NEVER
extern const GLenum kStencilOpGLES[kStencilOpCount];
extern const GLenum kBlendModeGLES[kBlendCount];
extern const GLenum kBlendOpGLES[kBlendOpCount];
extern const GLenum kMipFilterGLES[3];  // mip-mapped minification by filter mode
extern const GLenum kWrapModeGLES[2];
extern const GLenum kTopologyGLES[kPrimitiveTypeCount];

// The red, green, blue and alpha bits of the bound framebuffer.
void GetFramebufferChannelBits(int bits[4]);

// The GL target of a texture dimension: 2D, cube, and (on OpenGL ES 3) 3D;
// 0 for the others.
GLenum GetTextureTargetGLES20(TextureDimension dimension);
GLenum GetTextureTargetGLES30(TextureDimension dimension);
