// Building, sharing and freeing the per-class method caches.
#include "Runtime/Scripting/MonoScriptCache.h"

#include "External/MurmurHash/MurmurHash2.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectUtility.h"
#include "Runtime/Serialize/ScriptSerialization.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Builds, for one script class, the table of methods the engine may call on it, and shares that
// table between holders by reference count. FindOrCreateMonoScriptCache first asks the manager for
// a cache under the class's hashed key; failing that, CacheBuilder decides the script type,
// indexes the methods by name and fills one slot for each fixed callback, then one for each engine
// message. A slot stays null when the method is absent or its signature is refused. Retain then
// offers the cache to the manager's registry, and Release frees it when the count reaches zero.
const char* const MonoScriptCache::kMethodNames[kMethodCount] = {
    "Update",     "LateUpdate",   "FixedUpdate",
    "Awake",      "Start",        "Main",
    "OnRenderObject", "OnEnable", "OnDisable",
    "OnDisableINTERNAL", "Start", "Main",
    "OnRenderImage", "OnDrawGizmos", "OnGUI",
    "OnValidate", "OnSerializeNetworkView", "OnNetworkInstantiate",
    "OnDestroy", "OnAudioFilterRead", "OnDidApplyAnimationProperties",
};

MonoScriptCache::MonoScriptCache(ScriptingClassPtr scriptClass) : klass(scriptClass), key(ScriptClassKey(scriptClass)) {}

MonoScriptCache::~MonoScriptCache() { DeleteCachedSerializationData(serializationData.load()); }

void MonoScriptCache::Retain()
{
    // Counted before the registry's share can be dropped, so the count never touches zero here. A
    // fresh cache goes from 1 to 2 and stays there if registered; otherwise it falls back to 1,
    // the caller's own reference.
    refCount.fetch_add(1);
    // A cache the registry does not keep (another of the same class was
    // registered first, as when the loading thread and the main thread
    // build one each, or there is no manager) gives up its initial
    // reference, the registry's share, so that it dies with its last holder.
    ScriptingManager* manager = GetMonoManagerPtr();
    MonoScriptCache* registered = manager != nullptr ? manager->RegisterScriptCache(this) : nullptr;
    // The exchange lets the share be dropped once per cache. A second Retain of an unregistered
    // cache must only add, or the count would fall short of its holders.
    if (registered != this && !m_RegistryShareDropped.exchange(true))
        refCount.fetch_sub(1);
}

void MonoScriptCache::Release()
{
    // Copied while this reference still keeps the object alive; after the decrement another
    // thread's Release may delete it.
    const uint32_t cacheKey = key;
    // fetch_sub returns the old count: from 2, one reference remains and the manager is told; from
    // 1, none remains and the cache is deleted.
    if (refCount.fetch_sub(1) - 1 > 0)
    {
        if (ScriptingManager* manager = GetMonoManagerPtr())
            manager->NotifyScriptCacheRelease(cacheKey);
        return;
    }
    VX_DELETE(this, kMemScriptManager);
}

// ---- Building -------------------------------------------------------------------

