// MonoBehaviour: the engine component that carries a script instance. It
// binds the instance to its class's method cache, joins exactly the update
// lists whose callbacks the class defines, runs Awake, OnEnable, Start,
// the update callbacks, OnDisable and OnDestroy at their moments, and owns
// the coroutines started on it (Coroutine.h).
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/ScriptSerialization.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LinkedList.h"

class AudioCustomFilter;
class AudioDSP;
class RenderTexture;

class MonoBehaviour : public Behaviour
{
    VX_DECLARE_OBJECT(MonoBehaviour, Behaviour, 114, false)
public:
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override { Transfer(transfer); }
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override { Transfer(transfer); }
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override { Transfer(transfer); }
    // The description hangs under a "Base" node that names no data: most of
    // a script component's fields lie in its script instance, not in it.
    void VirtualRedirectTransfer(ProxyTransfer& transfer) override
    {
        transfer.BeginTransfer("Base", GetClassStringStatic(), nullptr, 0);
        Transfer(transfer);
        transfer.EndTransfer();
    }

    MonoBehaviour(MemLabelId label, ObjectCreationMode mode);
    ~MonoBehaviour() override;

    // The engine fields, then the script instance's own fields (when the
    // component has an instance) through its class's serialization queue.
    // A binary read binds the script it read (which builds the script
    // instance) before the script fields are read into it; a remap that
    // writes back binds the remapped script.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        PPtr<MonoScript> script = m_Script;
        transfer.Transfer(script, "m_Script");
        if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        {
            transfer.Transfer(m_Name, "m_Name", 1);
            // The stream is aligned after the name; the type tree marks the
            // alignment inside the name's node only.
            if constexpr (!std::is_same_v<TransferFunction, ProxyTransfer>)
                transfer.Align();
        }
        if constexpr (std::is_same_v<TransferFunction, StreamedBinaryRead<false>>)
            SetScript(script);
        else if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        {
            if (transfer.IsWritingBack())
                SetScript(script);
        }
        else if (transfer.IsReading())
            m_Script = script;
        if constexpr (ScriptTransferVisitor<TransferFunction>::kIsVisitor)
            if (vx::ScriptObject* instance = LiveInstance())
                TransferScriptingObject(transfer, instance, GetClass(), m_ScriptCache);
    }

    static void InitializeClass();
    static void CleanupClass();
    // The game object's name; a scriptable object (no game object) has its own.
    const char* GetName() const override;
    void SetName(const char* name) override;
    // The stored layout of each instance is its script class's.
    bool GetNeedsPerObjectTypeTree() const override { return true; }

    // ---- engine callbacks ----
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(Vexel::DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Update() override { CallUpdateMethod(MonoScriptCache::kUpdate); }
    void LateUpdate() override { CallUpdateMethod(MonoScriptCache::kLateUpdate); }
    void FixedUpdate() override { CallUpdateMethod(MonoScriptCache::kFixedUpdate); }
    // Runs OnDestroy (after Awake only) before the component is destroyed.
    void WillDestroyComponent() override;
    // WillDestroyComponent has begun: destroying it again is refused.
    bool IsDestroying() const { return m_IsDestroying; }
    // Before a scriptable object that nothing references is unloaded: its
    // OnDisable and OnDisableINTERNAL. True when the instance is still
    // alive afterwards (also without script or instance).
    bool WillUnloadScriptableObject();
    // The supported-message bits of the script's collision, render and
    // animator messages; 0 without an instance.
    int CalculateSupportedMessages() override;
    // With an instance, in an edit-time world only: the script's Reset.
    void SmartReset() override;
    // Reset, SmartReset, then AwakeFromLoad as for an object made by code.
    static void ResetAndApplyDefaultReferencesOnNewMonoBehaviour(MonoBehaviour& behaviour);
    // Walks the script heap from the objects through which this component
    // holds script objects: its script instance and the enumerator of each
    // running coroutine.
    void LivenessCalculationFromRoots(ScriptingLivenessState* state);
    static void DelayedStartCall(Object* object, void* userData);
    // Component messages: delivered to the script method of the message's
    // entry in the method table.
    static void HandleNotifications(void* receiver, int messageID, MessageData& data);
    // The 2D physics script API turns its collision records into script
    // values; until it is linked, collision messages of 2D physics do not
    // reach scripts.
    typedef ScriptingObjectPtr (*Collision2DConverter)(const void* record);
    static void SetCollision2DConverter(Collision2DConverter convert);
    static bool CanHandleNotifications(void* receiver, int messageID, MessageData& data);
    // Inside the handler of what a bound update call threw: the exception,
    // as the invocation boundary turns it into a script exception, logged
    // against the object of the instance id context; what that boundary
    // lets through is rethrown.
    static void LogBoundCallException(int context);

    // ---- render callbacks ----
    // The render manager's OnRenderObject pass (the script's OnRenderObject,
    // Start first, on an active game object only).
    void InvokeOnRenderObject() { CallUpdateMethod(MonoScriptCache::kRenderObject); }
    // The camera's image filter of a script with OnRenderImage: the
    // script's OnRenderImage (source, destination), Start first.
    static void RenderImageFilter(Vexel::Component* component, RenderTexture* source, RenderTexture* destination);

    // ---- immediate-mode GUI ----
    // One OnGUI pass for the current GUI event, framed by the native clip
    // and GUI state and the script GUIUtility; true when the event became
    // used. False at once without instance or OnGUI.
    bool DoGUI(int layoutType, int skinMode);
    // The control-id list of this behaviour's OnGUI, made on first use.
    ObjectGUIState& GetObjectGUIState();
    // This behaviour as the GUI manager calls its clients.
    GUIManager::GUIObjectWrapper GetGUIClient() { return {this, &GUIListDoGUI, &GUIListObjectGUIState}; }
    // The automatic layout is always on.
    bool GetUseGUILayout() const { return true; }
    // In the GUI manager's list (the script has OnGUI and the component is
    // enabled on an active game object).
    bool IsInGUIList() const { return m_InGUIList; }

    // ---- binding ----
    void SetScript(const PPtr<MonoScript>& script, ScriptingObjectPtr instance = ScriptingObjectPtr());
    void SetClass(ScriptingClassPtr klass, ScriptingObjectPtr instance = ScriptingObjectPtr());
    // Gives a clone the binding of its source before the source's data is
    // read into it: the source's script when it resolves, else its class.
    void SetScriptingDataFrom(const MonoBehaviour& other);
    void RebuildMonoInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance, MonoScript* script);
    void RebuildMonoInstanceFromScriptChange(ScriptingClassPtr klass, ScriptingObjectPtr instance);
    void ReleaseMonoInstance();
    void DoScriptRebuildWarning();
    // The types a script class requires: what the common method
    // AttributeHelperEngine.GetRequiredComponents answers for the class's
    // type object (null entries possible), or null.
    static ScriptingArrayPtr RequiredComponentsOf(ScriptingClassPtr klass);

    PPtr<MonoScript> GetScript() const { return m_Script; }
    ScriptingClassPtr GetClass() const;
    int GetScriptType() const;
    std::string GetScriptClassName() const;
    std::string GetScriptFullClassName() const;
    // The bound script instance while its native link is intact; else null.
    ScriptingObjectPtr GetInstance() const;
    // Null for an index the table does not hold: the table covers the
    // messages registered when the script's cache was built.
    ScriptingMethodPtr GetMethod(int index) const
    {
        return m_Methods != nullptr && index >= 0 && index < m_MethodCount ? m_Methods[index] : nullptr;
    }
    bool DidAwake() const { return m_DidAwake; }
    bool DidStart() const { return m_DidStart; }
    // The script asset's execution order; 0 without a script asset.
    int GetExecutionOrder() const;

    // Calls a method without parameters regardless of activity; false when
    // it threw (a method with parameters is not called).
    bool CallMethodInactive(ScriptingMethodPtr method);
    bool CallMethodInactive(const char* methodName);
    // Calls with no argument (or drops one a parameterless method cannot
    // take), starts a returned enumerator as a coroutine, logs an exception.
    ScriptingObjectPtr InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method);
    void HandleCoroutineReturnValue(ScriptingMethodPtr method, ScriptingObjectPtr returned);

    // ---- audio filter ----
    // A script with OnAudioFilterRead on an active game object gets a
    // filter from the audio module; its unit, made when missing. Null for
    // any other script, or without an audio module.
    AudioDSP* GetOrCreateDSP();
    AudioCustomFilter* GetAudioCustomFilter() const { return m_AudioCustomFilter; }

    // ---- coroutines ----
    Coroutine* CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr method);
    // The script handle of the started coroutine, or null (also when the
    // game object is inactive, which is logged).
    ScriptingObjectPtr StartCoroutineManaged2(ScriptingObjectPtr enumerator);
    void StopCoroutineFromEnumeratorManaged(ScriptingObjectPtr enumerator);
    void StopCoroutineManaged(Coroutine* coroutine);
    void StopAllCoroutines();
    void DoStopCoroutine(Coroutine* coroutine);
    ScriptingObjectPtr CreateManagedWrapperForCoroutine(Coroutine* coroutine);
    size_t GetActiveCoroutineCount() const { return m_ActiveCoroutines.size(); }

