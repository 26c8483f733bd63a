// The fog patches of translated Metal programs (see ShaderPatchingMetal.h).
#include "Runtime/GfxDevice/metal/ShaderPatchingMetal.h"

#include <cstdio>

namespace
{
// The fog buffer's binding indices; the draw set-up binds the fog record
// there (vertex: the parameters, fragment: the colour at +16).
const int kFogVertexBufferIndex = 6;
const int kFogFragmentBufferIndex = 1;

// Only the first match counts. The anchor itself stays in the text behind the insert, so a later
// step can search for it again.
bool InsertBeforeMetal(std::string& text, const char* anchor, const std::string& insert)
{
    const size_t at = text.find(anchor);
    if (at == std::string::npos)
        return false;
    text.insert(at, insert);
    return true;
}

// Adds the fog varying as the last member of the named struct.
bool InsertFogVaryingMetal(std::string& text, const char* structHead)
{
    const size_t head = text.find(structHead);
    if (head == std::string::npos)
        return false;
    // The search starts at the struct's head, so the first "};" after it closes this struct and
    // not one declared earlier.
    const size_t end = text.find("};", head);
    if (end == std::string::npos)
        return false;
    text.insert(end, "  half fogVar;\n");
    return true;
}

// The trailing comma lets the argument stand in front of an existing one in the parameter list.
// With a one-digit index it is 49 characters long, and the longest int still fits in the 64 bytes.
std::string FogBufferArgumentMetal(int index)
{
    char argument[64];
    std::snprintf(argument, sizeof(argument), "constant metalFogStruct& _mtl_fog [[buffer(%d)]], ", index);
    return argument;
}
}  // namespace

bool PatchVertexShaderFogMetal(std::string& text, int fogMode)
{
    // The struct has to stand before the entry function, whose parameter list names it.
    if (!InsertBeforeMetal(text, "vertex xlatMtlShaderOutput", "struct metalFogStruct { float4 fogParams; };\n"))
        return false;
    if (!InsertBeforeMetal(text, "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]",
                           FogBufferArgumentMetal(kFogVertexBufferIndex)))
        return false;
    if (!InsertFogVaryingMetal(text, "struct xlatMtlShaderOutput {"))
        return false;
    // The formulas below read this output, so a program without it is refused.
    if (text.find("float4 gl_Position [[position]]") == std::string::npos)
        return false;
    const char* fog = nullptr;
    // fogVar is the share of the unfogged colour: 1 is no fog, 0 full fog. Mode 1 is linear: z
    // -0.01, w 1 and a position z of 50 give 0.5. Mode 2 is exponential, and mode 3 squares the
    // exponent first: x 0.1 and z 10 give exp2(-1), again 0.5.
    switch (fogMode)
    {
    case 1:
        fog = "  _mtl_o.fogVar = saturate (_mtl_fog.fogParams.z * _mtl_o.gl_Position.z + _mtl_fog.fogParams.w);\n";
        break;
    case 2:
        fog = "  float _patchFog = _mtl_fog.fogParams.y * _mtl_o.gl_Position.z;\n"
              "  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n";
        break;
    case 3:
        fog = "  float _patchFog = _mtl_fog.fogParams.x * _mtl_o.gl_Position.z;\n"
              "  _patchFog = _patchFog * _patchFog;\n"
              "  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n";
        break;
    default:
        break;
    }
    if (text.find("return _mtl_o;") == std::string::npos)
        return false;
    return fog == nullptr || InsertBeforeMetal(text, "return _mtl_o;", fog);
}

bool PatchPixelShaderFogMetal(std::string& text)
{
    if (!InsertBeforeMetal(text, "fragment xlatMtlShaderOutput", "struct metalFogStruct { half4 fogColor; };\n"))
        return false;
    if (!InsertBeforeMetal(text, "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]",
                           FogBufferArgumentMetal(kFogFragmentBufferIndex)))
        return false;
    if (!InsertFogVaryingMetal(text, "struct xlatMtlShaderInput {"))
        return false;
    if (text.find("half4 _glesFragData_0 [[color(0)]]") == std::string::npos)
        return false;
    // Only rgb is mixed, so alpha stays as the program wrote it. A fogVar of 0.25 gives a quarter
    // of the shaded colour and three quarters fog.
    return InsertBeforeMetal(
        text, "return _mtl_o;",
        "  _mtl_o._glesFragData_0.rgb = mix (_mtl_fog.fogColor.rgb, _mtl_o._glesFragData_0.rgb, _mtl_i.fogVar);\n");
}