namespace
{
// How AcceptFixed judges a callback. The first three rules all refuse parameters and differ only
// for a method that returns the enumerator type: the first refuses it with an error, the second
// refuses it silently, the third accepts it.
enum MethodRule
{
    kNoParametersNoCoroutine,     // rule A
    kNoParametersCoroutineSkipped, // rule B: a coroutine form is left to another index
    kNoParametersCoroutineAllowed, // rule C
    kFixedParameters,
};

// Runs parallel to kMethodNames, so an entry added or moved in one must be added or moved in the
// other. Start and Main appear twice there: a plain Start fills slots 4 and 10, while a coroutine
// Start fills only 10, which tells the two forms apart.
const MethodRule kMethodRules[MonoScriptCache::kMethodCount] = {
    kNoParametersNoCoroutine, kNoParametersNoCoroutine, kNoParametersNoCoroutine,
    kNoParametersNoCoroutine, kNoParametersCoroutineSkipped, kNoParametersCoroutineSkipped,
    kNoParametersNoCoroutine, kNoParametersNoCoroutine, kNoParametersNoCoroutine,
    kNoParametersNoCoroutine, kNoParametersCoroutineAllowed, kNoParametersCoroutineAllowed,
    kFixedParameters, kNoParametersNoCoroutine, kNoParametersNoCoroutine,
    kNoParametersNoCoroutine, kFixedParameters, kFixedParameters,
    kNoParametersNoCoroutine, kFixedParameters, kNoParametersNoCoroutine,
};

const int kScriptErrorLogMode = 2052;

// Lives for a single Build call. It keeps a reference to the cache and to the common classes, so
// both must outlive it; the context and manager are kept only as instance IDs for log messages, 0
// when there is none.
class CacheBuilder
{
public:
    CacheBuilder(MonoScriptCache& cache, Object* context, const ScriptingManager* manager)
        : m_Cache(cache),
          m_Common(manager != nullptr ? manager->GetCommonClasses() : NoCommonClasses()),
          m_Context(context != nullptr ? context->GetInstanceID() : 0),
          m_Identifier(manager != nullptr ? manager->GetInstanceID() : 0)
    {
    }

    void Build()
    {
        // For an invalid type the method table is not even sized here, so the script type has to
        // be checked before a slot is indexed.
        if (!DecideScriptType())
            return;
        ReportUnregisteredCallbacks();
        std::vector<const vx::MethodInfo*> all;
        m_Cache.klass->AllMethods(all, vx::kMethodInstanceOnly);
        for (const vx::MethodInfo* method : all)
            m_Cache.methodsByName.emplace(method->name, method);

        const MessageHandler* handler = Vexel::GameObject::FindMessageHandler();
        const int messageCount = handler != nullptr ? handler->GetMessageCount() : 0;
        // Sized once with null slots, before any is filled: with the 21 fixed callbacks and 10
        // messages it has 31 slots.
        m_Cache.methods.assign(static_cast<size_t>(MonoScriptCache::kMethodCount + messageCount), ScriptingMethodPtr());

        for (int index = 0; index < MonoScriptCache::kMethodCount; ++index)
        {
            const vx::MethodInfo* method = Find(MonoScriptCache::kMethodNames[index]);
            if (method != nullptr && AcceptFixed(index, *method))
                m_Cache.methods[static_cast<size_t>(index)] = method;
        }
        for (int messageID = 0; messageID < messageCount; ++messageID)
        {
            const MessageIdentifier message = handler->MessageIDToMessageIdentifier(messageID);
            // A skipped message still keeps its empty slot, so that a message ID can be used
            // directly as an offset from kMessageBase.
            if ((message.options & MessageIdentifier::kSendToScripts) == 0)
                continue;
            const vx::MethodInfo* method = Find(message.messageName);
            if (method != nullptr && AcceptMessage(message, *method))
                m_Cache.methods[static_cast<size_t>(MonoScriptCache::kMessageBase + messageID)] = method;
        }
    }

private:
    // Once per class, at its first use: the engine callbacks its C++ class
    // declares without registering them, which would silently never run.
    void ReportUnregisteredCallbacks()
    {
        // Base classes are walked too, because their callbacks are lost in the same way. The
        // report is taken only from a class that has something to list, and a base shared by
        // several scripts is named by the first of them to be built.
        for (ScriptingClassPtr klass = m_Cache.klass; klass != nullptr; klass = klass->parent)
        {
            if (klass->unregisteredCallbacks.empty() || !klass->TakeUnregisteredCallbacksReport())
                continue;
            std::string names;
            for (const std::string& name : klass->unregisteredCallbacks)
                names += (names.empty() ? "" : ", ") + name;
            const bool one = klass->unregisteredCallbacks.size() == 1;
            DebugStringToFile(Format("The script class '%s' declares %s but does not register %s, so the engine never "
                                     "calls %s.",
                                     klass->FullName().c_str(), names.c_str(), one ? "it" : "them", one ? "it" : "them")
                                  .c_str(),
                              0, "", 0, kLogModeError, m_Context);
        }
    }

