// OpenGL ES 3 format tables: sized formats of render-texture and depth
// formats, the transfer format and type of every sized internal format,
// and the colour format of the bound framebuffer.
#pragma once

#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Graphics/TextureFormat.h"

GLenum GetColorFormatGLES30(RenderTextureFormat format);
GLenum GetDepthOnlyFormatGLES30(DepthBufferFormat format);
GLenum GetDepthStencilFormatGLES30(DepthBufferFormat format);
// (format, type) to allocate a texture of a sized internal format; (0, 0)
// for any other value.
void GetTransferFormatGLES30(GLenum internalFormat, GLenum* format, GLenum* type);
// By the bound framebuffer's channel bits; 0 for a layout outside the table.
GLenum GetDefaultFramebufferColorFormatGLES30();
