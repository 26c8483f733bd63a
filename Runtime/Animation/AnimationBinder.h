// Legacy curve binding: the identity of an animated property (path below
// the animated object, class id, attribute, script), the resolved target
// of each distinct property, and the binder that resolves ids against a
// transform hierarchy and writes float results to the resolved targets.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Allocator/dynamic_array.h"

class Object;
class Transform;
namespace Vexel
{
class Component;
class GameObject;
}
class TypeTree;

struct CurveID
{
    std::string path;
    int classID = 0;
    std::string attribute;
    // The script asset's instance id for script properties, else 0.
    int script = 0;
    uint32_t hash = 0;

    CurveID() = default;
    CurveID(const std::string& p, int c, const std::string& a, int s, uint32_t h)
        : path(p), classID(c), attribute(a), script(s), hash(h)
    {
    }
    // The ELF hash of the path, xor 4, xor that of the attribute; never
    // below 2.
    void CalculateHash();
    bool operator==(const CurveID& other) const
    {
        return hash == other.hash && classID == other.classID && path == other.path &&
               attribute == other.attribute && script == other.script;
    }
};

struct hash_curve
{
    size_t operator()(const CurveID& id) const { return id.hash; }
};

// Ids to bound-curve indices, 0, 1, 2 … in order of first insertion; it
// lives only while one component binds. InitCurveIDLookup sets its empty
// and deleted keys.
typedef google::dense_hash_map<CurveID, unsigned, hash_curve, std::equal_to<CurveID>,
                               stl_allocator<std::pair<const CurveID, unsigned>, kMemTempAllocId>>
    CurveIDLookup;

enum BoundCurveKind
{
    kUnbound = 0,
    kBindTransformPosition = 1,
    kBindTransformRotation = 2,
    kBindTransformScale = 3,
    kBindFloat = 5,
    kBindFloatToBool = 6,
    kBindBlendShape = 7,
    kBindGameObjectActive = 8,
    kBindMaterialPPtr = 9,
    kBindSpritePPtr = 10,
    kBindMaterialFloat = 11,
    kBindMaterialColor = 12,
    kBindMaterialScaleAndOffset = 13,
    kBindKindMask = 0xF,
};

struct BoundCurveDeprecated
{
    int targetInstanceID = 0;
    void* targetPtr = nullptr;
    // Bits 0-3 the kind; bits 4-31 the blend-shape channel for kind 7; for
    // the material kinds bits 4-27 the property name id and bits 28-31 the
    // component, with the material index in place of the pointer.
    uint32_t targetType = 0;
    uint32_t stateMask = 0;
    Object* targetObject = nullptr;

    int GetKind() const { return static_cast<int>(targetType & kBindKindMask); }
};

uint32_t ElfHash(const char* text);

// GetComponentWithScript of the script components with the script given by
// its instance id.
Vexel::Component* GetComponentWithScript(Vexel::GameObject& go, int classID, int script);

class AnimationBinder
{
public:
    AnimationBinder();
    ~AnimationBinder();

    static void InitCurveIDLookup(CurveIDLookup& lookup);
    // The id's index; a new id gets the lookup's size.
    static unsigned InsertCurveIDIntoLookup(CurveIDLookup& lookup, const CurveID& id);
    void BindCurves(const CurveIDLookup& lookup, Transform& root, dynamic_array<BoundCurveDeprecated>& bound,
                    std::vector<Transform*>& transformRoots, int& affectedMask);
    // Keeps one entry per lookup id: unbound entries stay with kind 0.
    static void RemoveUnboundCurves(const CurveIDLookup& lookup, dynamic_array<BoundCurveDeprecated>& bound);
    bool CalculateTargetPtr(int classID, Object* target, const char* attribute, void** targetPtr,
                            uint32_t* targetType);
    // Kinds 5 to 8 and the material kinds 11 to 13; false (nothing
    // written) for others, for a material slot the renderer does not
    // have, and for a script field whose script instance has gone.
    static bool SetFloatValue(const BoundCurveDeprecated& bound, float value);

    static void StaticInitialize();
    static void StaticDestroy();

private:
    // Generated once per class id and kept.
    const TypeTree* TypeTreeOf(int classID, Object& target);
    std::map<int, std::unique_ptr<TypeTree>> m_ClassIDToTypeTree;
};

AnimationBinder& GetAnimationBinder();

void CalculateTransformRoots(Transform& transform, std::vector<Transform*>& roots);
void ClearTransformTemporaryFlag(Transform& transform);
