// Resolving curve ids to targets and writing float results.
#include "Runtime/Animation/AnimationBinder.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Deformation/BlendShapes.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptComponents.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The single shared binder. It is reached through GetAnimationBinder, which creates it when it is
// still null.
AnimationBinder* gAnimationBinder = nullptr;

// The binder lives from the runtime's start to its end; one asked for
// outside the runtime is made on first use.
RegisterRuntimeInitializeAndCleanup gAnimationBinderRegistration(AnimationBinder::StaticInitialize,
                                                                 AnimationBinder::StaticDestroy, 0);

constexpr int kGameObjectClassID = 1;
constexpr int kTransformClassID = 4;
constexpr int kMaterialClassID = 21;
// Stands in for the material class when BindCurves looks for a component: a material is not a
// component, so its curves are bound through the renderer on the same game object.
constexpr int kRendererClassID = 25;
constexpr int kScriptClassID = 114;
constexpr int kSkinnedMeshRendererClassID = 137;

// The property name id takes bits 4 to 27 of the packed kind word, the
// component bits 28 to 31.
constexpr uint32_t kMaterialNameBits = 0xFFFFFFu;

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A material property below a renderer: "[index]." before it picks a
// material of the renderer's list, the rest is the property name and, for
// colours, vectors and texture transforms, one component. False when the
// attribute names none.
bool ParseMaterialAttribute(const std::string& attribute, int& materialIndex, uint32_t& kind,
                            std::string& propertyName, uint32_t& component)
{
    // Index 0 applies when there is no bracket. For example "[2]._Color.g" gives material 2,
    // property "_Color", the colour kind and component 1, while a plain "_Cutoff" gives material 0
    // and the float kind.
    materialIndex = 0;
    std::string path = attribute;
    if (!attribute.empty() && attribute[0] == '[')
    {
        // The first dot ends the index part. Without one there is no property name after the
        // bracket, so the attribute is refused.
        const size_t dot = attribute.find('.');
        if (dot == std::string::npos)
            return false;
        materialIndex = StringToInt(attribute.c_str() + 1);
        path = attribute.substr(dot + 1);
    }
    // This dot is looked for in what is left after the index, and it separates the property from
    // its component. A property with no dot is a single float.
    const size_t dot = path.find('.');
    component = 0;
    if (dot == std::string::npos)
    {
        kind = kBindMaterialFloat;
        propertyName = path;
        return true;
    }
    propertyName = path.substr(0, dot);
    // An attribute that ends in its dot yields a zero letter, which falls to the default case and
    // is refused.
    const char letter = dot + 1 < path.size() ? path[dot + 1] : '\0';
    // There is a dot at this point, so the attribute is not empty and back() is valid.
    const char last = attribute.back();
    kind = kBindMaterialColor;
    switch (letter)
    {
        case 'x':
            component = 0;
            return true;
        case 'r':
            // "r" is red only as the attribute's last letter.
            component = 0;
            return dot + 2 == path.size();
        case 'g':
        case 'y':
            component = 1;
            return true;
        case 'b':
        case 'z':
            component = 2;
            return true;
        case 'a':
        case 'w':
            component = 3;
            return true;
        // Scale takes components 0 and 1, offset 2 and 3, so one number selects among all four. A
        // property followed by ".offset.y" gives 3: 'o' picks the pair and the last letter, not
        // being 'x', picks its second half.
        case 's':
            kind = kBindMaterialScaleAndOffset;
            component = last == 'x' ? 0 : 1;
            return true;
        case 'o':
            kind = kBindMaterialScaleAndOffset;
            component = last == 'x' ? 2 : 3;
            return true;
        default:
            return false;
    }
}

// Whether address lies inside the size bytes from base.
bool Inside(const void* address, const void* base, size_t size)
{
    // Compared as integers, since ordering pointers into unrelated objects is not defined. The end
    // is exclusive: with base 0x100 and size 16, 0x10F is inside and 0x110 is not.
    const uintptr_t a = reinterpret_cast<uintptr_t>(address), b = reinterpret_cast<uintptr_t>(base);
    return a >= b && a - b < size;
}

