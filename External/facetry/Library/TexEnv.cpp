// Texture environments: binding, placement, draw data, and the decoding of
// texture combiner descriptors.
#include "External/facetry/Library/TexEnv.h"

#include <cmath>
#include <cstring>

#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/ShaderProps.h"
#include "External/facetry/Library/ShaderValues.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Facetry
{
// The default environments live beside the lookups that answer with them
// (ShaderProps), below the parse side that sets the library up.
namespace
{
// Keeps what is needed to bind one texture: its id, placement, mip bias and coordinate generation.
// Setters store the placement both as scale and offset and as a matrix, while SetTextureInfo
// settles the effective texture and registers the environment with the texture's users. Through
// that registration, later changes of UV scale or mip bias come back and mark the owning material
// as changed. At draw time PrepareData turns the state into a flat record, looking up named
// matrices on the spot. The combiner decoder at the end stands apart and works on its descriptor
// alone.
TexEnv* s_DefaultTexEnvs = nullptr;
// May be null; each use here checks first, and without it environments are simply not registered
// with textures.
const ITextureUsers* s_TextureUsers = nullptr;
}  // namespace

void SetITextureUsers(const ITextureUsers* users) { s_TextureUsers = users; }
const ITextureUsers* GetITextureUsers() { return s_TextureUsers; }

void CreateDefaultTexEnvs()
{
    // Raw memory, because each element is constructed with its own dimension, which a plain array
    // new could not pass on.
    s_DefaultTexEnvs = static_cast<TexEnv*>(::operator new(sizeof(TexEnv) * kTexDimCount));
    for (int dimension = 0; dimension < kTexDimCount; ++dimension)
        new (&s_DefaultTexEnvs[dimension]) TexEnv(static_cast<TextureDimension>(dimension));
}

void DestroyDefaultTexEnvs()
{
    if (s_DefaultTexEnvs == nullptr)
        return;
    // Built by placement new, so the elements need explicit destructor calls before the memory is
    // freed.
    for (int dimension = 0; dimension < kTexDimCount; ++dimension)
        s_DefaultTexEnvs[dimension].~TexEnv();
    ::operator delete(s_DefaultTexEnvs);
    // Makes a second call return early and allows the set to be created again.
    s_DefaultTexEnvs = nullptr;
}

// An out-of-range dimension gets the kTexDimNone entry. CreateDefaultTexEnvs must have run first.
TexEnv& GetDefaultTexEnv(TextureDimension dimension)
{
    return s_DefaultTexEnvs[dimension >= 0 && dimension < kTexDimCount ? dimension : kTexDimNone];
}

// Accepts textures of any dimension but has none bound yet, hence the bound dimension is
// overwritten after delegating.
TexEnv::TexEnv() : TexEnv(kTexDimAny)
{
    m_BoundDimension = kTexDimNone;
}

TexEnv::TexEnv(TextureDimension dimension)
    : m_BoundDimension(dimension), m_DeclaredDimension(dimension), m_TextureID(0), m_EffectiveTextureID(0),
      m_Texture(nullptr), m_UserIndex(0), m_OwnerSheet(nullptr), m_ScaleOffsetValue(nullptr), m_UVScale(1.0f, 1.0f),
      m_MipBias(0.0f), m_Matrix(Matrix4x4f::identity), m_ScaleOffset(1.0f, 1.0f, 0.0f, 0.0f), m_IdentityMatrix(true),
      m_TexGen(kTexGenNone)
{
}

// Copies the texture state but not the ties to the other's surroundings: owner sheet, scale-offset
// target and user index start empty. The copy is then registered as a user in its own right.
TexEnv::TexEnv(const TexEnv& other)
    : m_BoundDimension(other.m_BoundDimension), m_DeclaredDimension(other.m_DeclaredDimension),
      m_TextureID(other.m_TextureID), m_EffectiveTextureID(other.m_EffectiveTextureID), m_Texture(nullptr),
      m_UserIndex(0), m_OwnerSheet(nullptr), m_ScaleOffsetValue(nullptr), m_UVScale(other.m_UVScale),
      m_MipBias(other.m_MipBias), m_Matrix(other.m_Matrix), m_MatrixName(other.m_MatrixName),
      m_ScaleOffset(other.m_ScaleOffset), m_IdentityMatrix(other.m_IdentityMatrix), m_TexGen(other.m_TexGen),
      m_DefaultTexture(other.m_DefaultTexture)
{
    if (other.m_Texture != nullptr && s_TextureUsers != nullptr)
        s_TextureUsers->AddUser(*other.m_Texture, *this);
}

// Leaves the texture's users, so that no later notification reaches a destroyed environment.
TexEnv::~TexEnv() { LeaveTextureUsers(); }

// A second call does nothing, since the texture pointer is cleared here.
void TexEnv::LeaveTextureUsers()
{
    if (m_Texture != nullptr && s_TextureUsers != nullptr)
        s_TextureUsers->RemoveUser(*m_Texture, *this);
    m_Texture = nullptr;
    m_UserIndex = 0;
}

void TexEnv::SetMatrixName(FastPropertyName name)
{
    m_MatrixName = name;
    // A named matrix is looked up at draw time, so it cannot be assumed to be the identity.
    m_IdentityMatrix = !name.IsValid();
}

void TexEnv::SetTextureScale(float x, float y)
{
    // Values within a millionth of 1 are snapped to exactly 1. The identity flag is left as it is,
    // because an offset or another matrix may still be in force.
    if (std::fabs(x - 1.0f) < 1e-6f && std::fabs(y - 1.0f) < 1e-6f)
    {
        m_ScaleOffset.x = m_ScaleOffset.y = 1.0f;
        m_Matrix[0] = m_Matrix[5] = 1.0f;
        return;
    }
    m_ScaleOffset.x = x;
    m_ScaleOffset.y = y;
    // Matrices are stored by column: elements 0 and 5 hold the scale, 12 and 13 the offset. With
    // scale 2 and offset 0.5, u = 0.25 becomes 1.0. Both forms of the placement must change
    // together.
    m_Matrix[0] = x;
    m_Matrix[5] = y;
    m_IdentityMatrix = false;
}

void TexEnv::SetTextureOffset(float x, float y)
{
    // Same rule as for the scale: a near-zero offset is snapped to 0 without raising the identity
    // flag.
    if (std::fabs(x) < 1e-6f && std::fabs(y) < 1e-6f)
    {
        m_ScaleOffset.z = m_ScaleOffset.w = 0.0f;
        m_Matrix[12] = m_Matrix[13] = 0.0f;
        return;
    }
    m_ScaleOffset.z = x;
    m_ScaleOffset.w = y;
    m_Matrix[12] = x;
    m_Matrix[13] = y;
    m_IdentityMatrix = false;
}

void TexEnv::SetTextureScaleAndOffsetIndexed(int component, float value)
{
    // Cleared for any value, even one that leaves the placement neutral. A component outside 0 to
    // 3 changes no number.
    m_IdentityMatrix = false;
    switch (component)
    {
    case 0: m_ScaleOffset.x = value; break;
    case 1: m_ScaleOffset.y = value; break;
    case 2: m_ScaleOffset.z = value; break;
    case 3: m_ScaleOffset.w = value; break;
    default: break;
    }
    RewritePlacementMatrix();
}

// Writes just the four placement elements; the others keep what SetTextureMatrix may have put
// there.
void TexEnv::RewritePlacementMatrix()
{
    m_Matrix[0] = m_ScaleOffset.x;
    m_Matrix[5] = m_ScaleOffset.y;
    m_Matrix[12] = m_ScaleOffset.z;
    m_Matrix[13] = m_ScaleOffset.w;
}

void TexEnv::SetTextureMatrix(const Matrix4x4f& matrix)
{
    // PrepareMatrix prefers a named matrix, so a name left here would hide the new one.
    m_MatrixName = FastPropertyName();
    m_Matrix = matrix;
    m_IdentityMatrix = false;
}

void TexEnv::SetTextureInfo(TextureID texture, TextureDimension dimension, const Texture* textureObject,
                            Vector4f* scaleOffsetValue)
{
    m_ScaleOffsetValue = scaleOffsetValue;
    m_TextureID = texture;
    // Without a texture of its own, the environment borrows the effective texture of its default,
    // either a built-in parameter or a global property. An id of 0 means nothing was found, and
    // PrepareProperties fills it in later.
    if (texture != 0)
        m_EffectiveTextureID = texture;
    else if (!m_DefaultTexture.IsValid())
        m_EffectiveTextureID = 0;
    else if (m_DefaultTexture.IsBuiltinTexEnv())
        m_EffectiveTextureID =
            GetBuiltinShaderParamValues().GetTexEnvParam(m_DefaultTexture.BuiltinIndex()).GetEffectiveTextureID();
    else
    {
        const TexEnv* global = g_GlobalProperties != nullptr ? g_GlobalProperties->GetTexEnv(m_DefaultTexture) : nullptr;
        m_EffectiveTextureID = global != nullptr ? global->GetEffectiveTextureID() : 0;
    }
    m_BoundDimension = dimension;
    // Neutral values first, since a bare id without a texture object has nothing to report its
    // own.
    m_UVScale = Vector2f(1.0f, 1.0f);
    m_MipBias = 0.0f;
    if (textureObject == nullptr)
        return;
    if (s_TextureUsers != nullptr)
    {
        m_UVScale = s_TextureUsers->GetUVScale(*textureObject);
        m_MipBias = s_TextureUsers->GetMipBias(*textureObject);
        // Setting the same texture again must not register the environment twice.
        if (m_Texture != textureObject)
        {
            // The old registration goes first: leaving clears m_Texture, which would undo the new
            // one if done afterwards.
            LeaveTextureUsers();
            s_TextureUsers->AddUser(*textureObject, *this);
        }
    }
    // A mismatch is only reported; the texture stays assigned.
    if (m_DeclaredDimension != kTexDimAny && dimension != m_DeclaredDimension)
        ErrorString(Format("Error assigning %s texture to %s texture property: Dimensions must match",
                           GetTextureDimensionName(dimension), GetTextureDimensionName(m_DeclaredDimension)));
}

// Swaps what is drawn while m_TextureID and the bound dimension stay. Leaving the users and
// dropping the scale-offset target keeps notifications from the former texture from overwriting
// the override.
void TexEnv::OverrideTextureInfo(TextureID texture, float uvScaleX, float uvScaleY)
{
    m_EffectiveTextureID = texture;
    m_MipBias = 0.0f;
    m_UVScale = Vector2f(uvScaleX, uvScaleY);
    LeaveTextureUsers();
    m_ScaleOffsetValue = nullptr;
}

void TexEnv::MarkOwnerMaterialChanged()
{
    // Nothing to mark when the environment has no sheet or the sheet has no owning material.
    if (m_OwnerSheet != nullptr)
        if (Vexel::Material* material = m_OwnerSheet->GetOwner())
            material->SetPropertiesChanged();
}

void TexEnv::TextureMipBiasChanged(float bias)
{
    m_MipBias = bias;
    MarkOwnerMaterialChanged();
}

void TexEnv::TextureUVScaleChanged(float x, float y)
{
    m_UVScale = Vector2f(x, y);
    // The target receives the combined scale: a UV scale of 0.5 on a texture scale of 2 stores 1.
    if (m_ScaleOffsetValue != nullptr)
        *m_ScaleOffsetValue = Vector4f(x * m_ScaleOffset.x, y * m_ScaleOffset.y, m_ScaleOffset.z, m_ScaleOffset.w);
    MarkOwnerMaterialChanged();
}

void TexEnv::PrepareProperties(int name, TexEnvProperties* out) const
{
    if (m_EffectiveTextureID == 0)
    {
        // The fallback is stored even though the method is const, so the lookup is not repeated on
        // the next draw. It depends on the declared dimension.
        m_EffectiveTextureID = builtintex::GetDefaultTexture(m_DeclaredDimension);
        if (m_BoundDimension == kTexDimNone || m_BoundDimension == kTexDimAny)
            m_BoundDimension = kTexDim2D;
    }
    const TextureDimension dimension = m_BoundDimension;
    out->textureID = m_EffectiveTextureID;
    out->name = name;
    out->mipBias = m_MipBias;
    // The low four bits hold the dimension and the next four the generation mode: dimension 2 with
    // mode 3 gives 0x32.
    out->flags = static_cast<uint16_t>((dimension & 0xF) | ((m_TexGen & 0xF) << 4));
}

void TexEnv::PrepareMatrix(FastPropertyName matrixOverride, const PropertySheet* sheet, Matrix4x4f* out,
                           bool& identity) const
{
    // The caller's override comes before the environment's own matrix name; with neither, the
    // stored matrix is used.
    const FastPropertyName name = matrixOverride.IsValid() ? matrixOverride : m_MatrixName;
    if (name.IsValid())
    {
        int count = 0;
        shaderprops::PropertyLocation location;
        const float* values = shaderprops::GetValueProp(sheet, name, 16, &count, location);
        float matrix[16];
        // Starting from the identity covers properties shorter than a matrix: a 4-float vector
        // replaces the first column and the rest stays valid. Longer values are cut at 16 floats.
        std::memcpy(matrix, Matrix4x4f::identity.GetPtr(), sizeof(matrix));
        std::memcpy(matrix, values, sizeof(float) * (count < 16 ? count : 16));
        *out = Matrix4x4f(matrix);
        // Reported as non-identity without looking at the values, which spares a comparison.
        identity = false;
    }
    else
    {
        *out = m_Matrix;
        identity = m_IdentityMatrix;
    }
    // Applied on top of either source by scaling the first two rows: a UV scale of 0.5 turns an x
    // scale of 2 into 1.
    if (m_UVScale.x != 1.0f || m_UVScale.y != 1.0f)
    {
        for (int column = 0; column < 4; ++column)
        {
            (*out)[column * 4 + 0] *= m_UVScale.x;
            (*out)[column * 4 + 1] *= m_UVScale.y;
        }
        identity = false;
    }
}

void TexEnv::PrepareData(int name, FastPropertyName matrixOverride, const PropertySheet* sheet, TexEnvData* out) const
{
    // Clears fields that the steps below do not write, so nothing random reaches the device.
    std::memset(static_cast<void*>(out), 0, sizeof(TexEnvData));
    PrepareProperties(name, out);
    bool identity = false;
    PrepareMatrix(matrixOverride, sheet, &out->matrix, identity);
    // Must follow PrepareProperties, which assigns the flags outright and would wipe this bit.
    if (identity)
        out->flags |= kTexEnvFlagIdentityMatrix;
}

// Only 3D textures depend on the device; the name and the generation mode play no part in the
// answer.
bool IsTexEnvSupported(const FastPropertyName&, TextureDimension dimension, TexGenMode)
{
    return dimension != kTexDim3D || gGraphicsCaps.has3DTexture;
}

const TexEnv* GetTexEnvForBinding(const TextureBinding& binding, const PropertySheet* sheet)
{
    shaderprops::PropertyLocation location;
    return shaderprops::GetTexEnv(sheet, binding.texName, kTexDimAny, location);
}

void GetTexEnvInfoFromName(const FastPropertyName& name, TextureDimension& dimension, TexGenMode& texGen,
                           const PropertySheet* sheet)
{
    shaderprops::GetTexEnvInfo(sheet, name, dimension, texGen);
}

namespace combiner
{
// Bits 16-23 describe source 0 and bits 0-7 source 1, each with 2 source bits below 6 operand
// bits; the top byte is the scale. For 0x02060801 this gives scale 2, source 0 = 2 with operand 1,
// source 1 = 1 with operand 0, and operation 8.
void DecodeTextureCombinerDescriptor(uint32_t descriptor, Operation& operation, Source sources[3],
                                     Operand operands[3], int& scale, bool allowSignedAdd)
{
    static const Operation kBlendFuncTable[4] = {kOpLerp, kOpMultiplyAdd, kOpMultiplyAddSigned, kOpMultiplySub};
    sources[0] = static_cast<Source>((descriptor >> 16) & 3);
    operands[0] = static_cast<Operand>((descriptor >> 18) & 0x3F);
    sources[1] = static_cast<Source>(descriptor & 3);
    operands[1] = static_cast<Operand>((descriptor >> 2) & 0x3F);
    scale = static_cast<int>(descriptor >> 24);
    // Bit 15 selects the three-source form, where bits 8-14 hold the third source and a selector
    // instead of an operation number.
    if (descriptor & 0x8000)
    {
        sources[2] = static_cast<Source>((descriptor >> 8) & 3);
        // Bits 11 and 12 become bits 1 and 2, and the lowest bit is always set. A low half of
        // 0xB900 gives source 1, operand 7 and selector 1, which is kOpMultiplyAdd.
        operands[2] = static_cast<Operand>(((descriptor >> 10) & 6) | 1);
        const int selector = static_cast<int>((descriptor >> 13) & 3);
        // Selector 2, the signed add, falls back to a lerp when the caller does not allow it.
        operation = selector == 2 && !allowSignedAdd ? kOpLerp : kBlendFuncTable[selector];
    }
    else
    {
        operation = static_cast<Operation>((descriptor >> 8) & 0xFF);
        // The two-source form still fills the third slot, so callers never read an unset value.
        sources[2] = kSrcPrevious;
        operands[2] = kOperSrcColor;
    }
}
} // namespace combiner
} // namespace Facetry
