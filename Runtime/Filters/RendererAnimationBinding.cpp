// The renderer curve bindings (see RendererAnimationBinding.h).
#include "Runtime/Filters/RendererAnimationBinding.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "External/facetry/Library/FastPropertyName.h"
#include "Runtime/Filters/Deformation/BlendShapes.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

using namespace VexelEngine::Animation;

namespace
{
const char kMaterialSlotPrefix[] = "m_Materials.Array.data[";
const char kMaterialPropertyPrefix[] = "material.";
const char kBlendShapePrefix[] = "blendShape.";
const char kBlendShapeWeightPathPrefix[] = "m_BlendShapeWeights.Array.data[";
constexpr int kMaterialClassID = 21;

bool BeginsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The decimal number right after prefix; false when there is none.
bool ParseIndexAfter(const std::string& text, size_t start, long& out)
{
    const char* begin = text.c_str() + start;
    char* end = nullptr;
    out = std::strtol(begin, &end, 10);
    return end != begin;
}

Renderer* RendererOf(const BoundCurve& bound)
{
    return static_cast<Renderer*>(bound.targetObject);
}

// The low 28 bits of the id of a name that was never interned.
constexpr int kUnknownPropertyID = 0x0FFFFFFF;

// A bound material property: kind, component and property id.
struct PropertyKey
{
    uint32_t kind;
    int component;
    Facetry::FastPropertyName name;
};

float Component(const ColorRGBAf& color, int component)
{
    const float values[4] = {color.r, color.g, color.b, color.a};
    return values[component & 3];
}

PropertyKey KeyOf(const BoundCurve& bound)
{
    PropertyKey key;
    key.kind = bound.boundValue >> 30;
    key.component = static_cast<int>((bound.boundValue >> 28) & 3u);
    key.name.index = static_cast<int>(bound.boundValue & 0x0FFFFFFFu);
    return key;
}

class RendererAnimationBinding : public IAnimationBinding
{
public:
    bool GenerateBinding(const std::string& attribute, bool pptrCurve, GenericBinding& outBinding) const override
    {
        if (!pptrCurve || attribute.find('[') == std::string::npos || attribute.find(']') == std::string::npos ||
            !BeginsWith(attribute, kMaterialSlotPrefix))
            return false;
        long index = 0;
        if (!ParseIndexAfter(attribute, attribute.find('[') + 1, index) || index < 0 ||
            index > 0x7FFFFFFF)
            return false;
        outBinding.attribute = static_cast<uint32_t>(index);
        return true;
    }
    int BindValue(Object&, const GenericBinding& binding, BoundCurve& outBound) const override
    {
        outBound.boundValue = binding.attribute;
        return kMaterialClassID;
    }
    int GetPPtrValue(const BoundCurve& bound) const override
    {
        const Renderer* renderer = RendererOf(bound);
        if (bound.boundValue >= static_cast<uint32_t>(renderer->GetMaterialCount()))
            return 0;
        return renderer->GetMaterial(static_cast<int>(bound.boundValue)).GetInstanceID();
    }
    void SetPPtrValue(const BoundCurve& bound, int instanceID) const override
    {
        Renderer* renderer = RendererOf(bound);
        if (bound.boundValue < static_cast<uint32_t>(renderer->GetMaterialCount()))
            renderer->SetMaterial(PPtr<Vexel::Material>(instanceID), static_cast<int>(bound.boundValue));
    }
};

class RendererMaterialAnimationBinding : public IAnimationBinding
{
public:
    bool GenerateBinding(const std::string& attribute, bool pptrCurve, GenericBinding& outBinding) const override
    {
        if (pptrCurve || !BeginsWith(attribute, kMaterialPropertyPrefix))
            return false;
        const std::string rest = attribute.substr(std::strlen(kMaterialPropertyPrefix));
        const size_t dot = rest.find('.');
        if (dot == std::string::npos)
        {
            outBinding.attribute = (uint32_t(kMaterialPropertyFloat) << 30) |
                                   Facetry::GenerateFastPropertyName28BitHash(rest.c_str());
            return true;
        }
        if (rest.size() != dot + 2)
            return false;
        static const char kColor[] = "rgba";
        static const char kVector[] = "xyzw";
        const char letter = rest[dot + 1];
        uint32_t kind, component;
        if (const char* c = std::strchr(kColor, letter); c != nullptr && letter != '\0')
        {
            kind = kMaterialPropertyColor;
            component = static_cast<uint32_t>(c - kColor);
        }
        else if (const char* v = std::strchr(kVector, letter); v != nullptr && letter != '\0')
        {
            kind = kMaterialPropertyVector;
            component = static_cast<uint32_t>(v - kVector);
        }
        else
            return false;
        const std::string name = rest.substr(0, dot);
        outBinding.attribute =
            (kind << 30) | (component << 28) | Facetry::GenerateFastPropertyName28BitHash(name.c_str());
        return true;
    }
    int BindValue(Object&, const GenericBinding& binding, BoundCurve& outBound) const override
    {
        Facetry::FastPropertyName name;
        name.InitBy28BitHash(binding.attribute & 0x0FFFFFFF);
        outBound.boundValue = (static_cast<uint32_t>(name.index) & 0x0FFFFFFF) | (binding.attribute & 0xF0000000);
        return kBindFloatValue;
    }
    // The renderer's own block answers first, then the first of its
    // materials that has the property.
    float GetFloatValue(const BoundCurve& bound) const override
    {
        const Renderer* renderer = RendererOf(bound);
        const PropertyKey key = KeyOf(bound);
        if (const MaterialPropertyBlock* block = renderer->GetCustomProperties())
        {
            if (key.kind == kMaterialPropertyVector)
            {
                if (const float* value = block->FindVector(key.name))
                    return value[key.component];
            }
            else if (key.kind == kMaterialPropertyColor)
            {
                ColorRGBAf color;
                if (block->GetColor(key.name, color))
                    return Component(color, key.component);
            }
            else if (key.kind == kMaterialPropertyFloat)
            {
                if (const float* value = block->FindFloat(key.name))
                    return *value;
            }
        }
        for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
        {
            Vexel::Material* material = renderer->GetMaterial(slot);
            if (material == nullptr || !material->HasProperty(key.name))
                continue;
            if (key.kind == kMaterialPropertyFloat)
                return material->GetFloat(key.name);
            return Component(material->GetColor(key.name), key.component);
        }
        return 0.0f;
    }
    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        Renderer* renderer = RendererOf(bound);
        const PropertyKey key = KeyOf(bound);
        // A name no shader knows has no property id: it is not written,
        // lest all such names share one record.
        if (key.kind > kMaterialPropertyFloat || key.name.index == kUnknownPropertyID)
            return;
        MaterialPropertyBlock& block = renderer->GetPropertyBlockRememberToUpdateHash();
        if (key.kind == kMaterialPropertyVector)
            block.ReplacePartialFloatProperty(key.name, value, 4, key.component);
        else if (key.kind == kMaterialPropertyColor)
            block.ReplacePartialFloatColorProperty(key.name, value, 4, key.component);
        else
            block.ReplacePropertyFloat(key.name, value);
        renderer->ComputeCustomPropertiesHash();
    }
};