    static const CommonScriptingClasses& NoCommonClasses()
    {
        // Static because m_Common keeps a reference to it beyond this call.
        static const CommonScriptingClasses none;
        return none;
    }

    // Only component and scriptable-object classes get methods.
    bool DecideScriptType()
    {
        ScriptingClassPtr klass = m_Cache.klass;
        // The order decides which answer wins. Null comes first because the later tests read the
        // class, and an abstract class derived from MonoBehaviour is reported as abstract, not as
        // a valid script.
        if (klass == nullptr)
            m_Cache.scriptType = kScriptTypeNothingAssigned;
        else if ((klass->flags & vx::kClassAbstract) != 0)
            m_Cache.scriptType = kScriptTypeClassIsAbstract;
        else if ((klass->flags & vx::kClassGeneric) != 0)
            m_Cache.scriptType = kScriptTypeClassIsGeneric;
        else if (ScriptClassDerivesFrom(klass, m_Common.monoBehaviour))
            m_Cache.scriptType = kScriptTypeMonoBehaviourDerived;
        else if (ScriptClassDerivesFrom(klass, m_Common.scriptableObject))
            m_Cache.scriptType = kScriptTypeScriptableObjectDerived;
        else
            m_Cache.scriptType = kScriptTypeClassNotDerivedFromMonoBehaviour;
        return IsValidScriptType(m_Cache.scriptType);
    }

    // Gives one method per name. If its signature is then refused, no other overload is tried.
    const vx::MethodInfo* Find(const char* name) const
    {
        auto found = m_Cache.methodsByName.find(name);
        return found != m_Cache.methodsByName.end() ? found->second.method : nullptr;
    }

    // The index is not checked; callers compare the parameter count first.
    static ScriptingClassPtr ParameterClass(const vx::MethodInfo& method, int index)
    {
        return &method.parameters[static_cast<size_t>(index)].Class();
    }

    bool ReturnsEnumerator(const vx::MethodInfo& method) const
    {
        // Only the exact enumerator class counts, not a class derived from it. When the manager
        // supplies no such class, no method is treated as a coroutine.
        return method.returnType.getClass != nullptr && m_Common.iEnumerator != nullptr &&
               &method.returnType.Class() == m_Common.iEnumerator;
    }

    void Report(const std::string& text) const
    {
        DebugStringToFile(text.c_str(), 0, "", 0, kScriptErrorLogMode, m_Context, m_Identifier);
    }

    bool AcceptFixed(int index, const vx::MethodInfo& method) const
    {
        const std::string& className = m_Cache.klass->name;
        const MethodRule rule = kMethodRules[index];
        if (rule == kFixedParameters)
            return AcceptFixedParameters(index, method);
        if (method.ParameterCount() != 0)
        {
            Report("Script error (" + className + "): " + method.name + "() can not take parameters.");
            return false;
        }
        if (!ReturnsEnumerator(method))
            return true;
        // Only the first rule logs. A coroutine Start refused for slot 4 is no error, since slot
        // 10 takes it.
        if (rule == kNoParametersNoCoroutine)
            Report("Script error (" + className + "): " + method.name + "() can not be a coroutine.");
        return rule == kNoParametersCoroutineAllowed;
    }

    std::vector<ScriptingClassPtr> ExpectedParameters(int index, const vx::MethodInfo& method) const
    {
        switch (index)
        {
            case MonoScriptCache::kRenderImageFilter:
                return {m_Common.renderTexture, m_Common.renderTexture};
            case MonoScriptCache::kSerializeNetView:
                // This callback has two legal forms, so the method's own count picks the one to
                // check. One parameter means the stream alone; any other count, such as 0 or 3, is
                // measured against the form with two.
                if (method.ParameterCount() == 1)
                    return {m_Common.bitStream};
                return {m_Common.bitStream, m_Common.networkMessageInfo};
            case MonoScriptCache::kNetworkInstantiate:
                return {m_Common.networkMessageInfo};
            // Every index not named above lands here, so another callback given kFixedParameters
            // needs its own case or it will be checked against the audio types.
            default:  // OnAudioFilterRead
                return {m_Common.floatSingleArray, m_Common.int32};
        }
    }

