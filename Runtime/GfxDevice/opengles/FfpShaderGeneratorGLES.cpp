// Generating the fixed-function GLSL from a key.
#include "Runtime/GfxDevice/opengles/FfpShaderGeneratorGLES.h"

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/FfpStateGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Used wherever a stage, light or version number is pasted into GLSL text, so the output is plain
// decimal digits.
std::string Str(int value)
{
    return std::to_string(value);
}

// The built-in matrix names a generated program declares.
std::string MatrixName(int n)
{
    // Texture matrices start at 6, so callers pass 6 + stage: 6 gives glstate_matrix_texture0 and
    // 8 gives glstate_matrix_texture2. The generator passes no value from 2 to 4, which would put
    // a minus sign into the identifier.
    switch (n)
    {
    case 0: return "glstate_matrix_mvp";
    case 1: return "glstate_matrix_modelview0";
    case 5: return "glstate_matrix_invtrans_modelview0";
    default: return "glstate_matrix_texture" + Str(n - 6);
    }
}

const char* ChannelSuffix(combiner::Channels channels)
{
    // The suffix is the write mask on the left side of a combiner statement. With .rgb or .a the
    // remaining channels of color keep their value; with no suffix all four are replaced.
    switch (channels)
    {
    case combiner::kChannelsRGB: return ".rgb";
    case combiner::kChannelsAlpha: return ".a";
    default: return "";
    }
}

const char* TypeName(combiner::Channels channels)
{
    // The constructor must be as wide as the swizzled operands it is combined with, or the GLSL
    // expression does not type-check.
    switch (channels)
    {
    case combiner::kChannelsRGB: return "vec3";
    case combiner::kChannelsAlpha: return "float";
    default: return "vec4";
    }
}

std::string Operand(int stage, combiner::Channels channels, int operand, int source)
{
    // Returns the operand as a separate string, because the combiner expressions place operands in
    // a different order, and sometimes more than once.
    std::string text;
    AddTexOperandSrc(text, stage, channels, operand, source);
    return text;
}
} // namespace

void AddTexOperandSrc(std::string& out, int stage, combiner::Channels channels, int operand, int source)
{
    // Operand codes are 0 colour, 1 alpha, 2 one minus colour and 3 one minus alpha. The
    // parentheses make the later swizzle apply to the whole difference: operand 3 of source 1 for
    // RGB becomes "(vec4(1.0) - texture).aaa".
    out += "(";
    if (operand == 2 || operand == 3)
        out += "vec4(1.0) - ";
    switch (source)
    {
    // prev, texture and v_color must be in scope where the text is inserted; BuildFShaderSource
    // declares the first two at the top of each stage's block.
    case 0: out += "prev"; break;
    case 1: out += "texture"; break;
    case 2: out += "_glesTextureEnvColor" + Str(stage); break;
    case 3: out += "v_color"; break;
    default:
        // AddTextureCombinerBody masks its sources to two bits and so never gets here. The
        // constant keeps the text compilable for a direct call with another value.
        printf_console("Error: Unsupported combiner source %d\n", source);
        out += "vec4(1.0)";
        break;
    }
    out += ")";
    if (operand >= 0 && operand <= 3)
    {
        // The swizzle repeats alpha to the width of the channels. For the alpha channel alone,
        // colour and alpha operands read the same component, so both end in .a.
        const bool alpha = operand == 1 || operand == 3;
        switch (channels)
        {
        case combiner::kChannelsRGBA: out += alpha ? ".aaaa" : ".rgba"; break;
        case combiner::kChannelsRGB: out += alpha ? ".aaa" : ".rgb"; break;
        case combiner::kChannelsAlpha: out += ".a"; break;
        }
    }
}

