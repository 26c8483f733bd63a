// The animation system's registry of custom curve bindings: handlers for
// animated values that are not plain stored floats (a renderer's material
// slots and material properties, blend-shape weights), registered per class
// id and binding type. A handler turns a curve's attribute text into a
// generic binding, binds it to a target object and then reads and writes
// the bound value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/BaseClasses/BaseObject.h"

class Transform;

namespace VexelEngine
{
namespace Animation
{
// The value kinds BindValue answers besides a class id for references.
enum
{
    kBindBoolValue = 100001,
    kBindFloatValue = 100002,
    kUnbound = -1,
};

struct GenericBinding
{
    uint32_t path = 0;
    // Chosen by the handler that made the binding.
    uint32_t attribute = 0;
    int classID = 0;
    int customType = 0;
    bool isPPtrCurve = false;
    // The script of a script property, stored as an instance id.
    int script = 0;

    // 20 bytes: the class id in 16 bits, the custom type and the flag in 8.
    static const char* GetTypeString() { return "GenericBinding"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        PPtr<::Object> scriptReference(script);
        uint16_t storedClassID = static_cast<uint16_t>(classID);
        uint8_t storedCustomType = static_cast<uint8_t>(customType);
        uint8_t storedPPtrCurve = isPPtrCurve ? 1 : 0;
        transfer.Transfer(path, "path");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(scriptReference, "script");
        transfer.Transfer(storedClassID, "classID");
        transfer.Transfer(storedCustomType, "customType");
        transfer.Transfer(storedPPtrCurve, "isPPtrCurve");
        script = scriptReference.GetInstanceID();
        classID = storedClassID;
        customType = storedCustomType;
        isPPtrCurve = storedPPtrCurve != 0;
    }
};

// How a bound curve's value reaches its target; handlers' bindings carry
// their custom type.
enum BoundCurveType
{
    kUnboundCurve = 0,
    kBindFloat = 5,
    kBindBool = 6,
    kBindGameObjectActive = 7,
    kBindObjectReference = 9,
};

struct BoundCurve
{
    // The value's address for plain fields.
    void* targetPtr = nullptr;
    int targetType = kUnboundCurve;
    ::Object* targetObject = nullptr;
    // Chosen by the handler's BindValue.
    uint32_t boundValue = 0;
    class IAnimationBinding* customBinding = nullptr;
    // For an object-reference field of a script: how the field holds its
    // object.
    const vx::TypeInfo* fieldType = nullptr;
};

class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;
    virtual float GetFloatValue(const BoundCurve&) const { return 0.0f; }
    virtual void SetFloatValue(const BoundCurve&, float) const {}
    virtual void SetPPtrValue(const BoundCurve&, int) const {}
    virtual int GetPPtrValue(const BoundCurve&) const { return 0; }
    virtual bool GenerateBinding(const std::string& attribute, bool pptrCurve, GenericBinding& outBinding) const = 0;
    // The kind of value bound (kBindFloatValue, a class id, kUnbound).
    virtual int BindValue(::Object& target, const GenericBinding& binding, BoundCurve& outBound) const = 0;
    virtual std::string SerializedPropertyPathToCurveAttribute(::Object&, const char*) const { return std::string(); }
    virtual std::string CurveAttributeToSerializedPath(const BoundCurve&) const { return std::string(); }
};

// One animatable field of a class: where it lies from the component's
// address (or the script instance's) and how it is written.
struct CachedBinding
{
    // The hash of the field's dotted path.
    uint32_t propertyHash;
    int32_t offset;
    // kBindFloat, kBindBool or kBindObjectReference.
    int32_t bindType;
    // The engine class an object-reference field holds, else -1.
    int32_t classID;
    // How an object-reference field of a script is read and written.
    const vx::TypeInfo* fieldType;
};

// The animatable fields of one class, sorted by ascending property hash.
// The fields follow the header in the same block, under the animation
// label, and are freed with it.
struct CachedComponentBindings
{
    // Null for engine classes.
    const vx::ScriptClass* scriptClass;
    int classID;
    size_t bindingCount;
    CachedBinding* bindings;
};

class GenericAnimationBindingCache
{
public:
    enum
    {
        kCustomTypeCount = 25,
        // Class ids 0 to 235 have a slot; no engine class has a larger id.
        kClassTableSize = 236,
    };
    GenericAnimationBindingCache();
    // The process's cache goes at exit with the tables it still holds.
    ~GenericAnimationBindingCache();
    GenericAnimationBindingCache(const GenericAnimationBindingCache&) = delete;
    GenericAnimationBindingCache& operator=(const GenericAnimationBindingCache&) = delete;

