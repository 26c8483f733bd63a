// The script component: binding to a script class, the order of its
// callbacks, and starting and stopping its coroutines.
#include "Runtime/Scripting/MonoBehaviour.h"

#include "Platform/ScriptRuntime/Enumerator.h"
#include "Platform/ScriptRuntime/ReleaseScope.h"
#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Scripting/MonoBehaviourAnimationBinding.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "ScriptAPI/VexelEngine/YieldInstructions.h"

namespace
{
constexpr int kMonoBehaviourLogModePlain = kLogModeLog;
// The awake mode bit with which the animation system wakes an object whose
// values it has written.
constexpr int kAnimationAwakeFromLoad = 0x10;
constexpr int kScriptTypeOwnsGameObjectFree1 = kScriptTypeScriptableObjectDerived;
constexpr int kScriptTypeOwnsGameObjectFree2 = kScriptTypeEditorScriptableObjectDerived;

void LogAgainst(const std::string& text, int mode, int instanceID)
{
    DebugStringToFile(text.c_str(), 0, "", 0, mode, instanceID);
}

// Decides who makes the enable and disable callbacks. For these two types AwakeFromLoad,
// WillDestroyComponent and WillUnloadScriptableObject call them directly; for other types
// AddToManager and RemoveFromManager do.
bool IsScriptableObjectType(int type)
{
    return type == kScriptTypeOwnsGameObjectFree1 || type == kScriptTypeOwnsGameObjectFree2;
}

// The hooks cast without a check, so a caller must pass a component that is a MonoBehaviour.
ScriptingObjectPtr InstanceHook(Object& component)
{
    return static_cast<MonoBehaviour&>(component).GetInstance();
}

ScriptingClassPtr ClassHook(Object& component) { return static_cast<MonoBehaviour&>(component).GetClass(); }

// The record that CreateCoroutine returns is dropped here. The coroutine then lives by the
// references its own steps and waits hold.
void StartCoroutineHook(Object& component, ScriptingObjectPtr enumerator, ScriptingMethodPtr method)
{
    static_cast<MonoBehaviour&>(component).CreateCoroutine(std::move(enumerator), method);
}

// Null while no manager is in place (tools, shut-down): nothing is then
// scheduled, so there is nothing to cancel either.
DelayedCallManager* DelayedCalls()
{
    return static_cast<DelayedCallManager*>(GetManagerPtrFromContext(ManagerContext::kDelayedCallManager));
}

int ExecutionOrderOf(Object& behaviour) { return static_cast<MonoBehaviour&>(behaviour).GetExecutionOrder(); }

// A script component for a scriptable object: no game object, the
// base-object label, the next run-time instance id.
MonoBehaviour& NewScriptableObjectComponent()
{
    // The new component has no script yet. The caller must bind one before waking it, because
    // waking calls the methods the binding supplies.
    MonoBehaviour* behaviour = VX_NEW(MonoBehaviour, kMemBaseObject)(kMemBaseObject, kCreateObjectDefault);
    Object::AllocateAndAssignInstanceID(behaviour);
    return *behaviour;
}

// The instance of a new scriptable object once it has woken; null when its
// Awake or OnEnable destroyed it (DestroyImmediate) on the way.
ScriptingObjectPtr WakeNewScriptableObject(MonoBehaviour& behaviour)
{
    // The id is copied before waking because the component may be freed on the way. Afterwards
    // only the address is compared, and the component is touched only if the id still leads to it.
    const int instanceID = behaviour.GetInstanceID();
    MonoBehaviour::ResetAndApplyDefaultReferencesOnNewMonoBehaviour(behaviour);
    if (Object::IDToPointerNoThreadCheck(instanceID) != &behaviour)
        return ScriptingObjectPtr();
    return behaviour.GetInstance();
}

ScriptingObjectPtr CreateScriptableObjectBoundToScript(MonoScript& script)
{
    MonoBehaviour& behaviour = NewScriptableObjectComponent();
    behaviour.SetScript(PPtr<MonoScript>(&script));
    return WakeNewScriptableObject(behaviour);
}

ScriptingObjectPtr CreateScriptableObjectBoundToClass(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    MonoBehaviour& behaviour = NewScriptableObjectComponent();
    // A given instance is adopted without running its constructor; with a null one,
    // RebuildMonoInstance creates and constructs a new object.
    behaviour.SetClass(klass, std::move(instance));
    return WakeNewScriptableObject(behaviour);
}

bool ReturnsEnumerator(ScriptingMethodPtr method)
{
    // The declared return type decides, and it must be exactly the enumerator interface. A method
    // declared to return object starts no coroutine, even when the value it returns is an
    // enumerator.
    ScriptingTypePtr type = scripting_method_get_returntype(method);
    return type != nullptr && type->kind == vx::kTypeClass && type->getClass != nullptr &&
           &type->Class() == &vx::IEnumeratorClass();
}
}

MonoBehaviour::MonoBehaviour(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode),
      m_UpdateNode(this),
      m_FixedUpdateNode(this),
      m_LateUpdateNode(this),
      m_OnRenderObjectNode(this)
{
}

// The audio filter goes first, so no audio block can call into an instance that is being let go.
// The list nodes are members of this object, so they have to be out of their lists before its
// memory is.
MonoBehaviour::~MonoBehaviour()
{
    DeleteAudioCustomFilter();
    // What the instance and the coroutines let go of is released after the
    // lock, once nothing here uses it.
    vx::ReleaseScope releases;
    LockObjectCreation();
    ReleaseMonoInstance();
    StopAllCoroutines();
    UnlockObjectCreation();
    UnlinkListNodes();
}

// Hands lower layers plain function pointers, so that they can reach script components without
// knowing this class. CleanupClass takes the pointers back.
void MonoBehaviour::InitializeClass()
{
    Scripting::ScriptComponentHooks hooks;
    hooks.getInstance = &InstanceHook;
    hooks.getClass = &ClassHook;
    hooks.startCoroutine = &StartCoroutineHook;
    Scripting::SetScriptComponentHooks(hooks);
    SetScriptExecutionOrderFunction(&ExecutionOrderOf);
    Vexel::GameObject::RegisterAllMessagesHandler(kClassID, &HandleNotifications, &CanHandleNotifications);
    // Fields that older data stores under their former names.
    RegisterAllowNameConversion("GUISkin", "customStyles", "m_CustomStyles");
    // The second name is the field's present one; data stored under the first is read into it.
    RegisterAllowNameConversion("MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    Scripting::ScriptableObjectHooks scriptableObjects;
    scriptableObjects.createBoundToScript = &CreateScriptableObjectBoundToScript;
    scriptableObjects.createBoundToClass = &CreateScriptableObjectBoundToClass;
    Scripting::SetScriptableObjectHooks(scriptableObjects);
    RenderManager::SetInvokeOnRenderObjectFunction(&InvokeOnRenderObjectHook);
    InitializeMonoBehaviourAnimationBindingInterface();
}

// Empty hook records and null functions replace what InitializeClass installed, so these layers
// stop calling into this class.
void MonoBehaviour::CleanupClass()
{
    CleanupMonoBehaviourAnimationBindingInterface();
    Scripting::SetScriptComponentHooks(Scripting::ScriptComponentHooks());
    SetScriptExecutionOrderFunction(nullptr);
    RenderManager::SetInvokeOnRenderObjectFunction(nullptr);
    Scripting::SetScriptableObjectHooks(Scripting::ScriptableObjectHooks());
}

// ---- binding --------------------------------------------------------------------

vx::ScriptObject* MonoBehaviour::LiveInstance() const
{
    // Read on the uncounted address: this runs several times per callback,
    // and a counted reference is only needed by whoever keeps the instance.
    vx::ScriptObject* instance = reinterpret_cast<vx::ScriptObject*>(GetCachedScriptingObject());
    // A wrapper can outlive its tie to the native object. It counts as alive only while its native
    // pointer is set, so an instance whose object was destroyed reads as null here.
    const vx::ReferenceData* link = vx::ReferenceDataOf(instance);
    return link != nullptr && link->cachedPtr != nullptr ? instance : nullptr;
}

// The returned reference is counted. Code that calls into the script holds on to it, so the
// instance survives even if the call destroys this component.
ScriptingObjectPtr MonoBehaviour::GetInstance() const { return ScriptingObjectPtr(LiveInstance()); }

ScriptingClassPtr MonoBehaviour::GetClass() const { return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr; }

// Without a cache no binding has been made or the last one was released, which is told apart from
// a class that was examined and found invalid.
int MonoBehaviour::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kScriptTypeNotInitialized;
}

