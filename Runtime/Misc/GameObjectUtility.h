// The high-level operations on game objects: adding a component with every
// component it requires (refusing what the requirement tables forbid, with
// a reason), creating named game objects, destroying objects, components
// and whole hierarchies with the checks immediate destruction needs, and
// the queries over game objects (by tag, main camera, components in a
// hierarchy) and their descriptions. Main thread only.
//
// Reason texts are outputs: a failing operation writes its reason into the
// given text when there is one and stays silent otherwise.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"

namespace vx
{
struct ScriptClass;
}
typedef const vx::ScriptClass* ScriptingClassPtr;
class MonoScript;

namespace Vexel
{
// One planned addition: an engine class, or a script (class id 114) with
// its scripting class.
struct AddComponentData
{
    int classID;
    ScriptingClassPtr scriptingClass;
};
typedef std::vector<AddComponentData, stl_allocator<AddComponentData, kMemTempAllocId>> AddComponentDataList;

// --- adding and creating ---

// Adds the component and, before it, every missing component it requires
// (dependencies first). Returns the requested component, or null.
Component* AddComponent(GameObject& gameObject, int classID, ScriptingClassPtr scriptingClass,
                        std::string* error);
// By name: an engine class ("VexelEngine." prefix allowed), else the
// script of a run-time script asset of that class name.
Component* AddComponent(GameObject& gameObject, const char* className, std::string* error);
// Adds exactly one component with no requirement checks. A script
// component (class id 114) is bound to the script when one is given, else
// to the scripting class.
Component* AddComponentUnchecked(GameObject& gameObject, int classID, ScriptingClassPtr scriptingClass,
                                 MonoScript* script, std::string* error);
// The same with the run-time script asset of the scripting class, if any.
Component* AddComponentUnchecked(GameObject& gameObject, int classID, ScriptingClassPtr scriptingClass,
                                 std::string* error);
// Plans an addition without adding anything: fills toAdd in the order of
// addition and visited in the order of first consideration.
bool CollectComponentsWithoutAdding(GameObject& gameObject, int classID, ScriptingClassPtr scriptingClass,
                                    AddComponentDataList& toAdd, AddComponentDataList& visited,
                                    std::string* error);

bool CanAddComponent(const GameObject& gameObject, int classID);
bool CheckForAbstractClass(const GameObject& gameObject, int classID, std::string* error);
// The first component of the game object that conflicts with classID.
Component* FindConflictingComponentPtr(const GameObject& gameObject, int classID);

// A named, active game object with the named components; the list of
// component names ends with a null name. Failed additions are logged.
GameObject& CreateGameObject(const std::string& name, const char* componentName, ...);
GameObject& CreateGameObjectWithHideFlags(const std::string& name, bool activate, int hideFlags,
                                          const char* componentName, ...);

// --- destroying ---

void DestroyObjectHighLevel(Object* object, bool skipDependencyCheck = false);
// Whether the component may be removed from its game object; the int is
// not used.
bool CanReplaceComponent(Component& component, int ignored, std::string* error);
void DestroyGameObjectHierarchy(GameObject& gameObject);

// The objects of one hierarchy destruction, deleted together. It starts
// with the counted capacity and grows past it when it has to.
struct BatchDelete
{
    std::vector<Object*> objects;
};
BatchDelete CreateBatchDelete(int count);
// Deletes the objects in the order they were added, under one hold of the
// object-creation lock.
void CommitBatchDelete(BatchDelete& batch);

void PreDestroyRecursive(GameObject& gameObject, int& count);
void DestroyGameObjectRecursive(GameObject& gameObject, BatchDelete& batch);
void AddToBatchDeleteAndMakeUnpersistent(Object& object, BatchDelete& batch);

// --- queries and descriptions ---

void SendMessageToEveryone(const MessageIdentifier& message, MessageData& data);
void FindGameObjectsWithTag(int tag, std::vector<GameObject*>& result);
// The enabled camera (class 20) of the first game object tagged
// "MainCamera"; null when there is none.
Component* FindMainCamera();
void GetComponentsInChildren(const GameObject& gameObject, bool includeInactive, int classID,
                             std::vector<Component*>& result);
void GetComponentsInChildrenImpl(const GameObject& gameObject, int classID, std::vector<Component*>& result);
Component* FindAncestorComponentExactTypeImpl(const GameObject& gameObject, int classID);
std::string GetComponentOrScriptName(const Component& component);
std::string VexelObjectToString(const Object* object);
} // namespace Vexel