    // Records the pair and makes the handler the one of its binding type
    // (custom type, 1 to 24); the cache does not own the handler.
    void RegisterIAnimationBinding(int classID, int bindingType, IAnimationBinding* binding);
    // Forgets the pair; its binding type then has no handler.
    void UnregisterIAnimationBinding(int classID, int bindingType);
    // The handler of a binding type, null for none.
    IAnimationBinding* GetIAnimationBinding(int bindingType) const;
    // The handler of the pair, null when the pair was not registered.
    IAnimationBinding* FindIAnimationBinding(int classID, int bindingType) const;

    // The table of an engine class, made from `component`'s type tree on
    // first use; null for a class id without a slot.
    const CachedComponentBindings* GetComponentBindings(int classID, ::Object& component);
    // The table of a script class, made from the component and its script
    // instance on first use.
    const CachedComponentBindings* GetScriptBindings(int classID, ::Object& component,
                                                     const vx::ScriptClass* scriptClass, uint8_t* instance);
    // The table already made for a class id, null when none is.
    const CachedComponentBindings* FindComponentBindings(int classID) const;
    size_t GetScriptBindingsCount() const { return m_ScriptBindings.size(); }
    uint32_t GetIsActiveHash() const { return m_IsActiveHash; }

    // Frees every table of the list and empties it.
    static void Clear(std::vector<CachedComponentBindings*>& tables);
    // Frees the tables of engine classes; they are made again on next use.
    void ClearComponentBindings();
    void ClearScriptBindings() { Clear(m_ScriptBindings); }

private:
    struct Entry
    {
        int classID;
        int bindingType;
    };
    std::vector<Entry> m_Entries;
    IAnimationBinding* m_Handlers[kCustomTypeCount] = {};
    CachedComponentBindings* m_ClassBindings[kClassTableSize] = {};
    // Few script classes are animated: searched in order.
    std::vector<CachedComponentBindings*> m_ScriptBindings;
    uint32_t m_IsActiveHash;
};

GenericAnimationBindingCache& GetGenericAnimationBindingCache();

// A float curve's target below (or at) the transform: a component's float
// or bool field, a game object's active state, a handler's property;
// curves on the animator itself feed its parameters and bind nothing.
// Returns the value kind (kBindBoolValue, kBindFloatValue, a handler's
// answer) or kUnbound, leaving the bound curve of type kUnboundCurve.
int BindGeneric(const GenericBinding& binding, ::Transform& target, BoundCurve& bound);
// Reference curves reach only handlers.
int BindPPtrGeneric(const GenericBinding& binding, ::Transform& target, BoundCurve& bound);
// True when the stored value changed (handlers' values always answer false).
bool SetBoundCurveFloatValue(const BoundCurve& bound, float value);
float GetBoundCurveFloatValue(const BoundCurve& bound);
bool SetBoundCurveIntValue(const BoundCurve& bound, int instanceID);
int GetBoundCurveIntValue(const BoundCurve& bound);
// A component whose fields were written directly refreshes what it
// derives from them.
void BoundCurveValueAwakeGeneric(::Object& target);
// The binding tables of script classes are built from the classes of the
// script domain: a reload of the domain forgets them (its classes may be
// new ones at old addresses). The pair below joins and leaves the
// domain-reload callbacks; the runtime runs it at its start and end.
void DidReloadDomain();
void InitializeGenericAnimationBindingCache();
void CleanupGenericAnimationBindingCache();
// How many script classes have a binding table (diagnostics).
size_t GetScriptBindingTableCount();
// A running name hash (start 0xFFFFFFFF, complemented when done) continued
// by the bytes: paths join names with "/", field paths with ".".
uint32_t AppendHashState(uint32_t state, const char* bytes, size_t length);
} // namespace Animation
} // namespace VexelEngine