MonoScript* MonoBehaviour::GetScriptAsset() const
{
    if (m_Script.IsNull())
        return nullptr;
    // The stored reference is only an id. The cast gives null both when nothing has that id and
    // when the object found is of another type.
    return dynamic_cast<MonoScript*>(InstanceIDToObjectThreadSafe(m_Script.GetInstanceID()));
}

// The asset is asked first, because it can know its class name even when no class could be bound.
// A component bound by class alone falls back to the class.
std::string MonoBehaviour::GetScriptClassName() const
{
    if (MonoScript* script = GetScriptAsset())
        return script->GetScriptClassName();
    if (ScriptingClassPtr klass = GetClass())
        return scripting_class_get_name(klass);
    return std::string();
}

std::string MonoBehaviour::GetScriptFullClassName() const
{
    if (MonoScript* script = GetScriptAsset())
        return script->GetScriptFullClassName();
    if (ScriptingClassPtr klass = GetClass())
    {
        const std::string nameSpace = scripting_class_get_namespace(klass);
        const std::string name = scripting_class_get_name(klass);
        // Namespace "Game" and class "Player" give "Game.Player"; an empty namespace gives
        // "Player" without a leading dot.
        return nameSpace.empty() ? name : nameSpace + "." + name;
    }
    return std::string();
}

const char* MonoBehaviour::GetName() const
{
    // A component on a game object shares that object's name. m_Name serves only those without
    // one, such as scriptable objects, and SetName makes the same choice.
    if (GetGameObjectPtr() != nullptr)
        return Component::GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (GetGameObjectPtr() != nullptr)
        Component::SetName(name);
    else
        m_Name = name;
}

void MonoBehaviour::SetScript(const PPtr<MonoScript>& script, ScriptingObjectPtr instance)
{
    // Setting the same script again keeps the instance, since a rebuild would replace it and lose
    // its field values. Without a cache the earlier binding is gone, so the same script is bound
    // anew.
    if (script.GetInstanceID() == m_Script.GetInstanceID() && m_ScriptCache != nullptr)
    {
        DoScriptRebuildWarning();
        return;
    }
    // Stored before the lookup, because GetScriptAsset reads this member. If the asset can't be
    // found, the rebuild goes on with a null class and the component ends up without an instance.
    m_Script = script;
    MonoScript* asset = GetScriptAsset();
    RebuildMonoInstanceFromScriptChange(asset != nullptr ? asset->GetClass() : nullptr, std::move(instance));
}

void MonoBehaviour::SetClass(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    if (klass == nullptr)
    {
        DoScriptRebuildWarning();
        return;
    }
    // A class with a run-time script asset is bound through the asset.
    if (MonoScript* script = MonoScriptManager::FindRuntimeScript(klass))
    {
        const int type = script->GetScriptType();
        const char* name = scripting_class_get_name(klass);
        if (type != kScriptTypeMonoBehaviourDerived && !IsScriptableObjectType(type))
            ErrorString(Format("Instance of %s couldn't be created. The the script class needs to derive from "
                               "ScriptableObject.",
                               name));
        else if (script->GetClass() != nullptr)
        {
            // Going through SetScript also records the asset in m_Script, which the execution
            // order and the class names are later read from.
            SetScript(PPtr<MonoScript>(script), std::move(instance));
            return;
        }
        else
            ErrorString(Format("Instance of %s couldn't be created. All script needs to successfully compile first!",
                               name));
    }
    RebuildMonoInstanceFromScriptChange(klass, std::move(instance));
}

void MonoBehaviour::RebuildMonoInstanceFromScriptChange(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    // The component leaves its lists while the old instance is still there. OnDisable thus runs on
    // the old instance, and no list node keeps a bound method or instance that the rebuild is
    // about to release.
    if (IsAddedToManager())
        RemoveFromManager();
    RebuildMonoInstance(klass, std::move(instance), GetScriptAsset());
    // Joining again binds the list nodes to the new instance and its methods, and schedules the
    // start call if the new class needs one.
    if (IsAddedToManager())
        AddToManager();
}

// Replaces the cache, the method table and the instance in that order. Each later step needs the
// one before: the table lies in the cache, and the instance is created from the cache's class.
void MonoBehaviour::RebuildMonoInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance, MonoScript* script)
{
    ReleaseMonoInstance();
    if (m_ScriptCache == nullptr)
    {
        // The asset's class takes precedence over the class passed in, which is used only when
        // there is no asset.
        ScriptingClassPtr cacheClass = script != nullptr ? script->GetClass() : klass;
        m_ScriptCache = FindOrCreateMonoScriptCache(cacheClass, false, this);
        // This reference is the one ReleaseMonoInstance gives back.
        m_ScriptCache->Retain();
    }
    const int type = m_ScriptCache->scriptType;
    // An unusable class leaves the cache in place, so GetClass and GetScriptType still answer, but
    // the component gets neither methods nor an instance. Outside play this happens without a
    // message.
    if (!IsValidScriptType(type))
    {
        if (IsWorldPlaying())
            LogAgainst(FormatScriptTypeError(type, GetScriptFullClassName()), kLogModeWarning, GetInstanceID());
        return;
    }
    // The table is borrowed from the cache's vector, not copied. It is valid only while this
    // component holds its reference to the cache.
    m_Methods = m_ScriptCache->methods.data();
    m_MethodCount = static_cast<int>(m_ScriptCache->methods.size());
    if (instance)
    {
        // An instance that already exists is only tied to this component. Its constructor isn't
        // called from here.
        Scripting::ConnectScriptingWrapperToObject(std::move(instance), this);
        return;
    }
    ScriptingObjectPtr created = scripting_object_new(m_ScriptCache->klass);
    if (!created)
    {
        if (IsWorldPlaying())
            LogAgainst(Format("The script behaviour '%s' could not be instantiated!", GetScriptFullClassName().c_str()),
                       kLogModeWarning, GetInstanceID());
        return;
    }
    // The tie is made before the constructor runs, so script code in the constructor can already
    // reach the native object.
    Scripting::ConnectScriptingWrapperToObject(created, this);
    ScriptingExceptionPtr exception;
    scripting_object_invoke_default_constructor(created, &exception);
    // An exception in the constructor is logged and the instance is kept, with whatever fields
    // were set before the throw.
    if (exception)
        Scripting::LogException(exception, GetInstanceID(), std::string());
}

void MonoBehaviour::ReleaseMonoInstance()
{
    vx::ReleaseScope releases;
    // The instance's own coroutines end with it: a frame keeps its object,
    // and the object may keep the frame's enumerator in a field.
    if (auto* instance = dynamic_cast<vx::ScriptWrapper*>(reinterpret_cast<vx::ScriptObject*>(GetCachedScriptingObject())))
        vx::DisposeOwnedCoroutines(*instance);
    // Also clears the wrapper's native pointer and drops the strong handle.
    SetCachedScriptingObject(nullptr);
    // The borrowed table pointer is cleared before the cache is released, because releasing the
    // last reference may free the table.
    m_Methods = nullptr;
    m_MethodCount = 0;
    if (m_ScriptCache != nullptr)
    {
        m_ScriptCache->Release();
        m_ScriptCache = nullptr;
    }
}

// Carries over which script is bound, not the field values. The asset is preferred, so that the
// copy refers to it too; otherwise the class alone is passed on.
void MonoBehaviour::SetScriptingDataFrom(const MonoBehaviour& other)
{
    if (other.GetScriptAsset() != nullptr)
        SetScript(other.m_Script);
    else
        SetClass(other.GetClass());
}

