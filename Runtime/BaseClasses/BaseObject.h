// Object: the root class of every engine object, the process-wide object
// table that maps instance ids to live objects, the class registry (class
// ids, names, factories, ancestry bitmap and class-level hooks), and the
// persistent pointers PPtr and ImmediatePtr that refer to objects by id.
//
// Declaring a class: put VX_DECLARE_OBJECT(Class, Base, classID, isAbstract)
// in the class body, give it a (MemLabelId, ObjectCreationMode) constructor,
// and add one line for it to the table in RegisterAllClasses.cpp.
#pragma once

#include <sparsehash/dense_hash_map>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/InstanceIDHash.h"
#include "Runtime/BaseClasses/NeighbourHooks.h"
#include "Runtime/BaseClasses/ObjectTableEpoch.h"
#include "Runtime/Threads/Mutex.h"

enum ObjectCreationMode
{
    // Main thread: entered into the table under the creation lock.
    kCreateObjectDefault = 0,
    // Loading thread: an object given an id stays out of the table until
    // the main thread registers it.
    kCreateObjectFromNonMainThread = 1,
    // The caller already holds the creation lock.
    kCreateObjectDefaultNoLock = 2,
};

// Of a fixed type: the animation bindings pass modes beyond the named ones.
enum AwakeFromLoadMode : int
{
    kDefaultAwakeFromLoad = 0,
    kDidLoadFromDisk = 1,
    kDidLoadThreaded = 3,
    kInstantiateOrCreateFromCodeAwakeFromLoad = 4,
    kActivateAwakeFromLoad = 8,
};

class Object;

// The four transfer visitors (Runtime/Serialize/TransferFunctions).
template <bool kSwap>
class StreamedBinaryRead;
template <bool kSwap>
class StreamedBinaryWrite;
class RemapPPtrTransfer;
class ProxyTransfer;

// The buckets come from the hash map's own allocator: it asks for the
// pre-C++20 allocator members that the labelled stl_allocator leaves out.
typedef google::dense_hash_map<int, Object*, InstanceIDHashFunctor> InstanceIdToObjectPtrHashMap;

struct smaller_cstring
{
    bool operator()(const char* a, const char* b) const;
};

// The class-level hooks of one class id, each none when the class has none.
struct RegisterClassCallbackStruct
{
    typedef void ClassCallback();
    ClassCallback* registerClass;
    ClassCallback* initializeClass;
    ClassCallback* postInitializeClass;
    ClassCallback* cleanupClass;
};

class Object
{
public:
    typedef Object* FactoryFunction(MemLabelId label, ObjectCreationMode mode);
    typedef void ClassCallback();

    struct RTTI
    {
        RTTI* base;
        FactoryFunction* factory;
        int classID;
        std::string className;
        int size;
        bool isAbstract;
    };

    static constexpr int kClassID = 0;
    static constexpr bool kIsAbstract = true;
    static const char* GetClassStringStatic() { return "Object"; }

