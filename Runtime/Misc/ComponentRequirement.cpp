// The component requirement tables and their rows.
#include "Runtime/Misc/ComponentRequirement.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

namespace
{
typedef std::map<int, ComponentClassIDSet, std::less<int>,
                 stl_allocator<std::pair<const int, ComponentClassIDSet>, kMemResourceId>>
    ClassIDToClassIDs;
typedef std::set<int, std::less<int>, stl_allocator<int, kMemResourceId>> ClassIDs;

ClassIDToClassIDs* gRequiredComponents = nullptr;
ClassIDToClassIDs* gConflictingComponents = nullptr;
ClassIDs* gAllowMultipleInclusion = nullptr;
bool gInitialized = false;

RegisterRuntimeInitializeAndCleanup gRegistration(ComponentRequirements::StaticInitialize,
                                                  ComponentRequirements::StaticDestroy, 0);

enum RowKind
{
    kRequires,
    kConflictsWith,
    kAllowsMultipleInclusion,
};

struct Row
{
    RowKind kind;
    const char* className;
    const char* otherClassName;  // unused for kAllowsMultipleInclusion
};

// Applied in this order; as every class is registered before the first
// query, the order changes nothing in the result.
const Row kRows[] = {
    {kRequires, "Renderer", "Transform"},
    {kRequires, "MeshFilter", "Transform"},
    {kRequires, "ParticleAnimator", "Transform"},
    {kRequires, "EllipsoidParticleEmitter", "Transform"},
    {kRequires, "WorldParticleCollider", "Transform"},
    {kRequires, "ParticleSystem", "Transform"},
    {kRequires, "ParticleSystemRenderer", "Transform"},
    {kRequires, "Camera", "Transform"},
    {kRequires, "Light", "Transform"},
    {kRequires, "SpriteRenderer", "Transform"},

    {kConflictsWith, "MeshFilter", "SpriteRenderer"},
    {kConflictsWith, "MeshRenderer", "SpriteRenderer"},
    {kConflictsWith, "SpriteRenderer", "MeshFilter"},
    {kConflictsWith, "SpriteRenderer", "MeshRenderer"},

    {kRequires, "Rigidbody", "Transform"},

    {kConflictsWith, "Rigidbody", "Rigidbody2D"},
    {kConflictsWith, "Rigidbody", "Collider2D"},
    {kConflictsWith, "Rigidbody", "Joint2D"},
    {kConflictsWith, "Collider", "Rigidbody2D"},
    {kConflictsWith, "Collider", "Collider2D"},
    {kConflictsWith, "Collider", "Joint2D"},
    {kConflictsWith, "Joint", "Rigidbody2D"},
    {kConflictsWith, "Joint", "Collider2D"},
    {kConflictsWith, "Joint", "Joint2D"},
    {kConflictsWith, "ConstantForce", "Rigidbody2D"},
    {kConflictsWith, "ConstantForce", "Collider2D"},
    {kConflictsWith, "ConstantForce", "Joint2D"},

    {kRequires, "Rigidbody2D", "Transform"},
    {kRequires, "Collider2D", "Transform"},
    {kRequires, "Joint2D", "Transform"},

    {kAllowsMultipleInclusion, "SpringJoint2D", nullptr},
    {kAllowsMultipleInclusion, "DistanceJoint2D", nullptr},
    {kAllowsMultipleInclusion, "HingeJoint2D", nullptr},
    {kAllowsMultipleInclusion, "SliderJoint2D", nullptr},
    {kAllowsMultipleInclusion, "WheelJoint2D", nullptr},

    {kRequires, "Joint2D", "Rigidbody2D"},

    {kConflictsWith, "Rigidbody2D", "Rigidbody"},
    {kConflictsWith, "Rigidbody2D", "Collider"},
    {kConflictsWith, "Rigidbody2D", "Joint"},
    {kConflictsWith, "Rigidbody2D", "ConstantForce"},
    {kConflictsWith, "Collider2D", "Rigidbody"},
    {kConflictsWith, "Collider2D", "Collider"},
    {kConflictsWith, "Collider2D", "Joint"},
    {kConflictsWith, "Collider2D", "ConstantForce"},
    {kConflictsWith, "Joint2D", "Rigidbody"},
    {kConflictsWith, "Joint2D", "Collider"},
    {kConflictsWith, "Joint2D", "Joint"},
    {kConflictsWith, "Joint2D", "ConstantForce"},

    {kRequires, "GUIElement", "Transform"},
    {kRequires, "AudioSource", "Transform"},
    {kRequires, "AudioListener", "Transform"},
    {kRequires, "AudioReverbZone", "Transform"},
    {kRequires, "AudioLowPassFilter", "AudioBehaviour"},
    {kRequires, "AudioEchoFilter", "AudioBehaviour"},
    {kRequires, "AudioDistortionFilter", "AudioBehaviour"},
    {kRequires, "AudioReverbFilter", "AudioBehaviour"},
    {kRequires, "AudioHighPassFilter", "AudioBehaviour"},
    {kRequires, "AudioChorusFilter", "AudioBehaviour"},
    {kRequires, "TextMesh", "Transform"},
    {kRequires, "TextMesh", "MeshRenderer"},
    {kRequires, "Collider", "Transform"},
    {kRequires, "Joint", "Rigidbody"},
    {kRequires, "ConstantForce", "Rigidbody"},
    {kRequires, "FlareLayer", "Camera"},
    {kRequires, "GUILayer", "Camera"},
    {kRequires, "Halo", "Transform"},
    {kRequires, "Canvas", "RectTransform"},
    {kRequires, "Cloth", "Transform"},
    {kRequires, "ClothRenderer", "InteractiveCloth"},
    {kRequires, "SkinnedCloth", "SkinnedMeshRenderer"},

    {kAllowsMultipleInclusion, "HingeJoint", nullptr},
    {kAllowsMultipleInclusion, "FixedJoint", nullptr},
    {kAllowsMultipleInclusion, "CharacterJoint", nullptr},
    {kAllowsMultipleInclusion, "ConfigurableJoint", nullptr},
    {kAllowsMultipleInclusion, "SpringJoint", nullptr},
    {kAllowsMultipleInclusion, "AudioSource", nullptr},
    {kAllowsMultipleInclusion, "OffMeshLink", nullptr},
    {kAllowsMultipleInclusion, "Skybox", nullptr},
    {kAllowsMultipleInclusion, "MonoBehaviour", nullptr},
    {kAllowsMultipleInclusion, "NetworkView", nullptr},
    {kAllowsMultipleInclusion, "BoxCollider", nullptr},
    {kAllowsMultipleInclusion, "SphereCollider", nullptr},
    {kAllowsMultipleInclusion, "CapsuleCollider", nullptr},
    {kAllowsMultipleInclusion, "MeshCollider", nullptr},
    {kAllowsMultipleInclusion, "CircleCollider2D", nullptr},
    {kAllowsMultipleInclusion, "BoxCollider2D", nullptr},
    {kAllowsMultipleInclusion, "EdgeCollider2D", nullptr},
    {kAllowsMultipleInclusion, "PolygonCollider2D", nullptr},
};

void InsertSorted(ComponentClassIDSet& set, int classID)
{
    ComponentClassIDSet::iterator it = std::lower_bound(set.begin(), set.end(), classID);
    if (it == set.end() || *it != classID)
        set.insert(it, classID);
}

void AddToTable(ClassIDToClassIDs& table, const char* className, const char* otherClassName)
{
    const int classID = Object::StringToClassID(className);
    const int otherClassID = Object::StringToClassID(otherClassName);
    if (classID == -1 || otherClassID == -1)
        return;
    std::vector<int> derived;
    Object::FindAllDerivedClasses(classID, derived, false);
    for (int derivedClassID : derived)
        InsertSorted(table[derivedClassID], otherClassID);
    InsertSorted(table[classID], otherClassID);
}
}  // namespace