void MonoBehaviour::DoScriptRebuildWarning()
{
    // A component whose class is bound has nothing missing, so calls that merely repeat a binding
    // stay silent.
    if (GetClass() != nullptr)
        return;
    if (IsWorldPlaying())
        LogAgainst("The referenced script on this Behaviour is missing!", kLogModeWarning, GetInstanceID());
}

// Asks a helper on the script side for the component classes that the given class requires.
// Without a manager, a class or the helper method the answer is a null array.
ScriptingArrayPtr MonoBehaviour::RequiredComponentsOf(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || klass == nullptr)
        return nullptr;
    const ScriptingMethodPtr method = manager->GetCommonClasses().attributeHelperEngine_GetRequiredComponents;
    if (!method)
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.AddObject(scripting_class_get_object(klass));
    return scripting_cast_object_to_array(invocation.Invoke());
}

// ---- callbacks --------------------------------------------------------------------

bool MonoBehaviour::IsGameObjectActive() const
{
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    // An object without a game object counts as inactive, so scriptable objects fail this test and
    // need their own branch in AwakeFromLoad.
    return gameObject != nullptr && gameObject->IsActive();
}

int MonoBehaviour::GetExecutionOrder() const
{
    MonoScript* script = GetScriptAsset();
    // Components without a script asset run at order 0, between those with negative and those with
    // positive orders.
    return script != nullptr ? script->GetExecutionOrder() : 0;
}

void MonoBehaviour::UnlinkListNodes()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_OnRenderObjectNode.RemoveFromList();
    // The flag keeps add and remove calls paired. It is cleared even when the manager is already
    // gone, as it can be at shut-down.
    if (m_InGUIList)
    {
        m_InGUIList = false;
        if (GUIManager* manager = GetGUIManagerPtr())
            manager->RemoveGUIScript(this);
    }
}

void MonoBehaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The script may answer other messages than before, so the game object has to gather the
    // supported set again through CalculateSupportedMessages.
    if (Vexel::GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetSupportedMessagesDirty();
    if (IsInstanceAlive())
    {
        // The animation system has just written animated values into the
        // component.
        if ((mode & kAnimationAwakeFromLoad) != 0 && IsGameObjectActive())
            if (ScriptingMethodPtr applied = GetMethod(MonoScriptCache::kDidApplyAnimationProperties))
            {
                const int self = GetInstanceID();
                CallLoggingException(applied);
                // The callback is script code and may destroy the component. The id lookup is
                // tested first, because IsInstanceAlive reads members and must not run on freed
                // memory.
                if (Object::IDToPointerNoThreadCheck(self) != this || !IsInstanceAlive())
                    return;
            }
        const bool active = IsGameObjectActive();
        // An enabled component on an active object is skipped here, since AddToManager calls Awake
        // for it. A disabled one on an active object gets Awake but no OnEnable. One on an
        // inactive object waits. A scriptable object gets both calls here, as it has no game
        // object to be active on.
        if (!(GetEnabled() && active) && !m_DidAwake)
        {
            const bool scriptable = IsScriptableObjectType(GetScriptType());
            if (active || scriptable)
            {
                if (!CallAwake() || !IsInstanceAlive())
                    return;
            }
            if (scriptable)
            {
                // OnEnable may destroy the object as Awake may.
                const int self = GetInstanceID();
                CallMethodInactive(GetMethod(MonoScriptCache::kAddToManager));
                if (Object::IDToPointerNoThreadCheck(self) != this || !IsInstanceAlive())
                    return;
            }
        }
    }
    Behaviour::AwakeFromLoad(mode);
}

bool MonoBehaviour::CallAwake()
{
    // Set before the call, so that an Awake which leads back here, for instance by enabling its
    // own component, doesn't run a second time.
    m_DidAwake = true;
    ScriptingMethodPtr awake = GetMethod(MonoScriptCache::kAwake);
    if (!awake)
        return true;
    const int self = GetInstanceID();
    const bool succeeded = CallMethodInactive(awake);
    // False means the component no longer exists, and the caller must return without touching it.
    if (Object::IDToPointerNoThreadCheck(self) != this)
        return false;
    // An Awake that throws disables the component, yet the result is true because the object still
    // exists. AddToManager therefore checks GetEnabled afterwards and goes no further.
    if (!succeeded)
        SetEnabled(false);
    return true;
}

AudioDSP* MonoBehaviour::GetOrCreateDSP()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    // The filter is made on first need, and only for a script with the filter method on an active
    // object. Once it exists, later calls skip these conditions and go straight to its unit.
    if (m_AudioCustomFilter == nullptr)
    {
        if (!GetMethod(MonoScriptCache::kAudioFilterRead) || !IsGameObjectActive())
            return nullptr;
        m_AudioCustomFilter = audio->CreateAudioCustomFilter(this);
        if (m_AudioCustomFilter == nullptr)
            return nullptr;
    }
    return audio->GetOrCreateDSPFromCustomFilter(m_AudioCustomFilter);
}

void MonoBehaviour::DeleteAudioCustomFilter()
{
    // Deleting releases the unit under the kit's lock: a block being mixed
    // ends first, and no later block reaches this component.
    delete std::exchange(m_AudioCustomFilter, nullptr);
}

void MonoBehaviour::SetByPassOnDSP(bool bypass)
{
    // Scripts without the filter method stop here, so toggling an ordinary component never creates
    // an audio unit.
    if (!GetMethod(MonoScriptCache::kAudioFilterRead))
        return;
    if (IAudio* audio = GetIAudio())
        if (AudioDSP* dsp = GetOrCreateDSP())
            audio->SetBypassOnDSP(dsp, bypass);
}

// Joins the per-frame lists, then calls Awake if it hasn't run, then OnEnable, then turns on the
// image and audio filters. Start isn't called here: it waits for the delayed call or the first
// callback that needs it. After each script call the component is checked again, since the script
// may have destroyed or disabled it.
void MonoBehaviour::AddToManager()
{
    if (!IsInstanceAlive())
        return;
    // Any of the three named passes may make this call. If an update, GUI or image callback gets
    // there first, EnsureStarted has already run Start and the delayed call does nothing.
    if (GetMethod(MonoScriptCache::kCoroutineStart) || GetMethod(MonoScriptCache::kCoroutineMain))
        CallDelayed(&MonoBehaviour::DelayedStartCall, PPtr<Object>(this), -10.0f, nullptr, 0.0f, nullptr,
                    DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate |
                        DelayedCallManager::kRunStartupFrame);
    // The order is read once, so the component takes the same place in all three update lists.
    const int order = GetExecutionOrder();
    JoinUpdateList(GetBehaviourManager(), m_UpdateNode, MonoScriptCache::kUpdate,
                   &CallBoundUntilStarted<MonoScriptCache::kUpdate>, order);
    JoinUpdateList(GetFixedBehaviourManager(), m_FixedUpdateNode, MonoScriptCache::kFixedUpdate,
                   &CallBoundUntilStarted<MonoScriptCache::kFixedUpdate>, order);
    JoinUpdateList(GetLateBehaviourManager(), m_LateUpdateNode, MonoScriptCache::kLateUpdate,
                   &CallBoundUntilStarted<MonoScriptCache::kLateUpdate>, order);
    // The flag prevents a second entry in the GUI list, which would draw the component twice for
    // each event.
    if (GetMethod(MonoScriptCache::kGUI) && !m_InGUIList)
    {
        m_InGUIList = true;
        GetGUIManager().AddGUIScript(GetGUIClient());
    }
    if (GetMethod(MonoScriptCache::kRenderObject) && !m_OnRenderObjectNode.IsInList())
        if (RenderManager* renderManager = GetRenderManagerPtr())
            renderManager->AddOnRenderObject(m_OnRenderObjectNode);

    if (!m_DidAwake)
    {
        // The lists were joined before Awake, but nothing has to be undone here: disabling goes
        // through RemoveFromManager and destruction through the destructor, and both unlink the
        // nodes.
        if (!CallAwake() || !IsInstanceAlive() || !GetEnabled())
            return;
    }
    ScriptingMethodPtr onEnable = GetMethod(MonoScriptCache::kAddToManager);
    if (onEnable && IsGameObjectActive())
    {
        // OnEnable may disable or destroy this component.
        const int self = GetInstanceID();
        CallLoggingException(onEnable);
        if (Object::IDToPointerNoThreadCheck(self) != this || !IsInstanceAlive() || !GetEnabled())
            return;
    }
    // Reached only when the component is still enabled after OnEnable, so a component that
    // switched itself off leaves no filter on the camera.
    SetImageFilterOnCamera(true);
    SetByPassOnDSP(false);
}