void AddTextureCombinerBody(std::string& out, int stage, uint32_t word, combiner::Channels channels)
{
    // From the top, the word holds the scale in bits 24 to 31, argument A in 16 to 23, the
    // operation in 8 to 15 and argument B in 0 to 7; an argument is six operand bits above two
    // source bits. For example 0x01010103 has scale 1, A = texture, operation 1 and B = v_color,
    // giving "color = (texture).rgba * (v_color).rgba;".
    const int operandA = static_cast<int>((word >> 18) & 0x3F), sourceA = static_cast<int>((word >> 16) & 3);
    const int operandB = static_cast<int>((word >> 2) & 0x3F), sourceB = static_cast<int>(word & 3);
    const int scale = static_cast<int>(word >> 24);
    int operation;
    int operandC = 0, sourceC = 0;
    // Bit 15 marks the three-argument form, where bits 8 to 14 hold argument C and a two-bit
    // function in place of a plain operation number. Two-argument operations therefore have to
    // stay below 128.
    if (word & 0x8000)
    {
        sourceC = static_cast<int>((word >> 8) & 3);
        // C is read through its alpha: field value 0 becomes operand 1 (alpha) and 1 becomes
        // operand 3 (one minus alpha).
        operandC = 2 * static_cast<int>((word >> 11) & 3) + 1;
        switch ((word >> 13) & 3)
        {
        case 0: operation = 5; break;
        case 1: operation = 8; break;
        case 3: operation = 9; break;
        default:
            ErrorString("Combiner function not supported by OpenGLES, defaulting to LERP!");
            operation = 5;
            break;
        }
    }
    else
    {
        operation = static_cast<int>((word >> 8) & 0xFF);
        if (operation == 6 || operation == 7)
        {
            // The dot products write all four channels from the colour statement, which is widened
            // to RGBA here. The alpha statement with the same operation is dropped so that it does
            // not overwrite that result.
            if (channels == combiner::kChannelsAlpha)
                return;
            channels = combiner::kChannelsRGBA;
        }
    }
    // These are built after channels may have been widened, so their swizzles match the width of
    // the final assignment.
    const std::string a = Operand(stage, channels, operandA, sourceA);
    const std::string b = Operand(stage, channels, operandB, sourceB);
    std::string expression;
    switch (operation)
    {
    case 0: expression = a; break;
    case 1: expression = a + " * " + b; break;
    case 2: expression = "(" + a + " + " + b + ")"; break;
    // The sums and differences are parenthesised because the scale is appended after the
    // expression and has to multiply all of it, not only the last term.
    case 3: expression = "(" + a + " + " + b + " - " + TypeName(channels) + "(0.5)" + ")"; break;
    case 4: expression = "(" + a + " - " + b + ")"; break;
    // mix takes B first, so C = 1 selects A and C = 0 selects B; C = 0.25 gives a quarter of A and
    // three quarters of B.
    case 5: expression = "mix(" + b + ", " + a + ", " + Operand(stage, channels, operandC, sourceC) + ")"; break;
    case 6:
        // Subtracting 0.5 from both arguments and multiplying by 4 equals expanding each from 0..1
        // to -1..1 before the dot product. With A = B = (0.5, 0.5, 1) the dot is 0.25 and the
        // result 1. This variant keeps the alpha of A, while operation 7 spreads the dot product
        // over alpha too.
        expression = std::string("vec4") + "(vec3(4.0 * dot(" + Operand(stage, combiner::kChannelsRGB, operandA, sourceA) +
                     " - vec3(0.5), " + Operand(stage, combiner::kChannelsRGB, operandB, sourceB) + " - vec3(0.5))), " +
                     Operand(stage, combiner::kChannelsAlpha, operandA, sourceA) + ")";
        break;
    case 7:
        expression = std::string("vec4") + "(4.0 * dot(" + Operand(stage, combiner::kChannelsRGB, operandA, sourceA) +
                     " - vec3(0.5), " + Operand(stage, combiner::kChannelsRGB, operandB, sourceB) + " - vec3(0.5)))";
        break;
    case 8:
        expression = "(" + a + " * " + Operand(stage, channels, operandC, sourceC) + " + " + b + ")";
        break;
    case 9:
        expression = "(" + a + " * " + Operand(stage, channels, operandC, sourceC) + " - " + b + ")";
        break;
    default:
    {
        char message[80];
        std::snprintf(message, sizeof(message), "Error: Unsupported combiner operation %d\n", operation);
        ErrorString(message);
        // A constant of the matching width keeps the shader valid, so an unknown operation shows
        // as full intensity after the error is logged.
        expression = std::string(TypeName(channels)) + "(1.0)";
        break;
    }
    }
    out += "        color";
    out += ChannelSuffix(channels);
    out += " = " + expression;
    // The factor is written as a float so that it can multiply a scalar, a vec3 or a vec4 alike. A
    // scale of 1 adds no text.
    if (scale != 1)
        out += " * float(" + Str(scale) + ".0)";
    out += ";\n";
}