class BlendshapePropertyBinding : public IAnimationBinding
{
public:
    bool GenerateBinding(const std::string& attribute, bool pptrCurve, GenericBinding& outBinding) const override
    {
        if (pptrCurve || !BeginsWith(attribute, kBlendShapePrefix))
            return false;
        outBinding.attribute = BlendShapeNameHash(attribute.substr(std::strlen(kBlendShapePrefix)));
        return true;
    }
    int BindValue(Object& target, const GenericBinding& binding, BoundCurve& outBound) const override
    {
        Mesh* mesh = static_cast<SkinnedMeshRenderer&>(target).GetMesh();
        if (mesh == nullptr)
            return kUnbound;
        const int channel = GetChannelIndex(mesh->GetBlendShapeData(), binding.attribute);
        if (channel == -1)
            return kUnbound;
        outBound.boundValue = static_cast<uint32_t>(channel);
        return kBindFloatValue;
    }
    float GetFloatValue(const BoundCurve& bound) const override
    {
        return static_cast<SkinnedMeshRenderer*>(bound.targetObject)->GetBlendShapeWeight(bound.boundValue);
    }
    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        static_cast<SkinnedMeshRenderer*>(bound.targetObject)->SetBlendShapeWeight(bound.boundValue, value);
    }
    std::string SerializedPropertyPathToCurveAttribute(Object& target, const char* path) const override
    {
        const std::string text(path != nullptr ? path : "");
        long index = 0;
        if (!BeginsWith(text, kBlendShapeWeightPathPrefix) ||
            !ParseIndexAfter(text, std::strlen(kBlendShapeWeightPathPrefix), index) || index < 0 ||
            !target.IsDerivedFrom(SkinnedMeshRenderer::kClassID))
            return std::string();
        Mesh* mesh = static_cast<SkinnedMeshRenderer&>(target).GetMesh();
        if (mesh == nullptr || static_cast<size_t>(index) >= mesh->GetBlendShapeData().channels.size())
            return std::string();
        return std::string(kBlendShapePrefix) + GetChannelName(mesh->GetBlendShapeData(), static_cast<int>(index));
    }
    std::string CurveAttributeToSerializedPath(const BoundCurve& bound) const override
    {
        return std::string(kBlendShapeWeightPathPrefix) + std::to_string(bound.boundValue) + "]";
    }
};