void MonoBehaviour::SetImageFilterOnCamera(bool add)
{
    const ScriptingMethodPtr method = GetMethod(MonoScriptCache::kRenderImageFilter);
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    // Checked, not assumed: only the engine's camera has image filters.
    Camera* camera =
        gameObject != nullptr ? dynamic_cast<Camera*>(gameObject->QueryComponentImplementation(Camera::kClassID)) : nullptr;
    // Taking the filter away needs no method: the instance and its table
    // may have gone since the filter was given.
    if (camera == nullptr || (add && !method))
        return;
    ScriptingManager* manager = GetMonoManagerPtr();
    const CommonScriptingClasses* common = manager != nullptr ? &manager->GetCommonClasses() : nullptr;
    // The method can be null here only when the filter is being taken away; both flags are then
    // false.
    const bool toLDR =
        method && common != nullptr && scripting_method_has_attribute(method, common->imageEffectTransformsToLDR);
    const bool afterOpaque =
        method && common != nullptr && scripting_method_has_attribute(method, common->imageEffectOpaque);
    const ImageFilter filter(this, &RenderImageFilter, toLDR, afterOpaque);
    if (add)
        camera->AddImageFilter(filter);
    else
        camera->RemoveImageFilter(filter);
}

// The camera calls this with the component the filter was registered with, so the cast relies on
// SetImageFilterOnCamera passing a MonoBehaviour. A component that hasn't started runs Start
// first, and if that destroys it, the filter isn't called.
void MonoBehaviour::RenderImageFilter(Vexel::Component* component, RenderTexture* source, RenderTexture* destination)
{
    MonoBehaviour& self = *static_cast<MonoBehaviour*>(component);
    if (!self.IsInstanceAlive() || !self.EnsureStarted())
        return;
    const ScriptingMethodPtr method = self.GetMethod(MonoScriptCache::kRenderImageFilter);
    // Start may have destroyed the instance.
    ScriptingObjectPtr instance = self.GetInstance();
    if (!method || !instance)
        return;
    ScriptingInvocation invocation(method);
    invocation.object = std::move(instance);
    // The wrappers must be added in the order of the script method's parameters, source before
    // destination.
    invocation.AddObject(Scripting::ScriptingWrapperFor(source));
    invocation.AddObject(Scripting::ScriptingWrapperFor(destination));
    invocation.objectInstanceIDContextForException = self.GetInstanceID();
    invocation.Invoke();
}

void MonoBehaviour::InvokeOnRenderObjectHook(Behaviour& behaviour)
{
    static_cast<MonoBehaviour&>(behaviour).InvokeOnRenderObject();
}

void MonoBehaviour::RemoveFromManager()
{
    // The nodes go first, so that no pass can reach this component while its disabling callbacks
    // run. Both this and the removal of the image filter work without an instance, so they come
    // before the check that it is alive.
    UnlinkListNodes();
    SetImageFilterOnCamera(false);
    if (!IsInstanceAlive())
        return;
    // OnDisable may destroy this component (DestroyImmediate of its game
    // object): after a call, go on only while the id still names it.
    const int self = GetInstanceID();
    // The lambda compares addresses and reads no member, so it can be called after the component
    // has been freed.
    const auto destroyed = [this, self] { return Object::IDToPointerNoThreadCheck(self) != this; };
    // A component that never woke was never enabled from the script's point of view, so it gets no
    // OnDisable either.
    if (m_DidAwake && GetMethod(MonoScriptCache::kRemoveFromManager))
        CallMethodInactive(GetMethod(MonoScriptCache::kRemoveFromManager));
    if (destroyed())
        return;
    if (IsInstanceAlive() && m_DidAwake && GetMethod(MonoScriptCache::kRemoveFromManagerInternal))
        CallMethodInactive(GetMethod(MonoScriptCache::kRemoveFromManagerInternal));
    if (destroyed())
        return;
    // A component disabled before its first frame must not start while disabled. AddToManager
    // schedules the call again when it is next enabled, and m_DidStart keeps a component that has
    // started from starting twice.
    DelayedCallManager* delayedCalls = DelayedCalls();
    if (IsInstanceAlive() && delayedCalls != nullptr &&
        (GetMethod(MonoScriptCache::kCoroutineStart) || GetMethod(MonoScriptCache::kCoroutineMain)))
        delayedCalls->CancelCallDelayed(PPtr<Object>(this), &MonoBehaviour::DelayedStartCall, nullptr, nullptr);
    if (IsInstanceAlive())
        SetByPassOnDSP(true);
}

void MonoBehaviour::Deactivate(Vexel::DeactivateOperation operation)
{
    // Coroutines end when the component is deactivated and are not resumed when it becomes active
    // again. Disabling alone is different: RemoveFromManager leaves them running.
    StopAllCoroutines();
    Behaviour::Deactivate(operation);
}

void MonoBehaviour::WillDestroyComponent()
{
    // Done before any script call, so the audio side can't call into the instance while OnDestroy
    // is taking it apart.
    DeleteAudioCustomFilter();
    // OnDestroy or OnDisable may ask for the same destruction again. The flag is set on the first
    // entry and not reset here, so a nested request is logged and makes no callbacks.
    if (m_IsDestroying)
    {
        LogAgainst("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour",
                   kLogModeError, GetInstanceID());
        return;
    }
    m_IsDestroying = true;
    // OnDestroy is the counterpart of Awake; a component that never woke ends without it.
    if (!IsInstanceAlive() || !m_DidAwake)
        return;
    // A scriptable object's disabling callbacks are made here, before OnDestroy.
    if (IsScriptableObjectType(GetScriptType()))
    {
        CallMethodInactive(GetMethod(MonoScriptCache::kRemoveFromManager));
        // The instance is tested before each further call because the previous callback may have
        // ended it.
        if (IsInstanceAlive())
            CallMethodInactive(GetMethod(MonoScriptCache::kRemoveFromManagerInternal));
    }
    if (IsInstanceAlive())
        CallMethodInactive(GetMethod(MonoScriptCache::kOnDestroy));
}

// Makes the two disabling callbacks but, unlike WillDestroyComponent, no OnDestroy. True also
// covers the case with no script or no instance, where there is nothing to call. False means the
// callbacks ended the instance.
bool MonoBehaviour::WillUnloadScriptableObject()
{
    MonoScript* script = m_Script;
    if (script == nullptr || !IsInstanceAlive())
        return true;
    if (IsScriptableObjectType(GetScriptType()))
    {
        CallMethodInactive(GetMethod(MonoScriptCache::kRemoveFromManager));
        if (IsInstanceAlive())
            CallMethodInactive(GetMethod(MonoScriptCache::kRemoveFromManagerInternal));
    }
    return IsInstanceAlive();
}

