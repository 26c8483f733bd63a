// Shared tables of the OpenGL ES program code: the fixed vertex attribute
// locations (one vertex layout serves every program), the property names
// that translated desktop-style uniforms stand for, the uniform-block names
// of the fixed-function programs, and the on-disk cache of linked program
// binaries.
#pragma once

#include <string>

#include "External/facetry/Library/FastPropertyName.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"

enum
{
    kGLESAttributeCount = 12
};

// Per row: GLSL attribute name, GL location (-1 none), vertex component
// and channel name.
extern const char* const g_GLSLESAttributes[kGLESAttributeCount];
extern const int g_GLESVertexComponents[kGLESAttributeCount];
extern const VertexComponent s_VexelVertexComponents[kGLESAttributeCount];
extern const char* const s_VexelAttributes[kGLESAttributeCount];

// The built-in name a translated uniform stands for, or null.
const char* GetGLSLPropertyNameRemapGLES(const char* name);

// "_ffTransform" and "_ffUVTransform".
Facetry::FastPropertyName GetTransformBlockName();
Facetry::FastPropertyName GetUVTransformBlockName();

// The folder of cached program binaries ("" while unused).
extern std::string g_ShaderCachePathGLES;
// Whether program binaries are cached: the driver must offer the entry
// points and at least one binary format; sets up the cache folder.
bool InitBinaryShadersSupportGLES();
