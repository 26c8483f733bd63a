// Facetry::TexEnv: the run-time state of one texture property: the device
// texture it draws with, the dimension the property expects, the texture's
// UV scale and mip bias, the texture matrix with the property's scale and
// offset, and the texture-coordinate generation mode. The graphics device
// reads environments when it sets up texture stages (PrepareData).
//
// Binding happens by device texture id; binding a texture object also takes
// its UV scale and mip bias and puts the environment in the texture's list
// of the environments that reference it, so that the texture's later
// changes reach it (the texture calls TextureUVScaleChanged and
// TextureMipBiasChanged). The texture classes lie above this library and
// reach it through ITextureUsers.
#pragma once

#include <cstdint>

#include "External/facetry/Library/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

class Texture;

namespace Facetry
{
class PropertySheet;
class TexEnv;
struct TextureBinding;

// What the texture classes answer for the environments that bind their
// textures: a texture's UV scale and mip bias, and its user list. The
// texture classes install it; until then an environment binds ids alone.
class ITextureUsers
{
public:
    virtual ~ITextureUsers() = default;
    virtual Vector2f GetUVScale(const Texture& texture) const = 0;
    virtual float GetMipBias(const Texture& texture) const = 0;
    // The list is the texture's bookkeeping, not its content: a texture
    // bound as a constant one still takes its users.
    virtual void AddUser(const Texture& texture, TexEnv& env) const = 0;
    virtual void RemoveUser(const Texture& texture, TexEnv& env) const = 0;
};
void SetITextureUsers(const ITextureUsers* users);
const ITextureUsers* GetITextureUsers();

class TexEnv
{
public:
    // The run-time default state: declared dimension "any", nothing bound,
    // UV scale (1, 1), identity matrix, scale (1, 1) and offset (0, 0).
    TexEnv();
    // The same with both the bound and the declared dimension dimension.
    explicit TexEnv(TextureDimension dimension);
    // A copy of everything but the owner sheet and the scale-and-offset
    // vector pointer, which start null; a copy of an environment in a
    // texture's user list joins that list too.
    TexEnv(const TexEnv& other);
    TexEnv& operator=(const TexEnv&) = delete;
    // Leaves its texture's user list.
    ~TexEnv();

    void SetTexGen(TexGenMode mode) { m_TexGen = mode; }
    // Values within 1e-6 of the neutral (1 for a scale, 0 for an offset)
    // snap to it and keep the identity flag.
    void SetTextureScale(float x, float y);
    void SetTextureOffset(float x, float y);
    // Component 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetTextureScaleAndOffsetIndexed(int component, float value);
    void SetTextureMatrix(const Matrix4x4f& matrix);

    // Binds a device texture of a dimension; scaleOffsetValue is the
    // property's "_ST" companion vector (may be null). A texture id of 0
    // draws with the property's default texture. textureObject is the
    // texture the id belongs to, null for an id alone (render targets,
    // lightmaps); with one, dimension is that texture's own, the UV scale
    // and mip bias are the texture's, the environment moves to its user
    // list, and a texture of another dimension than the property declares
    // is bound all the same after an error. Without one the UV scale is
    // (1, 1), the bias 0, and a user list it is in keeps it.
    void SetTextureInfo(TextureID texture, TextureDimension dimension, const Texture* textureObject,
                        Vector4f* scaleOffsetValue);
    // The GUI's override: draws with texture at UV scale (x, y) and no bias,
    // out of any texture's user list.
    void OverrideTextureInfo(TextureID texture, float uvScaleX, float uvScaleY);
    void TextureMipBiasChanged(float bias);
    void TextureUVScaleChanged(float x, float y);

    // Draw data of the stage (see the device's stage record TexEnvData).
    void PrepareProperties(int name, TexEnvProperties* out) const;
    void PrepareMatrix(FastPropertyName matrixOverride, const PropertySheet* sheet, Matrix4x4f* out,
                       bool& identity) const;
    void PrepareData(int name, FastPropertyName matrixOverride, const PropertySheet* sheet, TexEnvData* out) const;

