// Facetry::PropertySheet: the named shader property values a draw reads:
// floats, vectors (colours included), float arrays (matrices), textures
// with their placement, compute-buffer bindings and the colour tags. A
// shader keeps one sheet of defaults, each material a copy of it, and the
// library one global sheet that every lookup falls back on.
//
// A texture property owns its texture environment and is tied to two
// companion vectors named after it: name + "_ST" (scale and offset as
// shaders read them) and name + "_TexelSize" (texel size and size in
// texels), kept in step whenever the texture or its placement changes.
// Entries are never removed from a live sheet, so pointers into it stay
// valid for its life (pointers into the value buffer until the next
// SetValueProp that grows it).
#pragma once

#include <map>
#include <set>

#include "External/facetry/Library/FastPropertyName.h"
#include "External/facetry/Library/TexEnv.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ThreadSharedObject.h"
#include "Runtime/Math/Vector4.h"

namespace Vexel
{
class Material;
}

namespace Facetry
{
class PropertySheet : public ThreadSharedObject
{
public:
    struct ValueProperty
    {
        int start;  // index of the first float in the value buffer
        int count;
    };
    struct TextureProperty
    {
        TexEnv* texEnv = nullptr;             // owned by the sheet
        Vector4f* scaleOffsetValue = nullptr;  // the "_ST" companion
        Vector4f* texelSizeValue = nullptr;    // the "_TexelSize" companion
    };

    typedef std::map<FastPropertyName, float> Floats;
    typedef std::map<FastPropertyName, Vector4f> Vectors;
    typedef std::map<FastPropertyName, ValueProperty> ValueProperties;
    typedef std::map<FastPropertyName, TextureProperty> TexEnvs;
    typedef std::set<FastPropertyName> ColorTags;
    typedef std::map<FastPropertyName, ComputeBufferID> ComputeBuffers;

    // What the getters return for absent names; zero.
    static const float defaultFloat;
    static const Vector4f defaultColor;
    static const ComputeBufferID defaultBuffer;

    PropertySheet();
    // Copies every value; texture environments are new objects owned by the
    // copy, whose companion pointers point into the copy. The owner of the
    // copy is null.
    PropertySheet(const PropertySheet& other);
    PropertySheet& operator=(const PropertySheet&) = delete;

    void SetFloat(FastPropertyName name, float value);
    void SetVector(FastPropertyName name, float x, float y, float z, float w);
    void SetVector(FastPropertyName name, const float* values) { SetVector(name, values[0], values[1], values[2], values[3]); }
    void SetVectorIndexed(FastPropertyName name, int component, float value);
    void SetValueProp(FastPropertyName name, int count, const float* values);
    void SetColorTag(FastPropertyName name) { m_ColorTags.insert(name); }

    // Binds a device texture known only by id (render targets): dimension
    // 2D, UV scale (uvScaleX, uvScaleY), texel-size companion (texelWidth,
    // texelHeight, width, height). Id 0 unbinds.
    TexEnv* SetRectTextureID(FastPropertyName name, TextureID texture, int width, int height, float texelWidth,
                             float texelHeight, float uvScaleX, float uvScaleY);
    void SetTextureOffset(FastPropertyName name, float x, float y);
    void SetTextureScale(FastPropertyName name, float x, float y);
    // Component 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetTextureScaleAndOffsetIndexed(FastPropertyName name, int component, float value);

    TextureProperty& GetOrCreateTextureProperty(FastPropertyName name);
    // Fills whichever companion pointer is null: a built-in vector of the
    // device when the companion's name is one, else a vector of this sheet
    // ((1, 1, 0, 0) or (1, 1, 1, 1) unless it already holds a value).
    void SetupTextureProperties(FastPropertyName name, TextureProperty& property);
    void InitTextureProperty(FastPropertyName name, TextureProperty& property, const TextureProperty* source);

    const float& GetFloat(FastPropertyName name) const;
    const Vector4f& GetVector(FastPropertyName name) const;
    // The first float of the value and its count; null (count untouched)
    // when absent.
    const float* GetValueProp(FastPropertyName name, int* count) const;
    const ComputeBufferID& GetComputeBuffer(FastPropertyName name) const;
    TexEnv* GetTexEnv(FastPropertyName name) const;
    const TextureProperty* GetTextureProperty(FastPropertyName name) const;
    bool GetColorTag(FastPropertyName name) const { return m_ColorTags.count(name) != 0; }
    // Colour tags do not count.
    bool HasProperty(FastPropertyName name) const;
    int GetMemoryUsage() const;

    Vexel::Material* GetOwner() const { return m_Owner; }
    void SetOwner(Vexel::Material* owner) { m_Owner = owner; }

    const Floats& GetFloatsMap() const { return m_Floats; }
    const Vectors& GetVectorMap() const { return m_Vectors; }
    const ValueProperties& GetValuePropsMap() const { return m_ValueProps; }
    const TexEnvs& GetTexEnvsMap() const { return m_TexEnvs; }
    const ColorTags& GetColorTags() const { return m_ColorTags; }
    const dynamic_array<float>& GetValueBuffer() const { return m_ValueBuffer; }

protected:
    ~PropertySheet() override;

private:
    void RecomputeScaleOffset(const TextureProperty& property);

    Floats m_Floats;
    Vectors m_Vectors;
    ValueProperties m_ValueProps;
    dynamic_array<float> m_ValueBuffer;
    TexEnvs m_TexEnvs;
    ColorTags m_ColorTags;
    ComputeBuffers m_ComputeBuffers;
    Vexel::Material* m_Owner = nullptr;
};
} // namespace Facetry
