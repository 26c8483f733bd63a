// The services of the loader and of the script bridge that the object model
// calls. Those subsystems install an implementation at start-up; until one
// is installed, every call answers "nothing there" (no object read, not
// available, no file-side name), so run-time objects work on their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Object;
class AwakeFromLoadQueue;

// The file-side name of an object: 0 for the file being read or written,
// else a position in its list of external references; and its path id.
struct LocalSerializedObjectIdentifier
{
    int localSerializedFileIndex = 0;
    int localIdentifierInFile = 0;
};

// One object stored in a serialized file.
struct SerializedFileObject
{
    int localIdentifierInFile;
    int classID;
};

class PersistentManagerHook
{
public:
    virtual ~PersistentManagerHook() = default;
    // Reads the object of a positive id on the main thread and enters it
    // into the object table; null when it cannot.
    virtual Object* ReadObject(int instanceID) = 0;
    // The same read from another thread (creation mode 1).
    virtual Object* ReadObjectThreaded(int instanceID) = 0;
    virtual bool IsObjectAvailable(int instanceID) = 0;
    virtual void MakeObjectUnpersistent(int instanceID, int mode) = 0;
    virtual void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& out) = 0;
    virtual void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& in, int& out) = 0;
    // Moves the loader's own id counter, then calls Object::DoneLoadingManagers.
    virtual void DoneLoadingManagers() = 0;
    // The objects of the serialized file at path whose class can be made,
    // in the file's order, read under the loader's lock; false when no
    // such file is open.
    virtual bool GetFileObjects(const std::string& path, std::vector<SerializedFileObject>& out) = 0;
    virtual int GetInstanceIDFromPathAndFileID(const std::string& path, int localIdentifierInFile) = 0;
    // Awakens the queue's game-manager group (group 0) with awake mode 3,
    // then empties that group.
    virtual void AwakeGameManagerGroup(AwakeFromLoadQueue* queue) = 0;
};

PersistentManagerHook* GetPersistentManagerHook();
void SetPersistentManagerHook(PersistentManagerHook* hook);

void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& out);
void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& in, int& out);

// A script object as the engine core holds it: an opaque, uncounted
// address (the bridge keeps it alive through a handle). Named apart from
// the bridge's counted ScriptingObjectPtr so both can be seen at once.
typedef struct ScriptingObject* ScriptingWrapperPtr;

class ScriptingWrapperHook
{
public:
    virtual ~ScriptingWrapperHook() = default;
    virtual Object* GetCachedPtrFromScriptingWrapper(ScriptingWrapperPtr wrapper) = 0;
    virtual void SetCachedPtrOnScriptingWrapper(ScriptingWrapperPtr wrapper, Object* object) = 0;
    virtual int GetInstanceIDFromScriptingWrapper(ScriptingWrapperPtr wrapper) = 0;
    virtual uintptr_t GCHandleNew(ScriptingWrapperPtr wrapper) = 0;
    virtual void GCHandleFree(uintptr_t handle) = 0;
};

ScriptingWrapperHook* GetScriptingWrapperHook();
void SetScriptingWrapperHook(ScriptingWrapperHook* hook);