RendererAnimationBinding* gRendererBinding = nullptr;
RendererMaterialAnimationBinding* gMaterialBinding = nullptr;
BlendshapePropertyBinding* gBlendShapeBinding = nullptr;
}

uint32_t BlendShapeNameHash(const std::string& text)
{
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

void InitializeRendererAnimationBindingInterface()
{
    if (gRendererBinding == nullptr)
        gRendererBinding = new RendererAnimationBinding();
    if (gMaterialBinding == nullptr)
        gMaterialBinding = new RendererMaterialAnimationBinding();
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    cache.RegisterIAnimationBinding(Renderer::kClassID, kBindRendererMaterialSlot, gRendererBinding);
    cache.RegisterIAnimationBinding(Renderer::kClassID, kBindRendererMaterialProperty, gMaterialBinding);
}

void CleanupRendererAnimationBindingInterface()
{
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    cache.UnregisterIAnimationBinding(Renderer::kClassID, kBindRendererMaterialSlot);
    cache.UnregisterIAnimationBinding(Renderer::kClassID, kBindRendererMaterialProperty);
    delete gRendererBinding;
    gRendererBinding = nullptr;
    delete gMaterialBinding;
    gMaterialBinding = nullptr;
}

void InitializeBlendShapeAnimationBindingInterface()
{
    if (gBlendShapeBinding == nullptr)
        gBlendShapeBinding = new BlendshapePropertyBinding();
    GetGenericAnimationBindingCache().RegisterIAnimationBinding(SkinnedMeshRenderer::kClassID, kBindBlendShapeWeight,
                                                                gBlendShapeBinding);
}

void CleanupBlendShapeAnimationBindingInterface()
{
    GetGenericAnimationBindingCache().UnregisterIAnimationBinding(SkinnedMeshRenderer::kClassID,
                                                                  kBindBlendShapeWeight);
    delete gBlendShapeBinding;
    gBlendShapeBinding = nullptr;
}

IAnimationBinding* GetRendererAnimationBinding()
{
    return gRendererBinding;
}

IAnimationBinding* GetRendererMaterialAnimationBinding()
{
    return gMaterialBinding;
}

IAnimationBinding* GetBlendshapePropertyBinding()
{
    return gBlendShapeBinding;
}