// Tells the game object which kinds of message are worth sending. A script with only an
// enter-contact method yields kHasCollisionEnterExit and nothing else, so stay-contact work can be
// skipped for it. Without a live instance the mask is 0.
int MonoBehaviour::CalculateSupportedMessages()
{
    if (!IsInstanceAlive())
        return 0;
    auto answers = [this](const MessageIdentifier& message) {
        // Message methods lie in the method table from kMessageBase on, indexed by message id.
        // HandleNotifications uses the same index.
        return static_cast<bool>(GetMethod(MonoScriptCache::kMessageBase + message.messageID));
    };
    int mask = 0;
    if (answers(kStayContact))
        mask |= Vexel::kHasCollisionStay;
    // Enter and exit share one bit, so the bit says that at least one is present, not which.
    // CanHandleNotifications gives the exact answer for a single message.
    if (answers(kEnterContact) || answers(kExitContact))
        mask |= Vexel::kHasCollisionEnterExit;
    if (answers(kOnWillRenderObject))
        mask |= Vexel::kHasOnWillRenderObject;
    if (answers(kAnimatorMove))
        mask |= Vexel::kHasOnAnimatorMove;
    if (answers(kAnimatorIK))
        mask |= Vexel::kHasOnAnimatorIK;
    if (answers(kCollisionEnter2D) || answers(kCollisionExit2D) || answers(kCollisionStay2D))
        mask |= Vexel::kHasCollision2D;
    return mask;
}

// The script's Reset fills in default values while editing; in play it would overwrite values that
// running code relies on.
void MonoBehaviour::SmartReset()
{
    if (IsInstanceAlive() && !IsWorldPlaying())
        CallMethodInactive("Reset");
}

