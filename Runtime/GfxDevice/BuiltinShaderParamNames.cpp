// Name tables of the built-in shader parameters and the five lookups built
// from them.
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
const char* const kVectorNames[kShaderVecCount] = {
    "vexel_LightColor0", "vexel_LightColor1", "vexel_LightColor2", "vexel_LightColor3",
    "vexel_LightColor4", "vexel_LightColor5", "vexel_LightColor6", "vexel_LightColor7",
    "vexel_LightPosition0", "vexel_LightPosition1", "vexel_LightPosition2", "vexel_LightPosition3",
    "vexel_LightPosition4", "vexel_LightPosition5", "vexel_LightPosition6", "vexel_LightPosition7",
    "vexel_SpotDirection0", "vexel_SpotDirection1", "vexel_SpotDirection2", "vexel_SpotDirection3",
    "vexel_SpotDirection4", "vexel_SpotDirection5", "vexel_SpotDirection6", "vexel_SpotDirection7",
    "vexel_LightAtten0", "vexel_LightAtten1", "vexel_LightAtten2", "vexel_LightAtten3",
    "vexel_LightAtten4", "vexel_LightAtten5", "vexel_LightAtten6", "vexel_LightAtten7",
    "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0", "_WorldSpaceCameraPos",
    "_ProjectionParams", "_ScreenParams", "_ZBufferParams", "_LightPositionRange", "vexel_Ambient",
    "vexel_LightmapFade", "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3",
    "_LightShadowData", "vexel_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar",
    "vexel_ShadowSplitSpheres0", "vexel_ShadowSplitSpheres1", "vexel_ShadowSplitSpheres2",
    "vexel_ShadowSplitSpheres3", "vexel_ShadowSplitSqRadii", "vexel_ShadowFadeCenterAndType",
    "vexel_SHAr", "vexel_SHAg", "vexel_SHAb", "vexel_SHBr", "vexel_SHBg", "vexel_SHBb", "vexel_SHC",
    "_Time", "_SinTime", "_CosTime", "_PiTime", "vexel_DeltaTime",
    "vexel_4LightPosX0", "vexel_4LightPosY0", "vexel_4LightPosZ0", "vexel_4LightAtten0", "vexel_LightmapST",
    "vexel_FogStart", "vexel_FogEnd", "vexel_FogDensity", "vexel_FogColor", "vexel_ColorSpaceGrey",
    "vexel_NPOTScale", "vexel_CameraWorldClipPlanes0", "vexel_CameraWorldClipPlanes1",
    "vexel_CameraWorldClipPlanes2", "vexel_CameraWorldClipPlanes3", "vexel_CameraWorldClipPlanes4",
    "vexel_CameraWorldClipPlanes5",
    "white_TexelSize", "black_TexelSize", "red_TexelSize", "gray_TexelSize", "grey_TexelSize",
    "grayscaleRamp_TexelSize", "greyscaleRamp_TexelSize", "bump_TexelSize", "lightmap_TexelSize",
    "vexel_Lightmap_TexelSize", "vexel_LightmapInd_TexelSize", "vexel_LightmapThird_TexelSize",
    "_LightTextureB0_TexelSize", "_GUIClipTexture_TexelSize", "_DitherMaskLOD_TexelSize",
    "vexel_RandomRotation16_TexelSize",
    "_glesFFColor", "_glesTextureEnvColor0", "_glesTextureEnvColor1", "_glesTextureEnvColor2",
    "_glesTextureEnvColor3", "_glesTextureEnvColor4", "_glesTextureEnvColor5", "_glesTextureEnvColor6",
    "_glesTextureEnvColor7", "_glesFrontMaterial.emission", "_glesFrontMaterial.ambient",
    "_glesFrontMaterial.diffuse", "_glesFrontMaterial.specular", "_glesFrontMaterial.shininess",
    "_glesAlphaTestReference", "_glesFogColor", "_glesFogParams",
};

struct NameAndIndex
{
    const char* name;
    int index;
};

// The fixed-function light names of desktop-style shaders, for the first
// four lights.
const NameAndIndex kVectorSynonyms[] = {
    {"glstate_light0_diffuse", 0}, {"glstate_light1_diffuse", 1}, {"glstate_light2_diffuse", 2},
    {"glstate_light3_diffuse", 3}, {"glstate_light0_position", 8}, {"glstate_light1_position", 9},
    {"glstate_light2_position", 10}, {"glstate_light3_position", 11}, {"glstate_light0_attenuation", 24},
    {"glstate_light1_attenuation", 25}, {"glstate_light2_attenuation", 26}, {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17},
    {"glstate_light2_spotDirection", 18}, {"glstate_light3_spotDirection", 19},
};

const char* const kMatrixNames[kShaderMatCount] = {
    "vexel_MatrixV", "glstate_matrix_projection", "vexel_MatrixVP", "_WorldToCamera", "_CameraToWorld",
    "_World2Shadow", "_World2Shadow1", "_World2Shadow2", "_World2Shadow3", "vexel_LightmapMatrix",
    "_Projector", "_ProjectorDistance", "_ProjectorClip", "_GUIClipTextureMatrix", "_LightMatrix0",
};