    Object(MemLabelId label, ObjectCreationMode mode);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // --- virtual operations, in table order ---
    virtual ~Object();
    virtual bool MainThreadCleanup() { return false; }
    virtual void AwakeFromLoad(AwakeFromLoadMode) {}
    virtual void AwakeFromLoadThreaded() {}
    virtual void CheckConsistency() {}
    virtual void Reset() {}
    virtual void SmartReset() {}
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char*) {}
    virtual bool ShouldIgnoreInGarbageDependencyTracking() { return false; }
    virtual void SetHideFlags(int flags);
    virtual int GetRuntimeMemorySize() const { return 0; }
    virtual int GetClassIDVirtualInternal() const { return 0; }
    virtual bool GetNeedsPerObjectTypeTree() const { return false; }
    // One per visitor: each runs the class's own Transfer. A stored class
    // overrides all four with VX_DECLARE_TRANSFER_REDIRECTS
    // (Runtime/Serialize/TransferFunctions/SerializeTransfer.h); Object's
    // own transfer has no fields.
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<false>&) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<false>&) {}
    virtual void VirtualRedirectTransfer(RemapPPtrTransfer&) {}
    virtual void VirtualRedirectTransfer(ProxyTransfer&) {}

    // Object has no serialized fields.
    template <class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }

    // --- identity and packed word ---
    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int id) { m_InstanceID = id; }
    MemLabelId GetMemoryLabel() const { return MemLabelId(static_cast<MemLabelIdentifier>(m_Bits & kLabelMask)); }
    bool HasProfilerHeader() const { return (m_Bits & kProfilerHeaderBit) != 0; }
    bool GetTemporaryFlags() const { return (m_Bits & kTemporaryBit) != 0; }
    void SetTemporaryFlags(bool value) { SetBit(kTemporaryBit, value); }
    int GetHideFlags() const { return static_cast<int>((m_Bits >> kHideFlagsShift) & 0xF); }
    bool IsPersistent() const { return (m_Bits & kPersistentBit) != 0; }
    void SetIsPersistent(bool value) { SetBit(kPersistentBit, value); }
    // The class id stored when the object entered the table.
    int GetClassID() const { return static_cast<int>(m_Bits >> kClassIDShift); }
    const std::string& GetClassName() const { return ClassIDToString(GetClassID()); }
    bool IsDerivedFrom(int baseClassID) const { return IsDerivedFromClassID(GetClassID(), baseClassID); }

    // --- object table ---
    static void StaticInitialize();
    static void StaticDestroy();
    static Object* Produce(int classID, int instanceID, MemLabelId label, ObjectCreationMode mode);
    static Object* AllocateAndAssignInstanceID(Object* object);
    static void RegisterInstanceID(Object* object);
    // Grows the table once for count objects about to be entered.
    static void ReserveInstanceIDsNoLock(size_t count);
    // False when the object's id was taken by another object, which keeps
    // it: the object is then not entered.
    static bool RegisterInstanceIDNoLock(Object* object);
    // The same for an object whose id and class id the caller already
    // knows from when it was read (its class bits set then): the object
    // itself is not touched, only the table.
    static bool RegisterInstanceIDNoLock(Object* object, int instanceID, int classID);
    // Table lookup only: no lock, no loading.
    static Object* IDToPointerNoThreadCheck(int instanceID)
    {
        if (ms_IDToPointer == nullptr)
            return nullptr;
        InstanceIdToObjectPtrHashMap::const_iterator it = ms_IDToPointer->find(instanceID);
        return it == ms_IDToPointer->end() ? nullptr : it->second;
    }
    // Starts reading the table's bucket where the id's lookup or entry
    // begins into the cache, for walks that enter or look up many ids
    // whose buckets lie scattered over a large table. Changes nothing.
    static void PrefetchInstanceIDBucket(int instanceID)
    {
        if (ms_IDToPointer == nullptr || ms_IDToPointer->bucket_count() == 0)
            return;
        // The end iterator points just past the last bucket.
        const size_t buckets = ms_IDToPointer->bucket_count();
        const auto* first = ms_IDToPointer->end().pos - buckets;
        __builtin_prefetch(first + (InstanceIDHashFunctor()(instanceID) & (buckets - 1)), 1);
    }
    static Object* IDToPointerThreadSafe(int instanceID);
    static void CheckInstanceIDsLoaded(int* instanceIDs, int count);
    static int FindAllDerivedObjects(int classID, std::vector<int>* result, bool sorted);
    static int FindObjectsOfType(int classID, std::vector<Object*>* result, bool sorted);
    static void DoneLoadingManagers();
    static const InstanceIdToObjectPtrHashMap* GetIDToPointerMap() { return ms_IDToPointer; }
    // The objects in the table whose class is classID itself (not a class
    // derived from it), kept as objects enter and leave, so that a caller
    // learns whether any exists without a walk over the table. -1 when
    // the table holds an object whose class id is beyond the registry's
    // range, for which no count is kept.
    static int CountObjectsOfExactClass(int classID);
    // The objects in the table whose class is classID or derives from it
    // (as IsDerivedFrom tells), from the same counts; -1 as above.
    static int CountObjectsDerivedFrom(int classID);
    // Removes the object's entry when it is the object's own.
    static void EraseObjectFromMap(Object* object);

    // --- event chain ---
    void AddEvent(EventManager::EventCallback* callback, void* userData);
    void RemoveEvent(EventManager::EventCallback* callback, void* userData);
    bool HasEvent(EventManager::EventCallback* callback, void* userData) const;
    void InvokeEvent(int eventCode);
    bool HasEvents() const { return m_EventIndex != nullptr; }
    void ReleaseEvents();

    // --- script binding ---
    void SetCachedScriptingObject(ScriptingWrapperPtr object);
    ScriptingWrapperPtr GetCachedScriptingObject() const { return m_CachedScriptingObject; }

    // --- class registry ---
    static void RegisterClass();
    static void RegisterClass(int classID, int baseClassID, const std::string& name, int size,
                              FactoryFunction* factory, bool isAbstract);
    static void InitializeAllClasses();
    static void CallInitializeClass();
    static void CallPostInitializeClass();
    static void CleanupAllClasses();
    // The hooks recorded for a class id, or null when the class-callback
    // table has no slot for it.
    static const RegisterClassCallbackStruct* GetClassCallbacks(int classID);
    static RTTI* ClassIDToRTTI(int classID);
    static const std::string& ClassIDToString(int classID);
    static int StringToClassID(const char* name);
    static int StringToClassID(const std::string& name) { return StringToClassID(name.c_str()); }
    static int GetSuperClassID(int classID);
    static void FindAllDerivedClasses(int classID, std::vector<int>& result, bool onlyNonAbstract);
    static bool IsDerivedFromClassID(int classID, int baseClassID)
    {
        if (classID < 0 || baseClassID < 0 || classID >= ms_MaxClassID || baseClassID >= ms_MaxClassID ||
            ms_IsDerivedFromBitMap.empty())
            return false;
        const uint32_t bit = static_cast<uint32_t>(classID * ms_MaxClassID + baseClassID);
        return (ms_IsDerivedFromBitMap[bit >> 5] >> (bit & 31)) & 1;
    }
    static bool IsClassRegistered(int classID);

    // Registers the class's base first when it is missing, then the class.
    template <class T>
    static void RegisterClassWithBase()
    {
        typedef typename T::Super Base;
        if (ClassIDToRTTI(Base::kClassID) == nullptr)
            Base::RegisterClass();
        RegisterClass(T::kClassID, Base::kClassID, T::GetClassStringStatic(), sizeof(T), &T::PRODUCE,
                      T::kIsAbstract);
    }

    static constexpr int kMaxClassIDCount = 236;
    static int ms_MaxClassID;
    static std::vector<uint32_t> ms_IsDerivedFromBitMap;
    static InstanceIdToObjectPtrHashMap* ms_IDToPointer;