// The order matters: native defaults, then the script's own defaults, then waking, so that Awake
// sees the final values. A script must be bound beforehand. After the last call the object may
// have been destroyed by its own callbacks.
void MonoBehaviour::ResetAndApplyDefaultReferencesOnNewMonoBehaviour(MonoBehaviour& behaviour)
{
    behaviour.Reset();
    behaviour.SmartReset();
    behaviour.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

void MonoBehaviour::LivenessCalculationFromRoots(ScriptingLivenessState* state)
{
    if (ScriptingObjectPtr instance = Scripting::ScriptingWrapperFor(this))
        scripting_liveness_calculation_from_root(instance, state);
    // The enumerators are roots of their own, because an active coroutine may be referenced by
    // nothing but its native record. Objects held only in its local variables would otherwise look
    // unused.
    for (ListNode<Coroutine>& node : m_ActiveCoroutines)
        scripting_liveness_calculation_from_root(node->m_CoroutineEnumerator, state);
}

// Runs the main method and then Start, once in the component's life, and starts a coroutine for
// either if it returns an enumerator. True says that the component still exists, not that its
// instance is alive, so callers fetch the instance again afterwards.
bool MonoBehaviour::EnsureStarted()
{
    if (m_DidStart)
        return true;
    // Set before the calls, so that a Start which triggers another callback of this component
    // isn't entered a second time.
    m_DidStart = true;
    const int self = GetInstanceID();
    const auto destroyed = [this, self] { return Object::IDToPointerNoThreadCheck(self) != this; };
    if (ScriptingMethodPtr main = GetMethod(MonoScriptCache::kCoroutineMain))
    {
        InvokeMethodOrCoroutineChecked(main);
        if (destroyed())
            return false;
    }
    if (ScriptingMethodPtr start = GetMethod(MonoScriptCache::kCoroutineStart))
        if (IsInstanceAlive())
        {
            InvokeMethodOrCoroutineChecked(start);
            if (destroyed())
                return false;
        }
    return true;
}

// The delayed call names its object by reference and hands it over as an Object, so the cast
// relies on AddToManager being the one to schedule it.
void MonoBehaviour::DelayedStartCall(Object* object, void*)
{
    MonoBehaviour& self = *static_cast<MonoBehaviour*>(object);
    if (self.IsInstanceAlive())
        (void)self.EnsureStarted();
}

// Puts the node in the manager's list, with a direct call to the script method where one can be
// bound. The instance must be alive, which AddToManager checks before calling this.
void MonoBehaviour::JoinUpdateList(BaseBehaviourManager& manager, BehaviourListNode& node, int index,
                                   BehaviourListNode::BoundCall call, int order)
{
    ScriptingMethodPtr method = GetMethod(index);
    // A component without this callback never enters the list and costs the pass nothing.
    if (!method)
        return;
    // The instance and the method are bound for as long as the component
    // stays in the list: whatever would change either (a new script, the
    // end of the instance) takes the component out of its lists first.
    vx::ScriptObject* instance = LiveInstance();
    const vx::MethodInfo* bound = method.method;
    if (bound->invoke == nullptr)  // an interface or abstract method: the instance's implementation
        bound = scripting_object_get_virtual_method(ScriptingObjectPtr(instance), method).method;
    // Until the component has started, the call gets the node; it takes the
    // instance from the component when it binds the method's own call.
    if (bound != nullptr && bound->invokeOnInstance != nullptr && instance->GetScriptClass().IsSubclassOf(*bound->owner))
        node.Bind(call, &node, bound);
    else
        node.Unbind();
    manager.AddBehaviour(node, order);
}

// Must be called from inside a catch block: the bare throw raises the current exception again, so
// that CatchScriptException can turn it into a script exception. With no exception in flight it
// would end the process.
[[gnu::noinline, gnu::cold]] void MonoBehaviour::LogBoundCallException(int context)
{
    if (ScriptingExceptionPtr exception = CatchScriptException([] { throw; }))
        Scripting::LogException(exception, context, std::string());
}

// The call type has no room for a callback index, so the index is a template argument and each
// callback gets its own function.
template <int Index>
void MonoBehaviour::CallBoundUntilStarted(const void* method, BoundCallRun& run)
{
    // The target is the list node, as JoinUpdateList bound it, and not yet the script instance.
    run.ForEach([method](void* target) { CallUntilStarted<Index>(method, target); });
}

template <int Index>
void MonoBehaviour::CallUntilStarted(const void* method, void* target)
{
    BehaviourListNode& node = *static_cast<BehaviourListNode*>(target);
    MonoBehaviour& self = static_cast<MonoBehaviour&>(*node.GetData());
    // Start first, and the checks that come after it, the unbound way. The
    // call may destroy the component, node and all, so the switch to the
    // started call waits for a pass that finds the component started.
    if (!self.m_DidStart)
    {
        // CallUpdateMethod runs Start and then the callback itself in the same pass, so a
        // component's first Update follows its Start at once.
        self.CallUpdateMethod(Index);
        return;
    }
    // A component in the list is started, enabled, on an active game object
    // and has the instance it had when it joined: from now on the pass calls
    // the method on it straight from the node, reads nothing of the
    // component, and logs what the call throws against the context. The
    // call may destroy the component: nothing of it is used afterwards, and
    // its instance lives until the pass ends.
    const vx::MethodInfo& bound = *static_cast<const vx::MethodInfo*>(method);
    void* instance = reinterpret_cast<vx::ScriptObject*>(self.GetCachedScriptingObject());
    // Copied now, because the handler below needs the id when the component may already be gone.
    const int context = self.GetInstanceID();
    // From the next pass on the node holds the script instance instead of itself, so this function
    // is no longer called for it.
    node.Bind(bound.invokeOnInstance, instance, method, context);
    // The new binding takes effect only later, so a run of one element makes the call that is due
    // in this pass.
    BoundCallRun once(bound.invokeOnInstance, instance, method, context);
    // An exception must not leave this function, or the components after this one in the run would
    // miss their callback.
    try
    {
        bound.invokeOnInstance(method, once);
    }
    catch (...)
    {
        LogBoundCallException(context);
    }
}

void MonoBehaviour::CallUpdateMethod(int index)
{
    // Start runs before the method is looked up, since it may change the component's script or end
    // its instance.
    if (!IsInstanceAlive() || !EnsureStarted())
        return;
    ScriptingMethodPtr method = GetMethod(index);
    // Start may also have deactivated the game object, in which case the callback is left out for
    // this pass.
    if (!method || !IsGameObjectActive())
        return;
    // Start may have destroyed the instance.
    if (ScriptingObjectPtr instance = GetInstance())
        CallLoggingException(method, std::move(instance));
}

void MonoBehaviour::CallLoggingException(ScriptingMethodPtr method) { CallLoggingException(method, GetInstance()); }

void MonoBehaviour::CallLoggingException(ScriptingMethodPtr method, ScriptingObjectPtr instance)
{
    // The invocation counts the instance for the call: a script that
    // destroys its own component keeps its instance until it returns.
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = std::move(instance);
    invocation.objectInstanceIDContextForException = GetInstanceID();
    invocation.Invoke();
}

// ---- immediate-mode GUI ----------------------------------------------------------

ObjectGUIState& MonoBehaviour::GetObjectGUIState()
{
    // Created at the first GUI event and kept with the component, so that its GUI state carries
    // over from one event to the next.
    if (m_ObjectGUIState == nullptr)
        m_ObjectGUIState = std::make_unique<ObjectGUIState>();
    return *m_ObjectGUIState;
}

// Runs OnGUI for one event between the begin and end calls of the native state and the script
// helper. The result says whether the event has been used, so the caller can stop offering it to
// others.
bool MonoBehaviour::DoGUI(int layoutType, int skinMode)
{
    if (!GetMethod(MonoScriptCache::kGUI) || !IsInstanceAlive() || !EnsureStarted())
        return false;
    // Start may have destroyed the instance.
    ScriptingObjectPtr instance = GetInstance();
    if (!instance)
        return false;
    const ScriptingMethodPtr onGUI = GetMethod(MonoScriptCache::kGUI);
    // Copied together with the method and the instance, since everything after OnGUI has to work
    // without this component.
    const int instanceID = GetInstanceID();
    ScriptingManager* manager = GetMonoManagerPtr();
    const ScriptingMethodPtr beginGUI = manager ? manager->GetCommonClasses().guiUtility_BeginGUI : ScriptingMethodPtr();
    const ScriptingMethodPtr endGUI = manager ? manager->GetCommonClasses().guiUtility_EndGUI : ScriptingMethodPtr();

    GUIState& state = GetGUIState();
    // The clip state opens before the GUI state and, on the normal path, closes after it.
    state.GetClipState().BeginOnGUI(state.GetCurrentEvent());
    state.BeginOnGUI(GetObjectGUIState());
    if (beginGUI)
    {
        ScriptingInvocation begin(beginGUI);
        // The helper expects skin mode, instance id, layout type, which is not the order of this
        // method's own parameters.
        begin.AddInt(skinMode);
        begin.AddInt(instanceID);
        begin.AddInt(layoutType);
        begin.objectInstanceIDContextForException = instanceID;
        begin.Invoke();
    }
    // From here on nothing of this component is used: OnGUI may destroy it.
    ScriptingExceptionPtr exception;
    {
        ScriptingInvocationNoArgs call(onGUI);
        call.object = std::move(instance);
        call.objectInstanceIDContextForException = instanceID;
        // Logging is held back because a script may leave OnGUI early by throwing. Whether that
        // counts as an error is decided further down.
        call.logException = false;
        call.Invoke(&exception);
    }
    if (!exception)
    {
        if (endGUI)
        {
            ScriptingInvocation end(endGUI);
            end.AddInt(layoutType);
            end.objectInstanceIDContextForException = instanceID;
            end.Invoke();
        }
        state.EndOnGUI();
        state.GetClipState().EndOnGUI(state.GetCurrentEvent());
        // The type is read after the calls, because using an event changes its type to kUsed.
        return state.GetCurrentEvent().type == InputEvent::kUsed;
    }
    ScriptingInvocation endFromException(vx::kEngineAssemblyName, "VexelEngine", "GUIUtility", "EndGUIFromException");
    // Stays false if the helper method can't be found, so the exception is then logged like any
    // other.
    bool handled = false;
    if (endFromException.method)
    {
        endFromException.AddObject(ScriptingObjectPtr(exception));
        endFromException.objectInstanceIDContextForException = instanceID;
        ScriptingExceptionPtr thrown;
        handled = endFromException.Invoke<bool>(&thrown);
    }
    // The native states opened above have to be closed on this path too, or the next component
    // would draw inside what this one left open.
    state.GetClipState().EndThroughException();
    state.EndOnGUI();
    // The script side recognised the exception as an intended early exit, so it isn't logged and
    // the event is reported as on the normal path.
    if (handled)
        return state.GetCurrentEvent().type == InputEvent::kUsed;
    Scripting::LogException(exception, instanceID, std::string());
    return false;
}

bool MonoBehaviour::GUIListDoGUI(void* object, int layoutType, int skinMode)
{
    // The pointer must have been stored as a MonoBehaviour*, because a cast from void* makes no
    // adjustment for base classes.
    return static_cast<MonoBehaviour*>(object)->DoGUI(layoutType, skinMode);
}

ObjectGUIState& MonoBehaviour::GUIListObjectGUIState(void* object)
{
    return static_cast<MonoBehaviour*>(object)->GetObjectGUIState();
}

// ---- messages ---------------------------------------------------------------------

namespace
{
// Null until a module sets it; until then HandleNotifications drops 2D collision messages.
MonoBehaviour::Collision2DConverter gCollision2DConverter = nullptr;
}

void MonoBehaviour::SetCollision2DConverter(Collision2DConverter convert) { gCollision2DConverter = convert; }

bool MonoBehaviour::CanHandleNotifications(void* receiver, int messageID, MessageData&)
{
    const MonoBehaviour& self = *static_cast<MonoBehaviour*>(static_cast<Object*>(receiver));
    // Says only that a method exists. Whether a disabled component receives the message is decided
    // in HandleNotifications, which knows the message's options.
    return self.IsInstanceAlive() && self.GetMethod(MonoScriptCache::kMessageBase + messageID);
}

void MonoBehaviour::HandleNotifications(void* receiver, int messageID, MessageData& data)
{
    // Messages carry the receiver as an Object*, so the void* is turned back into that first; the
    // second cast can then adjust the address for the derived class.
    MonoBehaviour& self = *static_cast<MonoBehaviour*>(static_cast<Object*>(receiver));
    // This counted reference keeps the instance to the end of the handler, even if the method
    // destroys the component.
    ScriptingObjectPtr instance = self.GetInstance();
    ScriptingMethodPtr method = self.GetMethod(MonoScriptCache::kMessageBase + messageID);
    if (!instance || !method)
        return;
    const MessageIdentifier message = Vexel::GameObject::GetMessageHandler().MessageIDToMessageIdentifier(messageID);
    // Disabled components still get messages by default; only those marked kDontSendToDisabled are
    // held back.
    if (!self.GetEnabled() && (message.options & MessageIdentifier::kDontSendToDisabled) != 0)
        return;

    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = self.GetInstanceID();
    // The type of the data decides how its value becomes the script argument. A return inside the
    // switch drops the message without calling the method.
    switch (data.type)
    {
        case kMessageParamNone:
            break;
        case kMessageParamInt:
            invocation.AddInt(data.GetInt());
            break;
        case kMessageParamBool:
            invocation.AddBoolean(data.GetBool());
            break;
        case kMessageParamFloat:
            invocation.AddFloat(data.GetFloat());
            break;
        case kMessageParamScriptObject:
        {
            ScriptingObjectPtr argument = Scripting::FromEngineWrapper(data.scriptParameter);
            // A null argument fits every class and isn't checked, and a method without parameters
            // has nothing to compare with.
            if (argument && scripting_method_get_argument_count(method) > 0)
            {
                const vx::ScriptClass& expected = method.method->parameters[0].Class();
                const vx::ScriptClass& actual = argument->GetScriptClass();
                // The sender doesn't know the parameter type the script chose. If the method takes
                // a Door and the message carries a Key, the mismatch is logged and the call is
                // left out, so the script never sees an object of the wrong class.
                if (!scripting_class_is_subclass_of(&actual, &expected))
                {
                    LogAgainst(Format("%s couldn't be called because the expected parameter %s doesn't match %s.",
                                      scripting_method_get_name(method), expected.name.c_str(), actual.name.c_str()),
                               kLogModeError, self.GetInstanceID());
                    return;
                }
            }
            invocation.AddObject(std::move(argument));
            break;
        }
        case kMessageParamCollision2D:
            // Without a converter or a record there is no argument to build, and the message is
            // dropped.
            if (gCollision2DConverter == nullptr || data.data == 0)
                return;
            invocation.AddObject(gCollision2DConverter(data.GetPointer<void>()));
            break;
        case kMessageParamCollision:
        {
            // A record, not an engine object: the physics module converts it.
            IPhysics* physics = GetIPhysics();
            if (physics == nullptr || data.data == 0)
                return;
            ScriptingObjectPtr collision = physics->ConvertContactToMono(data.GetPointer<Collision>());
            if (!collision)
                return;
            invocation.AddObject(std::move(collision));
            break;
        }
        case kMessageParamVelocity:
        case kMessageParamRootMotion:
            // Records, not engine objects: only the animation module can
            // convert them, and it is not present.
            return;
        default:
            // An engine object.
            invocation.AddObject(Scripting::ScriptingWrapperFor(data.GetPointer<Object>()));
            break;
    }
    // The method may destroy the component: no coroutine starts on it then.
    const int selfID = self.GetInstanceID();
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    if (result && !exception && Object::IDToPointerNoThreadCheck(selfID) == &self)
        self.HandleCoroutineReturnValue(method, std::move(result));
}

// ---- calls ------------------------------------------------------------------------

bool MonoBehaviour::CallMethodInactive(ScriptingMethodPtr method)
{
    ScriptingObjectPtr instance = GetInstance();
    if (!method || !instance)
        return true;
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = GetInstanceID();
    invocation.logException = true;
    invocation.AdjustArgumentsToMatchMethod();
    invocation.InvokeChecked();
    return !invocation.exception;
}

// Unlike the overload above, this one returns false when there is no class, instance or method of
// that name. Only methods without parameters are found.
bool MonoBehaviour::CallMethodInactive(const char* methodName)
{
    ScriptingClassPtr klass = GetClass();
    if (klass == nullptr || !GetInstance())
        return false;
    ScriptingMethodPtr method = Scripting::GetMethodWithSearchOptions(
        klass, methodName, ScriptingMethodFiltering::MethodsWithoutParameters);
    if (!method)
        return false;
    return CallMethodInactive(method);
}

// Calls a method that may be a coroutine and starts the coroutine if it returned one. The result
// is null when nothing could be called or the method threw.
ScriptingObjectPtr MonoBehaviour::InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method)
{
    ScriptingObjectPtr instance = GetInstance();
    if (!instance || !method)
        return ScriptingObjectPtr();
    const int parameters = scripting_method_get_argument_count(method);
    // No arguments are supplied here, so a method that wants some is refused before the call. A
    // Start with one parameter logs that it requires 1 and isn't run.
    if (parameters != 0)
    {
        LogAgainst(Format("Failed to call function %s of class %s\n", scripting_method_get_name(method),
                          GetScriptClassName().c_str()) +
                       Format("Calling function %s with no parameters but the function requires %d.",
                              scripting_method_get_name(method), parameters),
                   kLogModeError, GetInstanceID());
        return ScriptingObjectPtr();
    }
    // The method may destroy this component: after the call it is known
    // only by its instance id, and no coroutine starts on it.
    const int self = GetInstanceID();
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = self;
    // The exception is caught and logged below under the copied id, which stays valid after the
    // component is gone.
    invocation.logException = false;
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    if (exception)
    {
        Scripting::LogException(exception, self, std::string());
        return ScriptingObjectPtr();
    }
    if (result && Object::IDToPointerNoThreadCheck(self) == this)
        HandleCoroutineReturnValue(method, result);
    return result;
}

