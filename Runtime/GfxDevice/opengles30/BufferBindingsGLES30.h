// What the OpenGL ES 3 device last set of GL's buffer bindings and vertex
// attribute pointers, where it knows it, so that a draw skips what GL
// already holds: the buffer of the array, element and uniform targets, the
// buffer at each uniform block binding, and each attribute's pointer (with
// the array buffer it was set against). Every binding of those targets in
// the device goes through BindBufferGLES30 / BindBufferBaseGLES30 and every
// deletion of a buffer through DeleteBuffersGLES30 (a deleted buffer leaves
// its bindings, and its name may come back for another buffer, so it
// forgets everything); the ...IfChanged forms skip what is known to hold.
// A small object of its own: the shared uniform-buffer code calls it
// without taking the rest of the device along.
#pragma once

#include "Runtime/GfxDevice/opengles/GLESDispatch.h"

void BindBufferGLES30(GLenum target, GLuint buffer);
void BindBufferIfChangedGLES30(GLenum target, GLuint buffer);
// A block binding also binds the target's generic binding point.
void BindBufferBaseGLES30(GLenum target, GLuint index, GLuint buffer);
void BindBufferBaseIfChangedGLES30(GLenum target, GLuint index, GLuint buffer);
void DeleteBuffersGLES30(GLsizei count, const GLuint* buffers);
// Points the attribute unless GL is known to hold that pointer already.
void SetAttributePointerIfChangedGLES30(int attribute, GLuint buffer, GLint dimension, GLenum type, bool normalized,
                                        GLsizei stride, const void* address);
// Forgets every binding and pointer (GL may have changed behind the device).
void ForgetBufferBindingsGLES30();