private:
    friend void delete_object_internal_step1(Object* object);
    friend void delete_object_internal_step2(Object* object);

    static bool InsertObjectInMap(Object* object);
    static bool InsertObjectInMap(Object* object, int instanceID, int classID);
    void SetBit(uint32_t bit, bool value) { m_Bits = value ? (m_Bits | bit) : (m_Bits & ~bit); }
    void SetClassIDBits(int classID)
    {
        m_Bits = (m_Bits & ~(~0u << kClassIDShift)) | (static_cast<uint32_t>(classID) << kClassIDShift);
    }

    static constexpr uint32_t kLabelMask = (1u << 13) - 1;
    static constexpr uint32_t kProfilerHeaderBit = 1u << 13;
    static constexpr uint32_t kTemporaryBit = 1u << 14;
    static constexpr int kHideFlagsShift = 15;
    static constexpr uint32_t kPersistentBit = 1u << 19;
    static constexpr int kClassIDShift = 20;

    int m_InstanceID = 0;
    uint32_t m_Bits = 0;
    EventManager::EventIndex m_EventIndex = nullptr;
    uintptr_t m_ScriptingHandle = 0;
    ScriptingWrapperPtr m_CachedScriptingObject = nullptr;
};

// The factory of a class: abstract classes make nothing.
template <class T, bool isAbstract>
Object* ProduceObjectOfClass(MemLabelId label, ObjectCreationMode mode)
{
    if constexpr (isAbstract)
        return nullptr;
    else
        return VX_NEW(T, label)(label, mode);
}

// Declares a registered class in its body: its id, base, factory, static
// registration and class-id override.
#define VX_DECLARE_OBJECT(Class, Base, classID, isAbstract)                                  \
public:                                                                                      \
    typedef Base Super;                                                                      \
    static constexpr int kClassID = classID;                                                 \
    static constexpr bool kIsAbstract = isAbstract;                                          \
    static const char* GetClassStringStatic() { return #Class; }                             \
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode)                        \
    {                                                                                        \
        return ProduceObjectOfClass<Class, isAbstract>(label, mode);                         \
    }                                                                                        \
    static void RegisterClass() { Object::RegisterClassWithBase<Class>(); }                  \
    int GetClassIDVirtualInternal() const override { return classID; }                      \
                                                                                             \
private:

// Records the four class-level hooks of a class id.
void RegisterInitializeClassCallback(int classID, Object::ClassCallback* registerClass,
                                     Object::ClassCallback* initializeClass,
                                     Object::ClassCallback* postInitializeClass,
                                     Object::ClassCallback* cleanupClass);

// Registers every class the game uses (RegisterAllClasses.cpp).
void RegisterAllClasses();

namespace BaseObjectManager
{
void StaticInitialize();
void StaticDestroy();
}