// A script component's field written through a bound address must still
// be in the component or in its live script instance: a script bound again
// since the binding has a new instance, and the old address is gone.
bool StillInScriptComponent(const BoundCurveDeprecated& bound)
{
    // Targets that are not script components pass without a check, because their bound addresses
    // lie inside the object itself.
    if (bound.targetObject == nullptr || !bound.targetObject->IsDerivedFrom(kScriptClassID))
        return true;
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(bound.targetObject);
    if (Inside(bound.targetPtr, &behaviour, sizeof(MonoBehaviour)))
        return true;
    // The instance is fetched anew on each call, so the test is against the one alive now, not the
    // one seen when the curve was bound. A missing instance gives size 0 and the write is refused.
    vx::ScriptObject* instance = behaviour.GetInstance().Get();
    const int size = instance != nullptr ? scripting_class_instance_size(behaviour.GetClass()) : 0;
    return size > 0 && Inside(bound.targetPtr, instance, static_cast<size_t>(size));
}
}

// The script id counts only for the script class; for other classes a null script is passed on. An
// id that resolves to nothing, or to an object that is not a MonoScript, also ends up as null.
Vexel::Component* GetComponentWithScript(Vexel::GameObject& go, int classID, int script)
{
    const MonoScript* monoScript =
        classID == kScriptClassID ? dynamic_cast<MonoScript*>(Object::IDToPointerNoThreadCheck(script)) : nullptr;
    return Vexel::GetComponentWithScript(go, classID, monoScript);
}

// The classic ELF string hash. Each step shifts by four bits and adds a character, so "ab" gives
// 0x61, then 0x610 + 0x62 = 0x672. The top four bits are always cleared again, which keeps the
// result below 2^28.
uint32_t ElfHash(const char* text)
{
    uint32_t h = 0;
    for (const char* p = text; *p != '\0'; ++p)
    {
        // The cast through signed char makes bytes above 127 count as negative on each platform,
        // whether or not plain char is signed there, so the same text hashes alike everywhere.
        h = (h << 4) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
        const uint32_t g = h & 0xF0000000u;
        // Folds the four overflowing bits back into bits 4 to 7 and clears them at the top, so
        // that they still affect the result.
        h ^= g ^ (g >> 24);
    }
    return h;
}

// Class and script do not enter the hash, so curves with the same path and attribute on different
// components collide and must be told apart by comparing the ids. Call this again after changing
// path or attribute.
void CurveID::CalculateHash()
{
    hash = ElfHash(path.c_str()) ^ 4u ^ ElfHash(attribute.c_str());
    // The values 0 and 1 are kept for the lookup's reserved keys. They arise when the two text
    // hashes differ by exactly 4 or 5 under exclusive or, and both are moved to 2, which costs at
    // most a collision.
    if (hash < 2)
        hash = 2;
}

AnimationBinder::AnimationBinder() = default;
AnimationBinder::~AnimationBinder() = default;

// Does nothing when a binder already exists, so an earlier first use through GetAnimationBinder
// does not lead to a second one.
void AnimationBinder::StaticInitialize()
{
    if (gAnimationBinder == nullptr)
        gAnimationBinder = VX_NEW(AnimationBinder, kMemAnimation)();
}

void AnimationBinder::StaticDestroy()
{
    VX_DELETE(gAnimationBinder, kMemAnimation);
    // With the pointer reset, a later GetAnimationBinder makes a new binder instead of returning
    // the deleted one.
    gAnimationBinder = nullptr;
}

AnimationBinder& GetAnimationBinder()
{
    if (gAnimationBinder == nullptr)
        AnimationBinder::StaticInitialize();
    return *gAnimationBinder;
}

// Must run on a new lookup before any insert, because this kind of hash table needs its empty key
// first. The empty and the deleted key also have to differ from each other.
void AnimationBinder::InitCurveIDLookup(CurveIDLookup& lookup)
{
    // Real hashes are never below 2, so no curve id equals these keys.
    CurveID empty("", -1, "", 0, 0);
    lookup.set_empty_key(empty);
    empty.hash = 1;
    lookup.set_deleted_key(empty);
    lookup.resize(1024);
}