void AddRequiredClassIMPL(const char* className, const char* requiredClassName)
{
    AddToTable(*gRequiredComponents, className, requiredClassName);
}

void AddConflictingClassIMPL(const char* className, const char* conflictingClassName)
{
    AddToTable(*gConflictingComponents, className, conflictingClassName);
}

void InitComponentRequirements()
{
    if (gInitialized)
        return;
    gInitialized = true;
    gRequiredComponents->clear();
    gConflictingComponents->clear();
    gAllowMultipleInclusion->clear();
    for (const Row& row : kRows)
    {
        switch (row.kind)
        {
        case kRequires:
            AddRequiredClassIMPL(row.className, row.otherClassName);
            break;
        case kConflictsWith:
            AddConflictingClassIMPL(row.className, row.otherClassName);
            break;
        case kAllowsMultipleInclusion:
        {
            const int classID = Object::StringToClassID(row.className);
            if (classID != -1)
                gAllowMultipleInclusion->insert(classID);
            break;
        }
        }
    }
}

const ComponentClassIDSet& FindRequiredComponentsForComponent(int classID)
{
    InitComponentRequirements();
    return (*gRequiredComponents)[classID];
}

const ComponentClassIDSet& FindConflictingComponents(int classID)
{
    InitComponentRequirements();
    return (*gConflictingComponents)[classID];
}

bool DoesComponentAllowMultipleInclusion(int classID)
{
    InitComponentRequirements();
    return gAllowMultipleInclusion->count(classID) != 0;
}

void ComponentRequirements::StaticInitialize()
{
    gRequiredComponents = VX_NEW(ClassIDToClassIDs, kMemResource)();
    gConflictingComponents = VX_NEW(ClassIDToClassIDs, kMemResource)();
    gAllowMultipleInclusion = VX_NEW(ClassIDs, kMemResource)();
}

// The flag goes with the tables, so a runtime started again builds them anew.
void ComponentRequirements::StaticDestroy()
{
    VX_DELETE(gRequiredComponents, kMemResource);
    VX_DELETE(gConflictingComponents, kMemResource);
    VX_DELETE(gAllowMultipleInclusion, kMemResource);
    gRequiredComponents = nullptr;
    gConflictingComponents = nullptr;
    gAllowMultipleInclusion = nullptr;
    gInitialized = false;
}