namespace ffp
{
namespace gles
{
std::string BuildVProgSource(const FfpState& state, int glslVersion)
{
    // Qualifiers follow the requested GLSL version, but uniform blocks follow the device
    // capability. The text therefore depends on gGraphicsCaps as well as on the two arguments.
    const bool es3 = glslVersion >= 300;
    const std::string K = es3 ? "in " : "attribute ";
    const std::string V = es3 ? "out " : "varying ";
    const bool uniformBlocks = gGraphicsCaps.gles.isES3;
    const std::string U = uniformBlocks ? " " : "uniform ";
    const bool lighting = (state.ffpFlags & kFfpLighting) != 0;
    const int stages = state.stageCount;

    bool anySphereMap = false, anyEyeStage = false, anyMatrix = false;
    for (int i = 0; i < stages; ++i)
    {
        // These flags are gathered over all stages first, since the declarations they control come
        // before the per-stage code in main.
        anySphereMap = anySphereMap || state.texGen[i] == kTexGenSphereMap;
        anyEyeStage = anyEyeStage || state.texGen[i] == kTexGenSphereMap || state.texGen[i] == kTexGenCubeReflect;
        anyMatrix = anyMatrix || state.StageUsesMatrix(i);
    }
    // Directional lights need no vertex position, so the modelview matrix and eyePosition are left
    // out when no other light or reflection needs them. The same flag guards the declaration and
    // the later use; both have to change together.
    const bool needsEyePosition =
        (lighting && state.lightCount > 0 && !(state.ffpFlags & kFfpAllDirectional)) || anyEyeStage;
    const bool needsNormalMatrix = anySphereMap;
    // This text is pasted both into computeLighting and into main. It works in both because the
    // function's parameter and main's local variable share the name vertexColor.
    const std::string D = (state.ffpFlags & kFfpColorMaterialAmbientDiffuse) ? "vertexColor" : "_glesFrontMaterial.diffuse";

    std::string s;
    // The version directive has to come before everything else in a GLSL ES 3.00 shader, so
    // nothing may be appended ahead of it.
    if (es3)
        s += "#version " + Str(glslVersion) + " es\n";
    if (uniformBlocks)
        s += "uniform _ffTransform {\n";
    s += "    " + U + "highp mat4 " + MatrixName(0) + ";\n";
    if (needsEyePosition)
        s += "    " + U + "highp mat4 " + MatrixName(1) + ";\n";
    if (needsNormalMatrix)
        s += "    " + U + "highp mat4 " + MatrixName(5) + ";\n";
    if (uniformBlocks)
        s += "};\n";

    s += K + "highp vec4 _glesVertex;\n";
    s += K + "mediump vec3 _glesNormal;\n";
    if (state.ffpFlags & kFfpConstantColor)
        s += "uniform lowp vec4 _glesFFColor;\n";
    else
        s += K + "lowp vec4 _glesColor;\n";
    s += V + "lowp vec4 v_color;\n";

    // The fog outputs must be declared under the same condition and with the same types as the
    // inputs in BuildFShaderSource, or the two shaders do not link.
    if (state.fogMode > 0)
    {
        s += "uniform highp vec4 _glesFogParams;\n";
        s += "uniform lowp vec4 _glesFogColor;\n";
        s += V + "lowp vec4 _glesFogColorPreMul;\n";
        s += V + "lowp vec4 _glesFogVar;\n";
    }

    for (int i = 0; i < stages; ++i)
    {
        s += K + (state.StageUsesMatrix(i) ? "highp" : "mediump") + " vec4 _glesMultiTexCoord" + Str(i) + ";\n";
        // The test order, cube before object generation, is repeated in BuildFShaderSource. Both
        // have to pick the same name and type for a stage's coordinate.
        if (state.StageIsCube(i))
            s += V + "highp vec3 v_texCoord" + Str(i) + ";\n";
        else if (state.texGen[i] == kTexGenObject)
            s += V + "highp vec4 v_texGenObjCoord" + Str(i) + ";\n";
        else
            s += V + "mediump vec2 v_texCoord" + Str(i) + ";\n";
    }

    // The guard also avoids writing a uniform block without members, which GLSL does not accept.
    // Matrices keep their stage number, so stages 0 and 2 declare glstate_matrix_texture0 and
    // glstate_matrix_texture2 only.
    if (anyMatrix)
    {
        if (uniformBlocks)
            s += "uniform _ffUVTransform {\n";
        for (int i = 0; i < stages; ++i)
            if (state.StageUsesMatrix(i))
                s += U + "highp mat4 " + MatrixName(6 + i) + ";\n";
        if (uniformBlocks)
            s += "};\n";
    }

    if (lighting)
    {
        s += "struct LightModelParameters {\n";
        s += "    vec4 ambient;\n";
        s += "};\n";
        s += "struct MaterialParameters {\n";
        s += "    vec4 emission;\n";
        s += "    vec4 ambient;\n";
        s += "    vec4 diffuse;\n";
        s += "    vec4 specular;\n";
        s += "    float shininess;\n";
        s += "};\n";
        s += "uniform LightModelParameters _glesLightModel;\n";
        s += "uniform MaterialParameters _glesFrontMaterial;\n";
        if (state.lightCount > 0)
        {
            s += "struct LightSourceParameters {\n";
            s += "    vec4 diffuse;\n";
            s += "    vec4 position;\n";
            s += "    vec3 spotDirection;\n";
            s += "    vec4 atten;\n";
            s += "};\n";
            s += "uniform vec4 glstate_lightmodel_ambient;\n";
            // Four sets of light uniforms are declared whatever the light count; main reads no
            // more than these four.
            for (int i = 0; i < 4; ++i)
            {
                s += "uniform vec4 vexel_LightColor" + Str(i) + ";\n";
                s += "uniform vec4 vexel_LightPosition" + Str(i) + ";\n";
                s += "uniform vec4 vexel_SpotDirection" + Str(i) + ";\n";
                s += "uniform vec4 vexel_LightAtten" + Str(i) + ";\n";
            }
            s += "uniform mat3 _glesNormalMatrix;\n";

            s += "\nvec3 direction(vec4 from, vec4 to)\n";
            s += "{\n";
            // Cross-multiplying by w handles both kinds of light position. From (1,2,3,1) to
            // (4,2,3,1) gives (3,0,0), while a target with w = 0 yields its own xyz times from.w,
            // a pure direction.
            s += "    return (to.xyz * from.w - from.xyz * to.w);\n";
            s += "}\n";

            s += "\nvec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 vertexColor)\n";
            s += "{\n";
            s += "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n";
            s += "    vec3 color = NdotL * " + D + ".rgb * light.diffuse.rgb;\n";
            // The highlight uses a fixed view direction of (0,0,1) in eye space instead of the
            // true vertex direction. It is skipped where NdotL is 0, so surfaces turned away from
            // the light get none.
            if (state.ffpFlags & kFfpSeparateSpecular)
            {
                s += "    if (NdotL > 0.0)\n";
                s += "    {\n";
                s += "        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n";
                s += "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n";
                s += "        color += pow(HdotN, _glesFrontMaterial.shininess) * _glesFrontMaterial.specular.rgb * "
                     "light.diffuse.rgb;\n";
                s += "    }\n";
            }
            s += "    return color;\n";
            s += "}\n";

            s += "\nvec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n";
            s += "{\n";
            // The position of a directional light is used directly as the direction, without
            // normalizing, so its length scales the diffuse term.
            s += "    vec3 dirToLight = light.position.xyz;\n";
            s += "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n";
            s += "}\n";

            // Point and spot lights share this opening. The squared distance has to be taken
            // before the vector is normalized in the last line. With atten.z = 0.25 and a distance
            // of 2, distSqr is 4 and att is 0.5.
            const std::string pointHead = "{\n"
                                          "    vec3 dirToLight = direction(eyePosition, light.position);\n"
                                          "    float distSqr = dot(dirToLight, dirToLight);\n"
                                          "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                                          "    dirToLight *= inversesqrt(distSqr);\n";
            s += "\nvec3 computePointLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n";
            s += pointHead;
            s += "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n";
            s += "}\n";

            s += "\nvec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n";
            s += pointHead;
            s += "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n";
            // atten.x is the cosine where the cone's light begins and atten.y the slope from
            // there. With 0.5 and 4, a rho of 0.625 gives 0.5, and 0.75 or more gives full light.
            s += "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n";
            s += "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n";
            s += "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n";
            s += "}\n";
        }
    }

    s += "\nvoid main()\n";
    s += "{\n";
    // Written first because the fog code below reads gl_Position.z.
    s += "    gl_Position = " + MatrixName(0) + " * _glesVertex;\n";
    if (state.ffpFlags & kFfpPoints)
        s += "    gl_PointSize = 1.0;\n";
    if (state.ffpFlags & kFfpConstantColor)
        s += "    vec4 vertexColor = _glesFFColor;\n";
    else
        s += "    vec4 vertexColor = _glesColor;\n";
    if (needsEyePosition)
        s += "    highp vec4 eyePosition  = " + MatrixName(1) + " * _glesVertex;\n";

    for (int i = 0; i < stages; ++i)
    {
        // Generated code that declares the helper n sits in its own braces, so several stages can
        // repeat it in one main. Variables outside braces carry the stage number instead.
        const std::string n = Str(i);
        const std::string T = MatrixName(6 + i);
        const int texGen = state.texGen[i];
        if (state.StageIsCube(i) && state.StageUsesMatrix(i))
        {
            s += "    v_texCoord" + n + " = " + "vec3(" + T + " * _glesMultiTexCoord" + n + ");\n";
            // The transformed coordinate serves as the normal. It is copied to n first because the
            // next statement overwrites the output with the reflected eye vector.
            if (texGen == kTexGenCubeReflect)
            {
                s += "{\n";
                s += "    vec3 n = v_texCoord" + n + ".xyz;\n";
                s += "    v_texCoord" + n + " = reflect(eyePosition.xyz * eyePosition.w, n);\n";
                s += "}\n";
            }
        }
        else if (state.StageIsCube(i))
        {
            // A cube stage without matrix or generation: its direction is
            // the coordinate itself.
            s += "    v_texCoord" + n + " = _glesMultiTexCoord" + n + ".xyz;\n";
        }
        else if (texGen == kTexGenSphereMap)
        {
            s += "{\n";
            // The stage's texture coordinate supplies the normal here. For a view vector (0,0,-1)
            // and normal (0,0,1), refl is (0,0,2), m is 0.25 and the coordinate is the centre
            // (0.5, 0.5). The final vec4 has w = 0, so a translation in the texture matrix has no
            // effect.
            s += "    vec3 n = vec3(" + MatrixName(5) + " * _glesMultiTexCoord" + n + ");\n";
            s += "    vec3 refl = reflect(normalize(eyePosition.xyz), normalize(n)) + vec3(0,0,1);\n";
            s += "    float m = 1.0 / (2.0 * sqrt(dot(refl, refl)));\n";
            s += "    vec2 texCoord = refl.xy * m + vec2(0.5, 0.5);\n";
            s += "    v_texCoord" + n + " = vec2(" + T + " * vec4(texCoord, 0,0));\n";
            s += "}\n";
        }
        else if (texGen == kTexGenObject)
            s += "    v_texGenObjCoord" + n + " = " + "(" + T + " * _glesMultiTexCoord" + n + ").xyzw;\n";
        else if (state.StageUsesMatrix(i))
        {
            s += "    vec4 tmpTexCoord" + n + " = (" + T + " * _glesMultiTexCoord" + n + ").xyzw;\n";
            if (state.StageProjected(i))
                s += "    v_texCoord" + n + " = tmpTexCoord" + n + ".xy / tmpTexCoord" + n + ".w;\n";
            else
                s += "    v_texCoord" + n + " = tmpTexCoord" + n + ".xy;\n";
        }
        else
            s += "    v_texCoord" + n + " = _glesMultiTexCoord" + n + ".xy;\n";
    }

    switch (state.fogMode)
    {
    case kFogExp2:
        // The fog factor is the share of the surface colour that remains. If the scaled depth is
        // 2, this mode gives 2^-4 = 0.0625 and kFogExp gives 2^-2 = 0.25. Alpha is set to 1 in
        // each mode so that fog does not alter transparency.
        s += "    float _patchFog = _glesFogParams.x * gl_Position.z;\n";
        s += "    _patchFog = _patchFog * _patchFog;\n";
        s += "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n";
        break;
    case kFogExp:
        s += "    float _patchFog = _glesFogParams.y * gl_Position.z;\n";
        s += "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n";
        break;
    case kFogLinear:
        s += "    _glesFogVar = vec4(clamp (_glesFogParams.z * gl_Position.z + _glesFogParams.w, 0.0, 1.0)); "
             "_glesFogVar.a = 1.0;\n";
        break;
    default: break;
    }
    if (state.fogMode > 0)
        s += "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n";

    if (lighting)
    {
        // The sum starts with the light that needs no source: emission plus ambient times the
        // light model's ambient. With no lights this is already the final colour.
        s += std::string("    vec3 color        = ") +
             ((state.ffpFlags & kFfpColorMaterialEmission) ? "vertexColor" : "_glesFrontMaterial.emission") +
             ".rgb + " +
             ((state.ffpFlags & kFfpColorMaterialAmbientDiffuse) ? "vertexColor" : "_glesFrontMaterial.ambient") +
             ".rgb * _glesLightModel.ambient.rgb;\n";
        if (state.lightCount > 0)
        {
            s += "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n";
            // A key may count more lights than the four declared sets; the extra ones are ignored.
            const int lights = state.lightCount < 4 ? state.lightCount : 4;
            for (int i = 0; i < lights; ++i)
            {
                const std::string n = Str(i);
                s += "    LightSourceParameters light" + n + ";\n";
                s += "    light" + n + ".diffuse = vexel_LightColor" + n + ";\n";
                s += "    light" + n + ".position = vexel_LightPosition" + n + ";\n";
                s += "    light" + n + ".spotDirection = vexel_SpotDirection" + n + ".xyz;\n";
                s += "    light" + n + ".atten = vexel_LightAtten" + n + ";\n";
                // Type 0 is a spot light and 1 a directional one; other values are treated as
                // point lights. Only the directional call omits eyePosition, which is why that
                // variable may be absent when all lights are directional.
                switch (state.LightType(i))
                {
                case 0: s += "    color += computeSpotLight(light" + n + ", eyePosition, eyeNormal, vertexColor);\n"; break;
                case 1: s += "    color += computeDirLight(light" + n + ", eyeNormal, vertexColor);\n"; break;
                default:
                    s += "    color += computePointLight(light" + n + ", eyePosition, eyeNormal, vertexColor);\n";
                    break;
                }
            }
        }
        // Lighting changes only the colour; alpha comes straight from the diffuse source.
        s += "    float alpha = " + D + ".a;\n";
        s += "    v_color = vec4(color, alpha);\n";
    }
    else
        s += "    v_color = vertexColor;\n";
    s += "}\n";
    return s;
}

std::string BuildFShaderSource(const FfpState& state, int glslVersion)
{
    const bool es3 = glslVersion >= 300;
    const std::string V = es3 ? "in " : "varying ";
    const int stages = state.stageCount;
    // A test that passes for every fragment needs no code, so it is handled like no test.
    const bool alphaTest = state.alphaTest != 0 && state.alphaTest != kFuncAlways;

    std::string s;
    if (es3)
        s += "#version " + Str(glslVersion) + " es\n";
    // GLSL ES has no default float precision in fragment shaders, so a float variable added here
    // needs its own precision qualifier.
    s += V + "lowp vec4 v_color;\n";
    if (alphaTest)
        s += "uniform lowp float _glesAlphaTestReference;\n";
    if (state.fogMode > 0)
    {
        s += V + "lowp vec4 _glesFogColorPreMul;\n";
        s += V + "lowp vec4 _glesFogVar;\n";
    }
    for (int i = 0; i < stages; ++i)
    {
        const std::string n = Str(i);
        if (state.StageIsCube(i))
        {
            s += V + "highp vec3 v_texCoord" + n + ";\n";
            s += "uniform samplerCube u_sampler" + n + ";\n";
        }
        else
        {
            s += V + (state.texGen[i] == kTexGenObject ? "highp vec4 v_texGenObjCoord" : "mediump vec2 v_texCoord") + n +
                 ";\n";
            s += "uniform sampler2D u_sampler" + n + ";\n";
        }
        s += "uniform lowp vec4 _glesTextureEnvColor" + n + ";\n";
    }
    if (es3)
        s += "out lowp vec4 _glesFragColor;\n";
    s += "\nvoid main()\n";
    s += "{\n";
    s += "    lowp vec4 color = v_color;\n";
    for (int i = 0; i < stages; ++i)
        if (!state.StageIsCube(i) && state.texGen[i] == kTexGenObject)
            s += "\thighp vec2 v_texCoord" + Str(i) + " = v_texGenObjCoord" + Str(i) + ".xy / v_texGenObjCoord" +
                 Str(i) + ".w;\n";
    for (int i = 0; i < stages; ++i)
    {
        const std::string n = Str(i);
        const std::string sampler = es3 ? "texture" : (state.StageIsCube(i) ? "textureCube" : "texture2D");
        s += "    {\n        /* Combiner " + n + " */\n";
        // The local named texture hides the built-in function only after its initializer, and only
        // until the block closes, so the lookup in the next stage still compiles.
        s += "        lowp vec4 texture = " + sampler + "(u_sampler" + n + ", v_texCoord" + n + ");\n";
        // prev holds the value from before this stage. The alpha statement therefore does not see
        // what the colour statement has just written.
        s += "        lowp vec4 prev = " + std::string(i == 0 ? "v_color" : "color") + ";\n";
        if (state.colorCombiners[i] == state.alphaCombiners[i])
            AddTextureCombinerBody(s, i, state.colorCombiners[i], combiner::kChannelsRGBA);
        else
        {
            // Colour goes first: a dot product here writes alpha as well, and the alpha statement
            // then replaces it if it has its own operation.
            AddTextureCombinerBody(s, i, state.colorCombiners[i], combiner::kChannelsRGB);
            AddTextureCombinerBody(s, i, state.alphaCombiners[i], combiner::kChannelsAlpha);
        }
        s += "    }\n";
    }
    const std::string output = es3 ? "_glesFragColor" : "gl_FragColor";
    if (state.fogMode > 0)
        s += "    " + output + " = color * _glesFogVar + _glesFogColorPreMul;\n";
    else
        s += "    " + output + " = color;\n";
    if (alphaTest)
    {
        // Each operator states when to discard, the opposite of the condition for passing. With
        // "<" and a reference of 0.5, an alpha of 0.4 is discarded and 0.5 is kept.
        static const char* const kFailing[kFuncCount] = {"", "", ">=", "!=", ">", "<=", "==", "<", ""};
        if (state.alphaTest == kFuncNever)
            s += "        discard;\n";
        else if (state.alphaTest > kFuncNever && state.alphaTest < kFuncAlways)
        {
            s += std::string("    if (color.a ") + kFailing[state.alphaTest] + "_glesAlphaTestReference)\n";
            s += "        discard;\n";
        }
    }
    s += "}\n";
    return s;
}
} // namespace gles
} // namespace ffp
