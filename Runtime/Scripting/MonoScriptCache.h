// MonoScriptCache: per script class, the script methods that answer the
// engine's callbacks (fixed indices) and component messages (21 + message
// id), found and checked once. One cache per class, shared by the class's
// script asset and every script component of it, reference-counted
// atomically and registered with the script manager under the hash of the
// class's id text.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingHandles.h"

class Object;
struct CachedSerializationData;

// What kind of script class a cache was built for.
enum MonoScriptType
{
    kScriptTypeMonoBehaviourDerived = 0,
    kScriptTypeScriptableObjectDerived = 1,
    kScriptTypeEditorScriptableObjectDerived = 2,  // never assigned by the builder
    kScriptTypeNotInitialized = -1,
    kScriptTypeClassNotDerivedFromMonoBehaviour = -2,
    kScriptTypeClassDoesNotExist = -3,
    kScriptTypeClassIsAbstract = -4,
    kScriptTypeClassIsInterface = -5,
    kScriptTypeClassIsGeneric = -6,
    kScriptTypeNothingAssigned = -7,
};

class MonoScriptCache
{
public:
    // The fixed indices of `methods`.
    enum
    {
        kUpdate = 0,
        kLateUpdate = 1,
        kFixedUpdate = 2,
        kAwake = 3,
        kStart = 4,  // Start without parameters that is no coroutine
        kMain = 5,
        kRenderObject = 6,
        kAddToManager = 7,  // OnEnable
        kRemoveFromManager = 8,  // OnDisable
        kRemoveFromManagerInternal = 9,  // OnDisableINTERNAL
        kCoroutineStart = 10,  // Start, coroutine or not
        kCoroutineMain = 11,
        kRenderImageFilter = 12,  // OnRenderImage
        kDrawGizmos = 13,
        kGUI = 14,
        kValidateProperties = 15,  // OnValidate
        kSerializeNetView = 16,
        kNetworkInstantiate = 17,
        kOnDestroy = 18,
        kAudioFilterRead = 19,
        kDidApplyAnimationProperties = 20,
        kMethodCount = 21,
        // methods[kMessageBase + message id] answers that message.
        kMessageBase = kMethodCount,
    };
    static const char* const kMethodNames[kMethodCount];

    explicit MonoScriptCache(ScriptingClassPtr scriptClass);
    ~MonoScriptCache();
    MonoScriptCache(const MonoScriptCache&) = delete;
    MonoScriptCache& operator=(const MonoScriptCache&) = delete;

    // Adds a holder, then registers the cache with the script manager.
    void Retain();
    // Drops a holder: the registry is told while others remain, and the
    // cache is freed when none does.
    void Release();
    int RefCount() const { return refCount.load(); }

    // The method of a fixed index or message entry; null when none.
    ScriptingMethodPtr GetMethod(int index) const { return methods[static_cast<size_t>(index)]; }

    std::atomic<int32_t> refCount{1};
    ScriptingClassPtr klass = nullptr;
    std::vector<ScriptingMethodPtr> methods;
    std::map<std::string, ScriptingMethodPtr> methodsByName;
    int scriptType = kScriptTypeNotInitialized;
    uint32_t key = 0;
    // The class's prepared serialization queues (see ScriptSerialization.h):
    // published once, read without a lock, freed with the cache.
    std::atomic<CachedSerializationData*> serializationData{nullptr};

private:
    std::atomic<bool> m_RegistryShareDropped{false};
};

// The registered cache of the class (found by its key, and only when it
// was built for this very class), or a new one built now (reference count
// 1, not registered until its first Retain). The context
// object only names the context of the build's error messages.
MonoScriptCache* FindOrCreateMonoScriptCache(ScriptingClassPtr klass, bool isEditorScript, Object* context);

bool IsValidScriptType(int type);
// The text that explains an invalid script type; "Unknown" stands for an
// empty class name.
std::string FormatScriptTypeError(int type, const std::string& className);

// "assembly:namespace:name" of a class, as the runtime reports them.
std::string BuildScriptClassId(ScriptingClassPtr klass);
std::string BuildScriptClassId(const std::string& assemblyName, const std::string& nameSpace,
                               const std::string& name);
// The registry key of a class: MurmurHash2A of its id text ("ClassNotFound"
// for no class), seed 0xd00dd00d.
uint32_t ScriptClassKey(ScriptingClassPtr klass);