const NameAndIndex kMatrixSynonyms[] = {
    {"vexel_World2Shadow", 5}, {"vexel_World2Shadow0", 5}, {"vexel_World2Shadow1", 6},
    {"vexel_World2Shadow2", 7}, {"vexel_World2Shadow3", 8},
};

const char* const kInstanceMatrixNames[kShaderInstanceMatCount] = {
    "glstate_matrix_mvp", "glstate_matrix_modelview0", "_Object2World", "_World2Object",
    "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0", "glstate_matrix_texture0",
    "glstate_matrix_texture1", "glstate_matrix_texture2", "glstate_matrix_texture3", "glstate_matrix_texture4",
    "glstate_matrix_texture5", "glstate_matrix_texture6", "glstate_matrix_texture7", "_glesNormalMatrix",
};

const char* const kInstanceVectorNames[kShaderInstanceVecCount] = {"vexel_Scale"};

const char* const kTexEnvNames[kShaderTexEnvCount] = {
    "white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp", "bump", "lightmap",
    "vexel_Lightmap", "vexel_LightmapInd", "vexel_LightmapThird", "_DitherMaskLOD", "vexel_RandomRotation16",
};

// One family's (name, index) pairs sorted by name; searched by bisection.
class NameLookup
{
public:
    void AddBuiltinNames(const char* const* names, int count)
    {
        m_Entries.resize(count);
        for (int i = 0; i < count; ++i)
            m_Entries[i] = {names[i], i};
    }
    void AddSynonyms(const NameAndIndex* pairs, int count) { m_Entries.insert(m_Entries.end(), pairs, pairs + count); }
    void Sort()
    {
        std::stable_sort(m_Entries.begin(), m_Entries.end(), [](const NameAndIndex& a, const NameAndIndex& b) {
            return std::strcmp(a.name, b.name) < 0;
        });
    }
    bool Find(const char* name, int* index) const
    {
        auto found = std::lower_bound(m_Entries.begin(), m_Entries.end(), name, [](const NameAndIndex& e, const char* n) {
            return std::strcmp(e.name, n) < 0;
        });
        if (found == m_Entries.end() || std::strcmp(found->name, name) != 0)
            return false;
        if (index != nullptr)
            *index = found->index;
        return true;
    }

private:
    std::vector<NameAndIndex> m_Entries;
};

struct Lookups
{
    NameLookup instanceMatrices, instanceVectors, vectors, matrices, texEnvs;
};

Lookups* s_Lookups = nullptr;

template <size_t N>
constexpr int CountOf(const NameAndIndex (&)[N])
{
    return static_cast<int>(N);
}
} // namespace

void InitializeBuiltinShaderParamNames()
{
    if (s_Lookups != nullptr)
        return;
    s_Lookups = new Lookups();
    s_Lookups->instanceMatrices.AddBuiltinNames(kInstanceMatrixNames, kShaderInstanceMatCount);
    s_Lookups->instanceMatrices.Sort();
    s_Lookups->instanceVectors.AddBuiltinNames(kInstanceVectorNames, kShaderInstanceVecCount);
    s_Lookups->instanceVectors.Sort();
    s_Lookups->vectors.AddBuiltinNames(kVectorNames, kShaderVecCount);
    s_Lookups->vectors.AddSynonyms(kVectorSynonyms, CountOf(kVectorSynonyms));
    s_Lookups->vectors.Sort();
    s_Lookups->matrices.AddBuiltinNames(kMatrixNames, kShaderMatCount);
    s_Lookups->matrices.AddSynonyms(kMatrixSynonyms, CountOf(kMatrixSynonyms));
    s_Lookups->matrices.Sort();
    s_Lookups->texEnvs.AddBuiltinNames(kTexEnvNames, kShaderTexEnvCount);
    s_Lookups->texEnvs.Sort();
}

void CleanupBuiltinShaderParamNames()
{
    delete s_Lookups;
    s_Lookups = nullptr;
}

const char* GetBuiltinVectorParamName(int index) { return kVectorNames[index]; }
const char* GetBuiltinMatrixParamName(int index) { return kMatrixNames[index]; }
const char* GetShaderInstanceMatrixParamName(int index) { return kInstanceMatrixNames[index]; }
const char* GetShaderInstanceVectorParamName(int index) { return kInstanceVectorNames[index]; }
const char* GetBuiltinTexEnvParamName(int index) { return kTexEnvNames[index]; }

bool IsVectorBuiltinParam(const char* name, int* index) { return s_Lookups->vectors.Find(name, index); }
bool IsMatrixBuiltinParam(const char* name, int* index) { return s_Lookups->matrices.Find(name, index); }
bool IsTexEnvBuiltinParam(const char* name, int* index) { return s_Lookups->texEnvs.Find(name, index); }
bool IsShaderInstanceMatrixParam(const char* name, int* index) { return s_Lookups->instanceMatrices.Find(name, index); }
bool IsShaderInstanceVectorParam(const char* name, int* index) { return s_Lookups->instanceVectors.Find(name, index); }
