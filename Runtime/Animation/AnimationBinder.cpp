// Resolving curve ids to targets and writing float results.
#include "Runtime/Animation/AnimationBinder.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Deformation/BlendShapes.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

namespace
{
AnimationBinder* gAnimationBinder = nullptr;

constexpr int kGameObjectClassID = 1;
constexpr int kTransformClassID = 4;
constexpr int kScriptClassID = 114;
constexpr int kSkinnedMeshRendererClassID = 137;

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }
}

Vexel::Component* GetComponentWithScript(Vexel::GameObject& go, int classID, int script)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Vexel::Component* component = go.GetComponentPtrAtIndex(i);
        if (component == nullptr || !component->IsDerivedFrom(classID))
            continue;
        if (classID == kScriptClassID)
        {
            MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(component);
            if (behaviour == nullptr || behaviour->GetScript().GetInstanceID() != script)
                continue;
        }
        return component;
    }
    return nullptr;
}

uint32_t ElfHash(const char* text)
{
    uint32_t h = 0;
    for (const char* p = text; *p != '\0'; ++p)
    {
        h = (h << 4) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
        const uint32_t g = h & 0xF0000000u;
        h ^= g ^ (g >> 24);
    }
    return h;
}

void CurveID::CalculateHash()
{
    hash = ElfHash(path.c_str()) ^ 4u ^ ElfHash(attribute.c_str());
    if (hash < 2)
        hash = 2;
}

AnimationBinder::AnimationBinder() = default;
AnimationBinder::~AnimationBinder() = default;

void AnimationBinder::StaticInitialize()
{
    if (gAnimationBinder == nullptr)
        gAnimationBinder = new AnimationBinder();
}

void AnimationBinder::StaticDestroy()
{
    delete gAnimationBinder;
    gAnimationBinder = nullptr;
}

AnimationBinder& GetAnimationBinder()
{
    if (gAnimationBinder == nullptr)
        AnimationBinder::StaticInitialize();
    return *gAnimationBinder;
}

void AnimationBinder::InitCurveIDLookup(CurveIDLookup& lookup)
{
    lookup.clear();
    lookup.reserve(1024);
}

unsigned AnimationBinder::InsertCurveIDIntoLookup(CurveIDLookup& lookup, const CurveID& id)
{
    const unsigned next = static_cast<unsigned>(lookup.size());
    return lookup.emplace(id, next).first->second;
}

const TypeTree* AnimationBinder::TypeTreeOf(int classID, Object& target)
{
    std::unique_ptr<TypeTree>& cached = m_ClassIDToTypeTree[classID];
    if (cached == nullptr)
    {
        cached = std::make_unique<TypeTree>();
        GenerateTypeTree(target, cached.get());
    }
    return cached.get();
}

bool AnimationBinder::CalculateTargetPtr(int classID, Object* target, const char* attributeText, void** targetPtr,
                                         uint32_t* targetType)
{
    *targetPtr = nullptr;
    *targetType = kUnbound;
    if (target == nullptr)
        return false;
    const std::string attribute = attributeText;
    if (classID == kGameObjectClassID && attribute == "m_IsActive")
    {
        *targetType = kBindGameObjectActive;
        *targetPtr = target;
        return true;
    }
    if (classID == kTransformClassID)
    {
        Transform* transform = static_cast<Transform*>(target);
        if (attribute == "m_LocalPosition")
        {
            *targetType = kBindTransformPosition;
            *targetPtr = const_cast<Vector3f*>(&transform->GetLocalPosition());
            return true;
        }
        if (attribute == "m_LocalRotation")
        {
            *targetType = kBindTransformRotation;
            *targetPtr = const_cast<Quaternionf*>(&transform->GetLocalRotation());
            return true;
        }
        if (attribute == "m_LocalScale")
        {
            *targetType = kBindTransformScale;
            *targetPtr = const_cast<Vector3f*>(&transform->GetLocalScale());
            return true;
        }
    }
    if (classID == kSkinnedMeshRendererClassID && StartsWith(attribute, "blendShape."))
    {
        SkinnedMeshRenderer* renderer = dynamic_cast<SkinnedMeshRenderer*>(target);
        Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
        const int channel = mesh != nullptr ? GetChannelIndex(mesh->GetBlendShapeData(), attribute.substr(11)) : -1;
        if (channel >= 0)
        {
            *targetType = kBindBlendShape | (static_cast<uint32_t>(channel) << 4);
            *targetPtr = renderer;
            return true;
        }
    }
    // Material properties need the renderer's own copy of a material,
    // which this engine's renderers do not make, and a script component's
    // fields live in its script instance, not at an offset of the
    // component: both stay unbound rather than written somewhere wrong.
    if (classID == 21 || classID == kScriptClassID)
        return false;

    // Keyed by the target's own class: a derived class lays its fields out
    // differently from the class the curve names.
    const TypeTree* tree = TypeTreeOf(target->GetClassID(), *target);
    const TypeTree* node = tree != nullptr ? FindAttributeInTypeTreeNoArrays(*tree, attributeText) : nullptr;
    if (node == nullptr)
        return false;
    // Only fields inside the object itself can be written through it.
    if (node->m_ByteOffset < 0)
        return false;
    if (node->m_Type == "float")
        *targetType = kBindFloat;
    else if (node->m_Type == "bool" || (node->m_Type == "UInt8" && (node->m_MetaFlag & 0x100) != 0))
        *targetType = kBindFloatToBool;
    else if (node->m_Type == "PPtr<Material>")
        *targetType = kBindMaterialPPtr;
    else if (node->m_Type == "PPtr<Sprite>")
        *targetType = kBindSpritePPtr;
    else
        return false;
    *targetPtr = reinterpret_cast<uint8_t*>(target) + node->m_ByteOffset;
    return true;
}