void MonoBehaviour::HandleCoroutineReturnValue(ScriptingMethodPtr method, ScriptingObjectPtr returned)
{
    if (ReturnsEnumerator(method))
        CreateCoroutine(std::move(returned), method);
}

// ---- coroutines -------------------------------------------------------------------

Coroutine* MonoBehaviour::CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr method)
{
    // Both methods are looked up on the class of the enumerator object itself. A null enumerator
    // leaves both empty, so it fails the same test as an object that isn't an enumerator.
    ScriptingClassPtr klass = enumerator ? scripting_object_get_class(enumerator) : nullptr;
    const int filter = ScriptingMethodFiltering::InstanceMethods;
    ScriptingMethodPtr moveNext =
        klass != nullptr ? Scripting::GetMethodWithSearchOptions(klass, "MoveNext", filter) : ScriptingMethodPtr();
    ScriptingMethodPtr current =
        klass != nullptr ? Scripting::GetMethodWithSearchOptions(klass, "get_Current", filter) : ScriptingMethodPtr();
    if (!moveNext || !current)
    {
        if (method)
            LogAgainst(Format("Coroutine '%s' couldn't be started!", scripting_method_get_name(method)), kMonoBehaviourLogModePlain,
                       GetInstanceID());
        else
            LogAgainst("Coroutine couldn't be started!", kMonoBehaviourLogModePlain, GetInstanceID());
        return nullptr;
    }
    Coroutine* coroutine = new Coroutine();
    coroutine->m_CoroutineEnumerator = std::move(enumerator);
    coroutine->m_CoroutineMethod = method;
    coroutine->m_MoveNext = moveNext;
    coroutine->m_Current = current;
    coroutine->m_Behaviour = this;
    // The starter's own reference. It keeps the record in existence while Run executes, even if
    // the coroutine finishes or is stopped in its first step.
    coroutine->m_RefCount = 1;
    // Linked before the first step, so that a StopAllCoroutines called from within that step finds
    // this coroutine too.
    m_ActiveCoroutines.push_back(coroutine->m_Link);
    coroutine->Run();
    // Read before the clean-up, which may free the record. A coroutine that ended in its first
    // step has count 1, the starter's, so null is returned. One that yielded a delay has 2; the
    // clean-up drops it to 1 and the record is still there to return.
    const int count = coroutine->m_RefCount;
    Coroutine::CleanupCoroutine(coroutine);
    return count < 2 ? nullptr : coroutine;
}

