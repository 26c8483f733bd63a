// The state-machine animator's curves bound to their targets: component
// fields found through each class's type tree, a game object's active
// state, handlers' properties; and reading and writing bound values.
// Beside the registry of handlers (GenericAnimationBindingCache.cpp), in
// the animation library because path hashes are the Kinetra library's.
#include "Runtime/Animation/GenericAnimationBindingCache.h"

#include <algorithm>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Kinetra/generic/crc32.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

namespace VexelEngine
{
namespace Animation
{
// Takes and returns the running state without complementing it, so pieces can be chained: "a", "."
// and "b" appended in turn give the same state as "a.b" in one call. The caller complements the
// final state to get the hash.
uint32_t AppendHashState(uint32_t state, const char* bytes, size_t length)
{
    const uint32_t* table = Kinetra::GetCrc32Table().table;
    for (size_t i = 0; i < length; ++i)
        state = table[(state ^ static_cast<uint8_t>(bytes[i])) & 0xFFu] ^ (state >> 8);
    return state;
}

namespace
{
int TypeTreeBindType(const TypeTree& node)
{
    // This flag rules a field out before its type is looked at.
    if ((node.m_MetaFlag & 0x800000) != 0)
        return kUnboundCurve;
    if (node.m_Type == "float")
        return kBindFloat;
    // A UInt8 field counts as a bool only when its 0x100 flag is set; without it the field is not
    // bindable.
    if (node.m_Type == "bool" || (node.m_Type == "UInt8" && (node.m_MetaFlag & 0x100) != 0))
        return kBindBool;
    return kUnboundCurve;
}

// The fields of a script instance, when a tree of one is walked.
struct ScriptInstanceFields
{
    ScriptingClassPtr klass;
    uint8_t* instance;
    size_t instanceSize;
};

// The distance of an address from the script instance; −1 when it lies
// outside it.
int32_t InstanceDistance(const ScriptInstanceFields& script, const void* address)
{
    // The subtraction is unsigned, so an address below the instance wraps to a huge distance and
    // one comparison covers both ends. For an instance at 1000 with 48 bytes, address 1040 gives
    // 40, while 1048 and 996 both give -1. A size of 0 rejects every address.
    const uintptr_t distance = reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(script.instance);
    return address != nullptr && distance < script.instanceSize ? static_cast<int32_t>(distance) : -1;
}

// A top-level field of the script that holds an engine object (not a
// script component): bound as an object reference of that class.
void CollectReferenceField(const ScriptInstanceFields& script, const std::string& name, uint32_t hash,
                           std::vector<CachedBinding>& out)
{
    // The field is looked up by name in the script class, which is why only top-level names are
    // passed here. A static field is refused because it has no place inside the instance, and a
    // type must offer both storeObject and heldObject, since reading and writing the bound curve
    // go through them.
    ScriptingFieldPtr field = scripting_class_get_field_from_name(script.klass, name.c_str());
    if (field == nullptr || field->IsStatic() || field->address == nullptr || field->type.kind != vx::kTypeClass ||
        field->type.storeObject == nullptr || field->type.heldObject == nullptr)
        return;
    // The class id found here is what BindCurve later returns as the value kind. Fields whose
    // class maps to 0, -1 or the script component id 114 get no binding.
    const int classID = Scripting::GetClassIDFromScriptingClass(&field->type.Class());
    if (classID == 0 || classID == -1 || classID == 114)
        return;
    const int32_t distance = InstanceDistance(script, field->address(script.instance));
    // The entry keeps a pointer to the field's type, not a copy, so it depends on the script class
    // staying alive. DidReloadDomain drops these tables for that reason.
    if (distance != -1)
        out.push_back({hash, distance, kBindObjectReference, classID, &field->type});
}

// The hash continues the parent's path with "." and the field's name.
// With a script instance, only fields inside the instance count, at their
// distance from it: a script component's own fields are not the script's.
void CollectFieldBindings(const TypeTree& node, uint32_t parentState, bool topLevel,
                          const ScriptInstanceFields* script, std::vector<CachedBinding>& out)
{
    // A top-level name starts the path and gets no dot. A field r below m_Color is hashed as
    // "m_Color.r".
    uint32_t state = parentState;
    if (!topLevel)
        state = AppendHashState(state, ".", 1);
    state = AppendHashState(state, node.m_Name.data(), node.m_Name.size());
    const int type = TypeTreeBindType(node);
    if (script == nullptr)
    {
        // An offset of -1 means the field has no place to bind. The complemented state goes into
        // the table, while the children below continue from the state as it is.
        if (type != kUnboundCurve && node.m_ByteOffset != -1)
            out.push_back({~state, node.m_ByteOffset, type, -1, nullptr});
    }
    else
    {
        // The node's address is turned into a distance from this one instance, so that the entry
        // serves other instances of the same class too.
        const int32_t distance = type != kUnboundCurve ? InstanceDistance(*script, node.m_DirectPtr) : -1;
        if (distance != -1)
            out.push_back({~state, distance, type, -1, nullptr});
        else if (topLevel)
            CollectReferenceField(*script, node.m_Name, ~state, out);
    }
    // Children are visited even when the node itself was not bound, because a struct has no
    // bindable type of its own but may hold floats and bools.
    for (const TypeTree& child : node.m_Children)
        CollectFieldBindings(child, state, false, script, out);
}

// The fields collected from the class's type tree, sorted by hash, in one
// block with their header.
CachedComponentBindings* GenerateComponentBinding(int classID, const ScriptInstanceFields* script, ::Object& component)
{
    // The tree is local, so everything a table needs is copied into the entries before it goes.
    TypeTree tree;
    GenerateTypeTree(component, &tree, 0);
    std::vector<CachedBinding> fields;
    // The root node is skipped and the walk begins at its children, so the component's own name is
    // not part of any path.
    for (const TypeTree& field : tree.m_Children)
        CollectFieldBindings(field, 0xFFFFFFFFu, true, script, fields);
    // BindCurve searches by bisection, which only works on entries in ascending hash order.
    std::sort(fields.begin(), fields.end(),
              [](const CachedBinding& a, const CachedBinding& b) { return a.propertyHash < b.propertyHash; });

    // The entries begin directly behind the header. This check makes sure that position is aligned
    // for them.
    static_assert(sizeof(CachedComponentBindings) % alignof(CachedBinding) == 0);
    // One allocation holds both parts, so freeing the table's address frees the entries as well. A
    // class without bindable fields still gets a header, with a count of 0, and is not walked
    // again.
    void* block = VX_MALLOC(kMemAnimation, sizeof(CachedComponentBindings) + fields.size() * sizeof(CachedBinding));
    CachedComponentBindings* table = static_cast<CachedComponentBindings*>(block);
    table->scriptClass = script != nullptr ? script->klass : nullptr;
    table->classID = classID;
    table->bindingCount = fields.size();
    table->bindings = reinterpret_cast<CachedBinding*>(table + 1);
    std::copy(fields.begin(), fields.end(), table->bindings);
    return table;
}
}  // namespace

// Made once per class: a class's layout does not change while the program
// runs.
const CachedComponentBindings* GenericAnimationBindingCache::GetComponentBindings(int classID, ::Object& component)
{
    // The id indexes a fixed table, so this test must come before the lookup.
    if (classID < 0 || classID >= kClassTableSize)
        return nullptr;
    // The component only serves as a sample of its class. Later calls return the stored table and
    // do not look at the component passed to them.
    if (m_ClassBindings[classID] == nullptr)
        m_ClassBindings[classID] = GenerateComponentBinding(classID, nullptr, component);
    return m_ClassBindings[classID];
}

// A script's fields' tree depends on the script, so the tree is made for
// the class's first component and not kept.
const CachedComponentBindings* GenericAnimationBindingCache::GetScriptBindings(int classID, ::Object& component,
                                                                               ScriptingClassPtr scriptClass,
                                                                               uint8_t* instance)
{
    // Tables are told apart by the script class alone, since script components share one class id.
    for (const CachedComponentBindings* table : m_ScriptBindings)
        if (table->scriptClass == scriptClass)
            return table;
    // A size that is zero or negative becomes 0. InstanceDistance then rejects every field and the
    // table comes out empty.
    const int size = scripting_class_instance_size(scriptClass);
    const ScriptInstanceFields script{scriptClass, instance, size > 0 ? static_cast<size_t>(size) : 0};
    m_ScriptBindings.push_back(GenerateComponentBinding(classID, &script, component));
    // The list holds pointers, so a table handed out earlier keeps its address when the list
    // grows. It stays valid until the script bindings are cleared.
    return m_ScriptBindings.back();
}

namespace
{
// Constructing this object at program start registers the pair with the runtime, so no other code
// in the file has to call them.
RegisterRuntimeInitializeAndCleanup gBindingCacheRegistration(&InitializeGenericAnimationBindingCache,
                                                              &CleanupGenericAnimationBindingCache, 0);

int BindCurve(const CachedComponentBindings& table, const GenericBinding& binding, ::Object& target, uint8_t* base,
              BoundCurve& bound)
{
    // Both ends of the search are plain pointers. With no entries they are equal, and the search
    // ends at once as not found.
    const CachedBinding* end = table.bindings + table.bindingCount;
    const CachedBinding* found =
        std::lower_bound(static_cast<const CachedBinding*>(table.bindings), end, binding.attribute,
                         [](const CachedBinding& c, uint32_t hash) { return c.propertyHash < hash; });
    // The search returns the first entry whose hash is not smaller, which may belong to another
    // field, so equality has to be tested as well.
    if (found == end || found->propertyHash != binding.attribute)
    {
        bound.targetType = kUnboundCurve;
        return kUnbound;
    }
    // The curve takes over everything it needs from the entry and keeps no pointer into the table,
    // so clearing the tables leaves the target address of bound curves as it was. The base must be
    // the same kind of address the offsets were measured from: the component or the script
    // instance.
    bound.targetPtr = base + found->offset;
    bound.targetType = found->bindType;
    bound.targetObject = &target;
    bound.fieldType = found->fieldType;
    // The curve's kind must match the field's: float curves drive bool and float fields, reference
    // curves drive object references only.
    if (!binding.isPPtrCurve && found->bindType == kBindBool)
        return kBindBoolValue;
    if (!binding.isPPtrCurve && found->bindType == kBindFloat)
        return kBindFloatValue;
    if (binding.isPPtrCurve && found->bindType == kBindObjectReference)
        return found->classID;
    // The fields were filled in before the kinds were compared, so a mismatch resets the whole
    // curve and no address is left behind in it.
    bound = BoundCurve();
    return kUnbound;
}

// The script component running the binding's script, when the binding's
// script is one.
::MonoBehaviour* ScriptComponentOf(const GenericBinding& binding, Vexel::GameObject& go)
{
    ::Object* script = ::Object::IDToPointerNoThreadCheck(binding.script);
    if (script == nullptr || !script->IsDerivedFrom(115))
        return nullptr;
    // The result is null when the lookup finds nothing or finds something that is no
    // MonoBehaviour; callers test for that.
    return dynamic_cast<::MonoBehaviour*>(GetComponentWithScript(go, 114, binding.script));
}

int BindCustom(const GenericBinding& binding, ::Transform& target, BoundCurve& bound)
{
    IAnimationBinding* handler = GetGenericAnimationBindingCache().GetIAnimationBinding(binding.customType);
    Vexel::GameObject* go = target.GetGameObjectPtr();
    ::Object* component = nullptr;
    // Script components all have class id 114, so the id alone cannot pick one. The binding's
    // script decides which component is meant.
    if (go != nullptr)
        component = binding.classID == 114 ? ScriptComponentOf(binding, *go)
                                           : go->QueryComponentImplementation(binding.classID);
    if (handler == nullptr || component == nullptr)
        return kUnbound;
    // The handler works on a copy, so a failed BindValue leaves the caller's curve as it was.
    BoundCurve candidate = bound;
    candidate.targetPtr = nullptr;
    // The custom type doubles as the curve's target type. A value that matches none of the named
    // kinds sends the get and set functions below to their default branch, which calls
    // customBinding.
    candidate.targetType = binding.customType;
    candidate.customBinding = handler;
    candidate.targetObject = component;
    const int kind = handler->BindValue(*component, binding, candidate);
    if (kind == kUnbound)
        return kUnbound;
    bound = candidate;
    return kind;
}
// A float or bool field of the script the binding names, in the script
// instance of that script's component.
int BindScript(const GenericBinding& binding, ::Transform& target, BoundCurve& bound)
{
    bound.targetType = kUnboundCurve;
    Vexel::GameObject* go = target.GetGameObjectPtr();
    ::MonoBehaviour* behaviour = go != nullptr ? ScriptComponentOf(binding, *go) : nullptr;
    // The component keeps its instance: the bound address lives as long
    // as the component, whose destruction clears the bound curve.
    const ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetInstance() : ScriptingObjectPtr();
    // The order of the tests matters: without a component the instance is null as well, so
    // behaviour is not dereferenced.
    if (instance.Get() == nullptr || behaviour->GetClass() == nullptr)
        return kUnbound;
    // Offsets in a script table count from the instance, not from the component, so the instance's
    // address is the base for both building the table and binding.
    uint8_t* base = reinterpret_cast<uint8_t*>(instance.Get());
    const CachedComponentBindings* table =
        GetGenericAnimationBindingCache().GetScriptBindings(binding.classID, *behaviour, behaviour->GetClass(), base);
    return BindCurve(*table, binding, *behaviour, base, bound);
}
}  // namespace

int BindGeneric(const GenericBinding& binding, ::Transform& target, BoundCurve& bound)
{
    // A custom type takes precedence over the class id, so handlers can also serve classes that
    // the switch below treats specially.
    if (binding.customType != 0)
        return BindCustom(binding, target, bound);
    switch (binding.classID)
    {
        case 114: return BindScript(binding, target, bound);
        // Reported as a float value although no target is set; the curve passed in is left
        // untouched.
        case 95: return kBindFloatValue;
        case 1:
        {
            // The animated object cannot switch itself off.
            if (binding.attribute != GetGenericAnimationBindingCache().GetIsActiveHash() || binding.path == 0 ||
                target.GetGameObjectPtr() == nullptr)
                return kUnbound;
            // The active state has no address to write to. It is reached through the game object's
            // own methods, so only targetObject is set.
            bound.targetPtr = nullptr;
            bound.targetType = kBindGameObjectActive;
            bound.targetObject = target.GetGameObjectPtr();
            return kBindBoolValue;
        }
        default: break;
    }
    // Ids from data past the class table name no engine class.
    bound.targetType = kUnboundCurve;
    // The range is tested before the id is used for the component lookup and the table.
    if (binding.classID < 0 || binding.classID >= GenericAnimationBindingCache::kClassTableSize)
        return kUnbound;
    Vexel::GameObject* go = target.GetGameObjectPtr();
    ::Object* component = go != nullptr ? go->QueryComponentImplementation(binding.classID) : nullptr;
    if (component == nullptr)
        return kUnbound;
    // The component found on this object is also the sample from which its class's table is built
    // on first use.
    const CachedComponentBindings* table =
        GetGenericAnimationBindingCache().GetComponentBindings(binding.classID, *component);
    return BindCurve(*table, binding, *component, reinterpret_cast<uint8_t*>(component), bound);
}

int BindPPtrGeneric(const GenericBinding& binding, ::Transform& target, BoundCurve& bound)
{
    if (binding.customType != 0)
        return BindCustom(binding, target, bound);
    // BindCurve checks isPPtrCurve, so a script's float field is not bound by a reference curve
    // here.
    if (binding.classID == 114)
        return BindScript(binding, target, bound);
    return kUnbound;
}

bool SetBoundCurveFloatValue(const BoundCurve& bound, float value)
{
    // Turns the curve's value into a switch with a small dead zone: 0.0005 is off, 0.5 and -0.5
    // are on. A NaN fails both comparisons and counts as off.
    const bool on = value > 0.001f || value < -0.001f;
    switch (bound.targetType)
    {
        case kUnboundCurve: return false;
        case kBindGameObjectActive:
            static_cast<Vexel::GameObject*>(bound.targetObject)->SetSelfActive(on);
            // The new state goes through SetSelfActive and not through a field write, so no change
            // is reported to the caller.
            return false;
        case kBindBool:
        {
            uint8_t& byte = *static_cast<uint8_t*>(bound.targetPtr);
            const uint8_t old = byte;
            // The byte is normalised to 0 or 1. A stored 2 that is switched on becomes 1 and is
            // reported as a change.
            byte = on ? 1 : 0;
            return old != byte;
        }
        case kBindFloat:
        {
            float& field = *static_cast<float*>(bound.targetPtr);
            // The comparison is exact, with no tolerance. A NaN compares unequal even to itself,
            // so writing one is reported as a change each time.
            const bool changed = field != value;
            field = value;
            return changed;
        }
        default:
            // Object-reference curves also end up here when given a float. BindCurve sets no
            // handler for them, so nothing is written.
            if (bound.customBinding != nullptr)
                bound.customBinding->SetFloatValue(bound, value);
            return false;
    }
}

float GetBoundCurveFloatValue(const BoundCurve& bound)
{
    switch (bound.targetType)
    {
        case kUnboundCurve: return 0.0f;
        case kBindGameObjectActive: return static_cast<Vexel::GameObject*>(bound.targetObject)->IsSelfActive() ? 1.0f : 0.0f;
        // Bools read back as exactly 0 or 1, so a value of 0.5 written to one returns as 1.
        case kBindBool: return *static_cast<const uint8_t*>(bound.targetPtr) != 0 ? 1.0f : 0.0f;
        case kBindFloat: return *static_cast<const float*>(bound.targetPtr);
        default: return bound.customBinding != nullptr ? bound.customBinding->GetFloatValue(bound) : 0.0f;
    }
}

bool SetBoundCurveIntValue(const BoundCurve& bound, int instanceID)
{
    if (bound.targetType == kBindObjectReference)
    {
        if (bound.fieldType == nullptr)
            return false;
        ScriptingObjectPtr wrapper = Scripting::GetScriptingWrapperForInstanceID(instanceID);
        // The old object is read before the store, as the store overwrites it. The pointer is only
        // compared afterwards, not followed.
        const vx::ScriptObject* old = bound.fieldType->heldObject(bound.targetPtr);
        bound.fieldType->storeObject(bound.targetPtr, wrapper.Get());
        // The field is read back instead of comparing with the wrapper, so the answer reflects
        // what the field really holds after the store.
        return bound.fieldType->heldObject(bound.targetPtr) != old;
    }
    if (bound.targetType != kUnboundCurve && bound.customBinding != nullptr)
        bound.customBinding->SetPPtrValue(bound, instanceID);
    return false;
}

int GetBoundCurveIntValue(const BoundCurve& bound)
{
    if (bound.targetType == kBindObjectReference)
    {
        if (bound.fieldType == nullptr)
            return 0;
        vx::ScriptObject* held = bound.fieldType->heldObject(bound.targetPtr);
        return Scripting::GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr(held));
    }
    // Unbound curves and curves without a handler answer 0, the same as a reference curve whose
    // field type is missing.
    return bound.targetType != kUnboundCurve && bound.customBinding != nullptr ? bound.customBinding->GetPPtrValue(bound)
                                                                                : 0;
}

void BoundCurveValueAwakeGeneric(::Object& target) { target.AwakeFromLoad(static_cast<AwakeFromLoadMode>(16)); }

void DidReloadDomain()
{
    // Only the script tables go. Tables of engine classes are kept by class id and do not refer to
    // script classes, so they survive a reload.
    GetGenericAnimationBindingCache().ClearScriptBindings();
}

void InitializeGenericAnimationBindingCache()
{
    // AppendHashState reads this table, so it is prepared before any fields are hashed.
    Kinetra::InitializeCrc32Table();
    // Made now, before the runtime's own exit handler is registered, the
    // cache is destroyed after it has run: its clean-up may empty it.
    GetGenericAnimationBindingCache();
    GlobalCallbacks::Get().afterScriptDomainReload.Register(&DidReloadDomain);
}

void CleanupGenericAnimationBindingCache()
{
    // The callback is removed first, then both kinds of tables are freed. The cache object itself
    // remains, with empty slots and an empty list, so a later bind would build new tables and the
    // destructor finds nothing left to free twice.
    GlobalCallbacks::Get().afterScriptDomainReload.Unregister(&DidReloadDomain);
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    cache.ClearComponentBindings();
    cache.ClearScriptBindings();
}

size_t GetScriptBindingTableCount()
{
    return GetGenericAnimationBindingCache().GetScriptBindingsCount();
}
} // namespace Animation
} // namespace VexelEngine