template <class T>
bool IsDerivedFromClass(const Object* object)
{
    return object != nullptr && object->IsDerivedFrom(T::kClassID);
}

void LockObjectCreation();
void UnlockObjectCreation();

Object* InstanceIDToObjectThreadSafe(int instanceID);
Object* ReadObjectFromPersistentManager(int instanceID);
bool IsObjectAvailable(int instanceID);
// The objects a batch entered in the table (a level's objects as they are
// repaired and awoken), in slots by id: the slot of an id is
// (id - firstID) / 2, null where the batch has no object of that id. While
// no object has left the table since the batch entered them all, the
// table maps each of these ids to the slot's object, so a lookup may take
// the slot instead: the slots of a file's ids lie in their order, where
// the table spreads them over a space many times as large, and the
// references of a large level, resolved id after id, would miss the cache
// in the table at almost every one. The awake queue installs one for the
// thread that repairs and awakes a batch it entered.
struct LoadedIDIndex
{
    int firstID = 0;
    uint32_t slotCount = 0;
    Object* const* slots = nullptr;
    uint64_t epoch = 0;

    // The batch's object of the id, or null when the id is not the
    // batch's or the table may have changed.
    Object* Find(int instanceID) const
    {
        const uint32_t offset = static_cast<uint32_t>(instanceID) - static_cast<uint32_t>(firstID);
        if ((offset & 1u) != 0 || (offset >> 1) >= slotCount || GetObjectTableEpoch() != epoch)
            return nullptr;
        return slots[offset >> 1];
    }
};
inline thread_local const LoadedIDIndex* tLoadedIDIndex = nullptr;

// The table's object for the id, else a read through the persistent
// manager for positive ids: what every persistent pointer does.
inline Object* PersistentIDToObject(int instanceID)
{
    if (const LoadedIDIndex* index = tLoadedIDIndex)
        if (Object* object = index->Find(instanceID))
            return object;
    if (Object* object = Object::IDToPointerNoThreadCheck(instanceID))
        return object;
    return ReadObjectFromPersistentManager(instanceID);
}

// A stored reference names an object by id only, so the object it leads
// to may be of any class: one whose class is not expectedClassID reads as
// null, with one error naming both classes.
Object* CheckReferencedClass(Object* object, int expectedClassID);

// The object of a persistent pointer to T: the object of the id when it is
// a T, else null.
template <class T>
T* PersistentIDToObjectOfClass(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = PersistentIDToObject(instanceID);
    if constexpr (T::kClassID != 0)
        object = CheckReferencedClass(object, T::kClassID);
    return static_cast<T*>(object);
}

void DestroySingleObject(Object* object);
void delete_object_internal(Object* object);
void delete_object_internal_step1(Object* object);
void delete_object_internal_step2(Object* object);
void SetDisableImmediateDestruction(bool disable);
bool GetDisableImmediateDestruction();

bool CompareInstanceID(const Object* a, const Object* b);

namespace Scripting
{
// True when the wrapper leads to a live object: its cached pointer is set,
// or its instance id finds an object that is not a script component.
bool IsValidObjectReference(ScriptingWrapperPtr wrapper);
bool CompareBaseObjects(ScriptingWrapperPtr a, ScriptingWrapperPtr b);
}

// --- persistent pointers ---

// The "PPtr<Name>" type-tree name of a pointer to T, built once per T.
template <class T>
const std::string& PPtrTypeString()
{
    static const std::string name = std::string("PPtr<") + T::GetClassStringStatic() + ">";
    return name;
}

// Writes or reads the two fields m_FileID and m_PathID of a pointer. In a
// serialized file (transfer option 1) they are the file-side name of the
// id; elsewhere m_FileID is the instance id and m_PathID is 0.
template <class TransferFunction>
void TransferPPtrFields(int& instanceID, TransferFunction& transfer)
{
    LocalSerializedObjectIdentifier local;
    const bool fileSide = (transfer.GetFlags() & 1) != 0;
    if (transfer.IsWriting())
    {
        if (fileSide)
            InstanceIDToLocalSerializedObjectIdentifier(instanceID, local);
        else
            local = {instanceID, 0};
    }
    transfer.Transfer(local.localSerializedFileIndex, "m_FileID");
    transfer.Transfer(local.localIdentifierInFile, "m_PathID");
    if (transfer.IsReading())
    {
        if (fileSide)
            LocalSerializedObjectIdentifierToInstanceID(local, instanceID);
        else
            instanceID = local.localSerializedFileIndex;
    }
}