private:
    friend class Coroutine;
    // Awake may destroy this component (DestroyImmediate of it or of its
    // game object): false when it did, and nothing of it may be used then.
    [[nodiscard]] bool CallAwake();
    // Start (and Main) may destroy this component: false when they did,
    // and nothing of it may be used then.
    [[nodiscard]] bool EnsureStarted();
    void CallUpdateMethod(int index);
    // Joins the manager's list when the method table has the entry, with
    // the entry's method bound to the node when it can be, and call, which
    // binds the instance once the component has started (see
    // CallBoundUntilStarted).
    void JoinUpdateList(BaseBehaviourManager& manager, BehaviourListNode& node, int index,
                        BehaviourListNode::BoundCall call, int order);
    // A frame's update callback of components that may not have started,
    // bound with their nodes as targets: Start and the update the unbound
    // way until one has; then its node is bound to the method's own call on
    // the instance, which the pass makes from then on.
    template <int Index>
    static void CallBoundUntilStarted(const void* method, BoundCallRun& run);
    template <int Index>
    static void CallUntilStarted(const void* method, void* target);
    // No arguments; an exception is logged against this component.
    void CallLoggingException(ScriptingMethodPtr method);
    void CallLoggingException(ScriptingMethodPtr method, ScriptingObjectPtr instance);
    // True on an active game object; else logs why not.
    bool CanStartCoroutines();
    bool IsGameObjectActive() const;
    bool IsInstanceAlive() const { return LiveInstance() != nullptr; }
    // GetInstance without counting a reference.
    vx::ScriptObject* LiveInstance() const;
    // The script asset of m_Script; also safe on the loading thread, where
    // a binary read binds the script.
    MonoScript* GetScriptAsset() const;
    void UnlinkListNodes();
    void DeleteAudioCustomFilter();
    // A script with OnAudioFilterRead bypasses its filter while it is out
    // of its managers.
    void SetByPassOnDSP(bool bypass);
    // Gives the game object's camera this component's image filter, or
    // takes it away (nothing without OnRenderImage or a camera).
    void SetImageFilterOnCamera(bool add);
    static void InvokeOnRenderObjectHook(Behaviour& behaviour);
    // The GUI manager's entries for this component.
    static bool GUIListDoGUI(void* object, int layoutType, int skinMode);
    static ObjectGUIState& GUIListObjectGUIState(void* object);

    PPtr<MonoScript> m_Script;
    std::string m_Name;
    MonoScriptCache* m_ScriptCache = nullptr;
    const ScriptingMethodPtr* m_Methods = nullptr;
    int m_MethodCount = 0;
    CoroutineList m_ActiveCoroutines;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    ListNode<Behaviour> m_OnRenderObjectNode;
    std::unique_ptr<ObjectGUIState> m_ObjectGUIState;
    bool m_InGUIList = false;
    bool m_DidAwake = false;
    bool m_DidStart = false;
    bool m_IsDestroying = false;
    AudioCustomFilter* m_AudioCustomFilter = nullptr;
};