    TextureDimension GetBoundDimension() const { return m_BoundDimension; }
    TextureDimension GetDeclaredDimension() const { return m_DeclaredDimension; }
    void SetDeclaredDimension(TextureDimension dimension) { m_DeclaredDimension = dimension; }
    TextureID GetTextureID() const { return m_TextureID; }
    TextureID GetEffectiveTextureID() const { return m_EffectiveTextureID; }
    Texture* GetTexture() const { return m_Texture; }
    // The texture whose user list holds this environment and the position
    // there; kept by that texture (Texture::AddTexEnvUser and
    // RemoveTexEnvUser).
    void SetTextureUser(Texture* texture, uint32_t index)
    {
        m_Texture = texture;
        m_UserIndex = index;
    }
    uint32_t GetUserIndex() const { return m_UserIndex; }
    PropertySheet* GetOwnerSheet() const { return m_OwnerSheet; }
    void SetOwnerSheet(PropertySheet* sheet) { m_OwnerSheet = sheet; }
    Vector4f* GetScaleOffsetValue() const { return m_ScaleOffsetValue; }
    Vector2f GetUVScale() const { return m_UVScale; }
    float GetMipBias() const { return m_MipBias; }
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    FastPropertyName GetMatrixName() const { return m_MatrixName; }
    void SetMatrixName(FastPropertyName name);
    // Scale x, scale y, offset x, offset y.
    const Vector4f& GetScaleOffset() const { return m_ScaleOffset; }
    bool IsIdentityMatrix() const { return m_IdentityMatrix; }
    TexGenMode GetTexGen() const { return m_TexGen; }
    FastPropertyName GetDefaultTexture() const { return m_DefaultTexture; }
    void SetDefaultTexture(FastPropertyName name) { m_DefaultTexture = name; }

private:
    void RewritePlacementMatrix();
    void LeaveTextureUsers();
    // The material that owns the owning sheet drops its cached pass state.
    void MarkOwnerMaterialChanged();

    // Both written by PrepareProperties when it substitutes the default
    // texture.
    mutable TextureDimension m_BoundDimension;
    TextureDimension m_DeclaredDimension;
    TextureID m_TextureID;
    mutable TextureID m_EffectiveTextureID;
    Texture* m_Texture;      // the texture whose user list holds this environment
    uint32_t m_UserIndex;    // the position in that list
    PropertySheet* m_OwnerSheet;
    Vector4f* m_ScaleOffsetValue;
    Vector2f m_UVScale;
    float m_MipBias;
    Matrix4x4f m_Matrix;
    FastPropertyName m_MatrixName;
    Vector4f m_ScaleOffset;
    bool m_IdentityMatrix;
    TexGenMode m_TexGen;
    FastPropertyName m_DefaultTexture;
};

// Whether the device can draw a texture stage of the dimension: only a
// three-dimensional texture on a device without them cannot; the name and
// the texgen mode do not matter.
bool IsTexEnvSupported(const FastPropertyName& name, TextureDimension dimension, TexGenMode texGen);
// The environment a fixed-function stage draws with: its texture property
// of any dimension, from the sheet, then the global sheet, then the
// default; never null.
const TexEnv* GetTexEnvForBinding(const TextureBinding& binding, const PropertySheet* sheet);
// The bound dimension and texgen mode of the named property's environment
// (both -1 when neither the sheet nor the global sheet has one).
void GetTexEnvInfoFromName(const FastPropertyName& name, TextureDimension& dimension, TexGenMode& texGen,
                           const PropertySheet* sheet);

// The packed form of one fixed-function combiner (colour or alpha) of a
// texture stage, and its decoding.
namespace combiner
{
enum Source
{
    kSrcPrevious = 0,
    kSrcTexture = 1,
    kSrcConstant = 2,
    kSrcPrimaryColor = 3,
};
enum Operand
{
    kOperSrcColor = 0,
    kOperSrcAlpha = 1,
    kOperOneMinusSrcColor = 2,
    kOperOneMinusSrcAlpha = 3,
};
enum Operation
{
    kOpReplace = 0,
    kOpModulate = 1,
    kOpAdd = 2,
    kOpAddSigned = 3,
    kOpSubtract = 4,
    kOpLerp = 5,
    kOpDot3RGB = 6,
    kOpDot3RGBA = 7,
    kOpMultiplyAdd = 8,
    kOpMultiplySub = 9,
    kOpMultiplyAddSigned = 10,
};

// Three sources and operands (the third only in the three-argument form,
// bit 15 set), the operation and the scale. Selector 2 of the
// three-argument form gives operation 10 when allowSignedAdd, else 5.
void DecodeTextureCombinerDescriptor(uint32_t descriptor, Operation& operation, Source sources[3],
                                     Operand operands[3], int& scale, bool allowSignedAdd);
} // namespace combiner
} // namespace Facetry