template <class T>
class PPtr
{
public:
    PPtr() = default;
    explicit PPtr(int instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object ? object->GetInstanceID() : 0) {}

    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int id) { m_InstanceID = id; }
    bool IsNull() const { return m_InstanceID == 0; }

    // An object of another class reads as null; the id is dropped then, so
    // the error comes once per pointer. The object found tells that apart
    // from a missing one, so a missing one costs one table look-up, not two.
    operator T*() const
    {
        if (m_InstanceID == 0)
            return nullptr;
        Object* found = PersistentIDToObject(m_InstanceID);
        Object* object = found;
        if constexpr (T::kClassID != 0)
            object = CheckReferencedClass(found, T::kClassID);
        if (object == nullptr && found != nullptr)
            m_InstanceID = 0;
        return static_cast<T*>(object);
    }
    T* operator->() const { return *this; }
    T& operator*() const { return *static_cast<T*>(*this); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }

    static const std::string& GetTypeString() { return PPtrTypeString<T>(); }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferPPtrFields(m_InstanceID, transfer);
    }

private:
    mutable int m_InstanceID = 0;
};

// An address once used; before that the referenced id with bit 0 set.
// Instance ids are even and objects aligned, so bit 0 tells them apart.
template <class T>
class ImmediatePtr
{
public:
    ImmediatePtr() = default;
    ImmediatePtr(T* object) : m_Word(reinterpret_cast<uintptr_t>(object)) {}

    void SetInstanceID(int id) { m_Word = id == 0 ? 0 : (static_cast<uintptr_t>(static_cast<uint32_t>(id)) | 1); }
    bool IsResolved() const { return (m_Word & 1) == 0; }
    // The object once resolved, else null; resolves nothing.
    T* GetIfResolved() const { return (m_Word & 1) == 0 ? reinterpret_cast<T*>(m_Word) : nullptr; }
    // The id the pointer stands for, without resolving it.
    int GetInstanceID() const
    {
        if (m_Word & 1)
            return static_cast<int>(static_cast<uint32_t>(m_Word & ~uintptr_t(1)));
        return m_Word ? reinterpret_cast<T*>(m_Word)->GetInstanceID() : 0;
    }

    T* operator->() const { return Resolve(); }
    T& operator*() const { return *Resolve(); }
    operator T*() const { return Resolve(); }
    // Starts reading the object into the cache, for walks over many
    // pointers whose objects lie scattered: the object once resolved, else
    // the one the installed index of loaded objects holds for the id (a
    // table lookup would cost the miss it is meant to hide). Resolves
    // nothing. Reads as many of the object's bytes as asked for (at least
    // its first line): a walk that reads fields further in asks for those.
    void Prefetch(size_t bytes = 1) const { PrefetchRange(0, bytes); }
    // The same for the bytes from first to first + bytes of the object.
    void PrefetchRange(size_t first, size_t bytes) const
    {
        const char* address = PrefetchAddress();
        if (address == nullptr)
            return;
        constexpr size_t kLine = 64;
        for (size_t offset = 0; offset < bytes || offset == 0; offset += kLine)
            __builtin_prefetch(address + first + offset);
        if (bytes > 1)
            __builtin_prefetch(address + first + bytes - 1);
    }
    // Where the object lies as Prefetch finds it, without resolving; null
    // when neither it nor the installed index knows. For a walk that reads
    // a few lines of the object, apart from each other.
    const char* PrefetchAddress() const
    {
        if ((m_Word & 1) == 0)
            return reinterpret_cast<const char*>(m_Word);
        if (const LoadedIDIndex* index = tLoadedIDIndex)
            return reinterpret_cast<const char*>(index->Find(GetInstanceID()));
        return nullptr;
    }
    // Makes the pointer read as null from now on; for checks that refuse
    // what it resolved to, which may run in const code as resolving does.
    void SetNullResolved() const { m_Word = 0; }

    static const std::string& GetTypeString() { return PPtrTypeString<T>(); }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        int id = transfer.IsWriting() ? GetInstanceID() : 0;
        TransferPPtrFields(id, transfer);
        if (transfer.IsReading())
            SetInstanceID(id);
    }

private:
    // The first use resolves the id and keeps the object, or null when the
    // object is missing or of another class than T.
    T* Resolve() const
    {
        if (m_Word & 1)
            m_Word = reinterpret_cast<uintptr_t>(PersistentIDToObjectOfClass<T>(GetInstanceID()));
        return reinterpret_cast<T*>(m_Word);
    }

    mutable uintptr_t m_Word = 0;
};