    bool AcceptFixedParameters(int index, const vx::MethodInfo& method) const
    {
        const std::string& className = m_Cache.klass->name;
        const std::vector<ScriptingClassPtr> expected = ExpectedParameters(index, method);
        const int count = static_cast<int>(expected.size());
        // Must precede the loop, which reads a parameter for each expected class.
        if (method.ParameterCount() != count)
        {
            Report(Format("Script error (%s): %s.\n", className.c_str(), method.name.c_str()) +
                   Format("The function must have exactly %i parameters.\n", count) + "The function will be ignored.");
            return false;
        }
        for (int i = 0; i < count; ++i)
        {
            ScriptingClassPtr parameter = ParameterClass(method, i);
            // The test runs from the expected class to the declared one: a method may declare a
            // base of what the engine passes, or the system object class, but not a more derived
            // class, which the passed object might not be.
            if (parameter == m_Common.systemObject || ScriptClassDerivesFrom(expected[static_cast<size_t>(i)], parameter))
                continue;
            std::string names;
            // An expected class may be null when the common classes lack it; it then adds an empty
            // name instead of being read.
            for (size_t k = 0; k < expected.size(); ++k)
                names += (k == 0 ? "" : " and ") + (expected[k] != nullptr ? expected[k]->name : std::string());
            Report(Format("Script error(%s): %s.\n", className.c_str(), method.name.c_str()) +
                   "The function parameters have to be of type: " + names + ".\n" + "The function will be ignored.");
            return false;
        }
        return true;
    }

    // The parameter kind shares one integer between engine class IDs and special markers; positive
    // values below kMessageParamInt are the class IDs.
    static bool IsEngineClassKind(int kind) { return kind > 0 && kind < kMessageParamInt; }

    // Any one match is enough. The message's own named script class is tried first, then the
    // general and special kinds, and the plain value types last.
    bool ParameterFitsMessage(const MessageIdentifier& message, ScriptingClassPtr parameter) const
    {
        const int kind = message.parameterClassID;
        if (message.scriptParameterName != nullptr &&
            GetBuiltinScriptingClass(message.scriptParameterName, true) == parameter)
            return true;
        if (parameter == m_Common.systemObject)
            return true;
        if (kind == kMessageParamCollision2D && parameter == m_Common.collision2D)
            return true;
        if (kind == kMessageParamCollision && parameter == m_Common.collision)
            return true;
        if (IsEngineClassKind(kind))
        {
            const int parameterClassID = Scripting::GetClassIDFromScriptingClass(parameter);
            // As with the fixed callbacks, the parameter may be a base of what is sent: for kind
            // 115, MonoScript, a TextAsset parameter would fit. -1 marks a parameter class with no
            // engine class ID.
            if (parameterClassID != -1 && Object::IsDerivedFromClassID(kind, parameterClassID))
                return true;
        }
        // Any parameter type passes for this kind; nothing here compares it with the object that
        // will be sent.
        if (kind == kMessageParamScriptObject)
            return true;
        return (parameter == m_Common.boolean && kind == kMessageParamBool) ||
               (parameter == m_Common.int32 && kind == kMessageParamInt) ||
               (parameter == m_Common.floatSingle && kind == kMessageParamFloat);
    }

    // Serves the error text only. Bool, int and float kinds have no wording of their own here and
    // rely on the message's script parameter name.
    static std::string ExpectedMessageType(const MessageIdentifier& message)
    {
        const int kind = message.parameterClassID;
        if (kind == kMessageParamCollision2D)
            return "Collision2D";
        if (kind == kMessageParamCollision)
            return "Collision";
        if (IsEngineClassKind(kind))
            return Object::ClassIDToString(kind);
        return message.scriptParameterName != nullptr ? message.scriptParameterName : "";
    }