void ClearTransformTemporaryFlag(Transform& transform)
{
    transform.SetTemporaryFlags(false);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        ClearTransformTemporaryFlag(*transform.GetChild(i));
}

void CalculateTransformRoots(Transform& transform, std::vector<Transform*>& roots)
{
    if (transform.GetTemporaryFlags())
    {
        roots.push_back(&transform);
        return;
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CalculateTransformRoots(*transform.GetChild(i), roots);
}

void AnimationBinder::BindCurves(const CurveIDLookup& lookup, Transform& root,
                                 dynamic_array<BoundCurveDeprecated>& bound, std::vector<Transform*>& transformRoots,
                                 int& affectedMask)
{
    bound.clear();
    bound.resize_initialized(lookup.size());
    transformRoots.clear();
    affectedMask = 0;
    ClearTransformTemporaryFlag(root);
    for (const auto& entry : lookup)
    {
        const CurveID& id = entry.first;
        BoundCurveDeprecated& out = bound[entry.second];
        out = BoundCurveDeprecated();
        Transform* transform = id.path.empty() ? &root : FindRelativeTransformWithPath(root, id.path.c_str());
        Vexel::GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (go == nullptr)
            continue;
        Object* target = nullptr;
        if (id.classID == kGameObjectClassID)
            target = go;
        else if (id.classID == 21)
            target = GetComponentWithScript(*go, 25, id.script);
        else
            target = GetComponentWithScript(*go, id.classID, id.script);
        if (target == nullptr)
            continue;
        void* pointer = nullptr;
        uint32_t type = kUnbound;
        if (!CalculateTargetPtr(id.classID, target, id.attribute.c_str(), &pointer, &type))
            continue;
        if (id.classID == kTransformClassID)
        {
            transform->SetTemporaryFlags(true);
            if ((affectedMask & 1) == 0 && StartsWith(id.attribute, "m_LocalPosition"))
                affectedMask |= 1;
            if ((affectedMask & 2) == 0 && StartsWith(id.attribute, "m_LocalRotation"))
                affectedMask |= 2;
            if ((affectedMask & 8) == 0 && StartsWith(id.attribute, "m_LocalScale"))
                affectedMask |= 8;
        }
        out.targetInstanceID = target->GetInstanceID();
        out.targetPtr = pointer;
        out.targetType = type;
        out.targetObject = target;
    }
    CalculateTransformRoots(root, transformRoots);
}

void AnimationBinder::RemoveUnboundCurves(const CurveIDLookup& lookup, dynamic_array<BoundCurveDeprecated>& bound)
{
    // Every lookup index keeps addressing its own entry; consumers skip
    // kind 0.
    if (bound.size() != lookup.size())
        bound.resize_initialized(lookup.size());
}

bool AnimationBinder::SetFloatValue(const BoundCurveDeprecated& bound, float value)
{
    switch (bound.GetKind())
    {
        case kBindFloat:
            *static_cast<float*>(bound.targetPtr) = value;
            return true;
        case kBindFloatToBool:
            *static_cast<uint8_t*>(bound.targetPtr) = (value > 0.001f || value < -0.001f) ? 1 : 0;
            return true;
        case kBindBlendShape:
            static_cast<SkinnedMeshRenderer*>(bound.targetObject)->SetBlendShapeWeight(bound.targetType >> 4, value);
            return true;
        case kBindGameObjectActive:
            static_cast<Vexel::GameObject*>(bound.targetObject)->SetSelfActive(value > 0.001f || value < -0.001f);
            return true;
        default:
            return false;
    }
}