// Numbers the ids in order of first insertion. Three different ids get 0, 1 and 2; inserting the
// second again returns 1 and leaves the size at 3. The numbers stay dense only while nothing is
// erased, and BindCurves uses them directly as array indices.
unsigned AnimationBinder::InsertCurveIDIntoLookup(CurveIDLookup& lookup, const CurveID& id)
{
    const unsigned next = static_cast<unsigned>(lookup.size());
    return lookup.insert(std::make_pair(id, next)).first->second;
}

// The tree is generated from the first object seen of a class and then serves all others of it, so
// only offsets, not addresses, may be taken from it. The binder keeps ownership of the returned
// tree.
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

// Turns an attribute into an address and a packed kind word. Special cases come first, and what
// they do not match, apart from material curves, is searched for in the target's type tree. On
// failure the outputs stay null and kUnbound.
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
        // The channel index goes above the four kind bits: channel 3 adds 0x30 to the kind. An
        // unknown shape name or a missing mesh gives -1 and falls through to the type tree.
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
    // No address is kept for a material. The pointer slot carries the material's index in the
    // renderer's list, and the material itself is fetched at each write. With name id 37 and
    // component 2 the word is the kind plus 0x20000250.
    if (classID == kMaterialClassID)
    {
        int materialIndex = 0;
        uint32_t kind = kUnbound, component = 0;
        std::string propertyName;
        if (!ParseMaterialAttribute(attribute, materialIndex, kind, propertyName, component))
            return false;
        const Facetry::FastPropertyName name(propertyName.c_str());
        // A name id the packed word cannot hold is no material property.
        if (name.index < 0 || static_cast<uint32_t>(name.index) > kMaterialNameBits)
            return false;
        *targetType = kind | (static_cast<uint32_t>(name.index) << 4) | (component << 28);
        *targetPtr = reinterpret_cast<void*>(static_cast<intptr_t>(materialIndex));
        return true;
    }

    // A script component's tree holds the fields of its script, whose
    // layout is the script's: made for this call, not kept.
    std::unique_ptr<TypeTree> scriptTree;
    const TypeTree* tree = nullptr;
    MonoBehaviour* behaviour = nullptr;
    // The field layout depends on the script, not on the class id that scripts share, so the tree
    // cache keyed by class cannot serve here.
    if (classID == kScriptClassID)
    {
        behaviour = dynamic_cast<MonoBehaviour*>(target);
        if (behaviour == nullptr)
            return false;
        scriptTree = std::make_unique<TypeTree>();
        GenerateTypeTree(*target, scriptTree.get());
        tree = scriptTree.get();
    }
    else
        // Keyed by the target's own class: a derived class lays its fields
        // out differently from the class the curve names.
        tree = TypeTreeOf(target->GetClassID(), *target);
    const TypeTree* node = tree != nullptr ? FindAttributeInTypeTreeNoArrays(*tree, attributeText) : nullptr;
    if (node == nullptr)
        return false;
    // Only fields inside the object itself, or inside a script
    // component's live instance, can be written through it.
    void* address = nullptr;
    // An offset of zero or more is relative to the target. A script field has no such offset and
    // gives a direct address, which is accepted only inside the live instance.
    if (node->m_ByteOffset >= 0)
        address = reinterpret_cast<uint8_t*>(target) + node->m_ByteOffset;
    else if (behaviour != nullptr)
    {
        vx::ScriptObject* instance = behaviour->GetInstance().Get();
        const int size = instance != nullptr ? scripting_class_instance_size(behaviour->GetClass()) : 0;
        if (size > 0 && Inside(node->m_DirectPtr, instance, static_cast<size_t>(size)))
            address = node->m_DirectPtr;
    }
    if (address == nullptr)
        return false;
    // The field's declared type decides how a value will be written. The two PPtr kinds can be
    // bound, but SetFloatValue has no case for them and returns false.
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
    *targetPtr = address;
    return true;
}

// Clears the flag on the whole hierarchy, so that marks from an earlier binding do not turn up as
// roots in the next.
void ClearTransformTemporaryFlag(Transform& transform)
{
    transform.SetTemporaryFlags(false);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        ClearTransformTemporaryFlag(*transform.GetChild(i));
}