bool MonoBehaviour::CanStartCoroutines()
{
    // Only the game object has to be active; a disabled component may start coroutines.
    if (IsGameObjectActive())
        return true;
    LogAgainst(Format("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName()),
               kLogModeError, GetInstanceID());
    return false;
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineManaged2(ScriptingObjectPtr enumerator)
{
    if (!CanStartCoroutines())
        return ScriptingObjectPtr();
    // No method is known here, so a failure is logged without a name. A coroutine that finishes in
    // its first step gives the script a null handle.
    return CreateManagedWrapperForCoroutine(CreateCoroutine(std::move(enumerator), ScriptingMethodPtr()));
}

void MonoBehaviour::StopCoroutineFromEnumeratorManaged(ScriptingObjectPtr enumerator)
{
    if (!enumerator)
        return;
    vx::ReleaseScope releases;
    // The scheduled continuation is cancelled before the record is stopped, so that it can't
    // resume the coroutine later. Its clean-up also gives back the reference it held.
    if (DelayedCallManager* delayedCalls = DelayedCalls())
        delayedCalls->CancelCallDelayed(PPtr<Object>(this), &Coroutine::ContinueCoroutine,
                                        &Coroutine::CompareCoroutineEnumerator, enumerator.Get());
    for (ListNode<Coroutine>& node : m_ActiveCoroutines)
        if (node->m_CoroutineEnumerator.Get() == enumerator.Get())
        {
            DoStopCoroutine(node.GetData());
            // The loop must end here: stopping unlinks the node it stands on and may free the
            // record that contains it.
            return;
        }
}

void MonoBehaviour::StopCoroutineManaged(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    vx::ReleaseScope releases;
    // The record itself is compared this time, since the script's handle leads straight to it.
    if (DelayedCallManager* delayedCalls = DelayedCalls())
        delayedCalls->CancelCallDelayed(PPtr<Object>(this), &Coroutine::ContinueCoroutine,
                                        &Coroutine::CompareCoroutineDirect, coroutine);
    DoStopCoroutine(coroutine);
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_ActiveCoroutines.empty())
        return;
    vx::ReleaseScope releases;
    if (DelayedCallManager* delayedCalls = DelayedCalls())
        delayedCalls->CancelCallDelayed2(PPtr<Object>(this), &Coroutine::ContinueCoroutine, &WWWDelayCallCallback);
    // Starts from the front each time instead of iterating, because each stop unlinks the node and
    // may free its record. The unlinking is also what ends the loop.
    while (!m_ActiveCoroutines.empty())
        DoStopCoroutine(m_ActiveCoroutines.begin()->GetData());
}

// Takes the coroutine out of the list and gives back the reference held by its wait, if there is
// one. A reference held by a delayed call isn't handled here: the callers cancel those calls
// first.
void MonoBehaviour::DoStopCoroutine(Coroutine* coroutine)
{
    coroutine->m_Link.RemoveFromList();
    // Records may outlive the stop, for example while a script handle refers to them. The null
    // component marks them as belonging to nobody.
    coroutine->m_Behaviour = nullptr;
    if (Coroutine* waitedFor = coroutine->m_WaitingFor)
    {
        // Both ends of the wait are cut, so the other coroutine doesn't resume this one when it
        // finishes. That coroutine itself goes on running.
        waitedFor->m_ContinueWhenFinished = nullptr;
        coroutine->m_WaitingFor = nullptr;
        // May free the record, so nothing of it may be used after this.
        Coroutine::CleanupCoroutine(coroutine);
    }
    else if (coroutine->m_AsyncOperation != nullptr)
    {
        // Waiting for an operation holds a reference without a delayed call, so cancelling
        // couldn't have released it.
        Coroutine::CleanupCoroutine(coroutine);
    }
}

ScriptingObjectPtr MonoBehaviour::CreateManagedWrapperForCoroutine(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return ScriptingObjectPtr();
    // Tells the record that a script handle points at it. The handle keeps a bare pointer, so the
    // record has to last until the handle's finalizer reports through CleanupCoroutineGC.
    coroutine->m_IsReferencedByScript = true;
    vx::Ref<VexelEngine::Coroutine> handle = vx::New<VexelEngine::Coroutine>();
    handle->m_Ptr = coroutine;
    return handle;
}

// ---- the script side of the audio filter -------------------------------------------

namespace
{
// Every script component's filter is made here, so a program that can
// have one installs the bridge with this file.
class MonoBehaviourAudioFilterBridge final : public IAudioScriptFilterBridge
{
public:
    // Null when no manager is in place, since the class of the elements comes from it.
    ScriptingArrayPtr NewFloatArray(int count) override
    {
        ScriptingManager* manager = GetMonoManagerPtr();
        if (manager == nullptr)
            return nullptr;
        return scripting_array_new(manager->GetCommonClasses().floatSingle, sizeof(float), count);
    }
    float* GetFloats(const ScriptingArrayPtr& array) override
    {
        // The address of the first element; the others follow it directly, so the audio side can
        // copy a block of samples in one go. It is valid only as long as the array.
        return static_cast<float*>(scripting_array_element_ptr(array, 0, sizeof(float)));
    }
    // The handle isn't stored, so nothing here can free it, and the array stays alive from then
    // on.
    void KeepAlive(const ScriptingArrayPtr& array) override { scripting_gchandle_new(array); }
    ScriptingDomainPtr GetDomain() override { return scripting_domain_get(); }
    AudioKit::DSP* GetOrCreateFilterUnit(MonoBehaviour& behaviour) override
    {
        // The cast changes only the type, so a null from GetOrCreateDSP arrives as null.
        return reinterpret_cast<AudioKit::DSP*>(behaviour.GetOrCreateDSP());
    }
    // Gathers what a filter call needs into one record, with a counted reference to the instance,
    // so that the call itself no longer reads the component. On false the record may be partly
    // filled and must not be used.
    bool GetFilterCall(const MonoBehaviour& owner, AudioScriptFilterCall& call) override
    {
        call.instance = owner.GetInstance();
        call.method = owner.GetMethod(MonoScriptCache::kAudioFilterRead);
        call.ownerInstanceID = owner.GetInstanceID();
        return call.instance && call.method;
    }
    bool AttachThread(ScriptingDomainPtr domain, bool& tookSlot) override
    {
        return AttachThreadForScriptCode(domain, tookSlot);
    }
    void DetachThread() override { DetachScriptingThread(nullptr); }
    bool InvokeFilterRead(const AudioScriptFilterCall& call, const ScriptingArrayPtr& samples, int channels) override
    {
        ScriptingInvocation invocation(call.method);
        invocation.object = call.instance;
        // The script method takes the samples first and the channel count second.
        invocation.AddArray(samples);
        invocation.AddInt(channels);
        invocation.objectInstanceIDContextForException = call.ownerInstanceID;
        ScriptingExceptionPtr exception;
        invocation.Invoke(&exception);
        return !exception;
    }
    void ProcessDestroyRequestsFromOtherThreads() override { Scripting::ProcessDestroyRequestsFromOtherThreads(); }
    MonoBehaviour* AsScriptComponent(Object& object) override
    {
        // The class id is compared, not the C++ type, so an object of another class gives null
        // instead of a bad cast.
        return object.GetClassID() == MonoBehaviour::kClassID ? static_cast<MonoBehaviour*>(&object) : nullptr;
    }
    void FindScriptComponents(std::vector<MonoBehaviour*>& found) override
    {
        std::vector<Object*> objects;
        Object::FindObjectsOfType(MonoBehaviour::kClassID, &objects, false);
        // Found components are appended; whatever the caller's vector already holds stays in it.
        for (Object* object : objects)
            found.push_back(static_cast<MonoBehaviour*>(object));
    }
    AudioCustomFilter* GetCustomFilter(const MonoBehaviour& behaviour) override
    {
        return behaviour.GetAudioCustomFilter();
    }
    bool IsEnabled(const MonoBehaviour& behaviour) override { return behaviour.GetEnabled(); }
    ScriptingObjectPtr GetScriptObject(Object& object) override { return Scripting::ScriptingWrapperFor(&object); }
    ScriptingMethodPtr FindMethod(const ScriptingObjectPtr& instance, const char* name, int argumentCount) override
    {
        if (!instance)
            return ScriptingMethodPtr();
        // The lookup goes by name and argument count, which tells overloads of different length
        // apart.
        return scripting_class_get_method_from_name(scripting_object_get_class(instance), name, argumentCount);
    }
    bool InvokeWithArray(const AudioScriptFilterCall& call, const ScriptingArrayPtr& array) override
    {
        ScriptingInvocation invocation(call.method);
        invocation.AddArray(array);
        return Invoke(call, invocation);
    }
    bool InvokeWithInt(const AudioScriptFilterCall& call, int32_t value) override
    {
        ScriptingInvocation invocation(call.method);
        invocation.AddInt(value);
        return Invoke(call, invocation);
    }

private:
    // Shared by the two calls above, which differ only in their argument. It sets the target and
    // the context for errors, and reports success as the absence of an exception.
    static bool Invoke(const AudioScriptFilterCall& call, ScriptingInvocation& invocation)
    {
        invocation.object = call.instance;
        invocation.objectInstanceIDContextForException = call.ownerInstanceID;
        ScriptingExceptionPtr exception;
        invocation.Invoke(&exception);
        return !exception;
    }
};

// Defined before the flag below, because objects in one source file are initialised in order and
// the bridge must exist when its address is handed out.
MonoBehaviourAudioFilterBridge sMonoBehaviourAudioFilterBridge;
// The comma expression makes the installation part of a static's initialisation, so it happens at
// start-up without a call from elsewhere. The value true has no other use.
const bool sMonoBehaviourAudioFilterBridgeInstalled =
    (SetIAudioScriptFilterBridge(&sMonoBehaviourAudioFilterBridge), true);
}  // namespace