    bool AcceptMessage(const MessageIdentifier& message, const vx::MethodInfo& method) const
    {
        const int count = method.ParameterCount();
        std::string problem;
        // A method without parameters fits even a message that carries a value. The return type is
        // not examined for messages, so a coroutine is accepted too.
        if (count == 0)
            return true;
        // The count is settled before parameter 0 is read in the branch below.
        if (count >= 2)
            problem = "The message must have 0 or 1 parameters.\n";
        else if (message.parameterClassID == kMessageParamNone)
            problem = "The message may not have any parameters.\n";
        else if (ParameterFitsMessage(message, ParameterClass(method, 0)))
            return true;
        else
            problem = "This message parameter has to be of type: " + ExpectedMessageType(message) + "\n";
        Report(std::string("Script error: ") + message.messageName + "\n" + problem + "The message will be ignored.");
        return false;
    }

    MonoScriptCache& m_Cache;
    const CommonScriptingClasses& m_Common;
    int m_Context;
    int m_Identifier;
};
}

// Returns a cache without adding a reference, so the caller must Retain it. The unnamed bool has
// no effect on the result. Null is a valid class here: it has its own key, and scripts whose
// classes are missing can share the one cache registered under it.
MonoScriptCache* FindOrCreateMonoScriptCache(ScriptingClassPtr klass, bool, Object* context)
{
    ScriptingManager* manager = GetMonoManagerPtr();
    // The key is a hash of the class's id: another class may have it.
    if (manager != nullptr)
        if (MonoScriptCache* registered = manager->GetMonoScriptCache(ScriptClassKey(klass)))
            if (registered->klass == klass)
                return registered;
    MonoScriptCache* cache = VX_NEW(MonoScriptCache, kMemScriptManager)(klass);
    // Finished before the cache is returned. Registration happens in Retain, so the registry is
    // not offered a half-filled table.
    CacheBuilder(*cache, context, manager).Build();
    return cache;
}

// ---- Script types and class ids ---------------------------------------------------

bool IsValidScriptType(int type)
{
    // The editor type counts as valid although DecideScriptType does not assign it.
    return type == kScriptTypeMonoBehaviourDerived || type == kScriptTypeScriptableObjectDerived ||
           type == kScriptTypeEditorScriptableObjectDerived;
}

std::string FormatScriptTypeError(int type, const std::string& className)
{
    const char* name = className.empty() ? "Unknown" : className.c_str();
    switch (type)
    {
        case kScriptTypeNotInitialized:
            return Format("The class named '%s' is not yet initialized!", name);
        case kScriptTypeClassNotDerivedFromMonoBehaviour:
            return Format("The class named '%s' is not derived from MonoBehaviour or ScriptableObject!", name);
        case kScriptTypeClassDoesNotExist:
            return Format("The class named '%s' does not exist!", name);
        case kScriptTypeClassIsAbstract:
            return Format("The class named '%s' is abstract. The script class can't be abstract!", name);
        case kScriptTypeClassIsInterface:
            return Format("The class named '%s' is an interface. The script can't be an interface!", name);
        case kScriptTypeClassIsGeneric:
            return Format("The class named '%s' is generic. Generic MonoBehaviours are not supported!", name);
        case kScriptTypeNothingAssigned:
            return "The referenced script on this Behaviour is missing!";
        default:
            // Valid types and unknown numbers end here, so an empty string means there is no error
            // to show.
            return std::string();
    }
}

std::string BuildScriptClassId(const std::string& assemblyName, const std::string& nameSpace, const std::string& name)
{
    // The separators stay even around an empty part: "Game", "A" and "Door" give "Game:A:Door",
    // and without a namespace "Game::Door".
    return assemblyName + ":" + nameSpace + ":" + name;
}

std::string BuildScriptClassId(ScriptingClassPtr klass)
{
    return BuildScriptClassId(klass->AssemblyName(), klass->nameSpace, klass->name);
}

uint32_t ScriptClassKey(ScriptingClassPtr klass)
{
    // The fixed text gives null a stable key, so a missing class can be looked up like any other.
    const std::string text = klass != nullptr ? BuildScriptClassId(klass) : std::string("ClassNotFound");
    // Registering and looking up both depend on this value, so the text format and seed must be
    // the same for both. At 32 bits two classes can collide, which is why
    // FindOrCreateMonoScriptCache also compares the class pointer.
    return MurmurHash2A(text.data(), text.size(), 0xd00dd00du);
}