// Collects the topmost flagged transforms. The walk stops at a flagged one, so no root lies below
// another: if a hip and the knee under it are both flagged, only the hip is listed.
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

// Rebuilds the outputs from scratch. Hash table order does not matter, since each result goes to
// the index stored with its id. A curve whose path, component or attribute cannot be resolved
// keeps a default entry, so indices never shift.
void AnimationBinder::BindCurves(const CurveIDLookup& lookup, Transform& root,
                                 dynamic_array<BoundCurveDeprecated>& bound, std::vector<Transform*>& transformRoots,
                                 int& affectedMask)
{
    bound.clear();
    bound.resize_initialized(lookup.size());
    transformRoots.clear();
    affectedMask = 0;
    // Has to come before the loop, which sets the flags that CalculateTransformRoots reads at the
    // end.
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
        else if (id.classID == kMaterialClassID)
            target = GetComponentWithScript(*go, kRendererClassID, id.script);
        else
            target = GetComponentWithScript(*go, id.classID, id.script);
        if (target == nullptr)
            continue;
        void* pointer = nullptr;
        uint32_t type = kUnbound;
        if (!CalculateTargetPtr(id.classID, target, id.attribute.c_str(), &pointer, &type))
            continue;
        // Reached only after the attribute was resolved, so unbound curves neither mark a
        // transform nor widen the mask. The bits are 1 for position, 2 for rotation and 8 for
        // scale: position and scale curves together give 9.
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
        // Filled in only when all lookups have succeeded, so an entry is either complete or left
        // at its default.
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

// Returns whether the value was written. The target object must still be alive, because its raw
// pointer is used without being looked up again by instance id.
bool AnimationBinder::SetFloatValue(const BoundCurveDeprecated& bound, float value)
{
    switch (bound.GetKind())
    {
        case kBindFloat:
            if (!StillInScriptComponent(bound))
                return false;
            *static_cast<float*>(bound.targetPtr) = value;
            return true;
        // Values within 0.001 of zero count as false, others as true, negative ones included:
        // 0.0005 writes 0, while 0.5 and -1 write 1. A blend from 0 to 1 thus turns true almost at
        // once.
        case kBindFloatToBool:
            if (!StillInScriptComponent(bound))
                return false;
            *static_cast<uint8_t*>(bound.targetPtr) = (value > 0.001f || value < -0.001f) ? 1 : 0;
            return true;
        case kBindMaterialFloat:
        case kBindMaterialColor:
        case kBindMaterialScaleAndOffset:
        {
            Renderer& renderer = *static_cast<Renderer*>(bound.targetObject);
            const int index = static_cast<int>(reinterpret_cast<intptr_t>(bound.targetPtr));
            // The material count may have changed since the curve was bound, so the index is
            // tested at each write.
            if (index >= renderer.GetMaterialCount())
                return false;
            // The renderer's own copy: animating a property makes its
            // material unique to it.
            Vexel::Material* material = renderer.GetAndAssignInstantiatedMaterial(index, true);
            if (material == nullptr)
                return false;
            // Undoes the packing of CalculateTargetPtr: the mask drops the component bits above
            // the name id, and the shift by 28 leaves the component alone.
            const Facetry::FastPropertyName name =
                Facetry::FastPropertyName::FromIndex(static_cast<int>((bound.targetType >> 4) & kMaterialNameBits));
            const int component = static_cast<int>(bound.targetType >> 28);
            if (bound.GetKind() == kBindMaterialFloat)
                material->SetFloat(name, value);
            else if (bound.GetKind() == kBindMaterialColor)
                material->SetColorIndexed(name, component, value);
            else
                material->SetTextureScaleAndOffsetIndexed(name, component, value);
            return true;
        }
        case kBindBlendShape:
            // No mask is needed here, as the channel fills all the bits above the kind.
            static_cast<SkinnedMeshRenderer*>(bound.targetObject)->SetBlendShapeWeight(bound.targetType >> 4, value);
            return true;
        case kBindGameObjectActive:
            // Uses the same threshold as bool fields, but goes through the setter instead of
            // writing to memory.
            static_cast<Vexel::GameObject*>(bound.targetObject)->SetSelfActive(value > 0.001f || value < -0.001f);
            return true;
        default:
            return false;
    }
}
