// Animator: the component that plays a state-machine controller on the
// hierarchy of its game object. It builds and owns the Kinetra library's
// per-instance blocks and the bindings of the controller's values to its
// transforms and properties, joins the AnimatorManager, which runs its
// steps from the player loop, and takes parameter writes from scripts.
// The avatar chooses the transform the bindings start from (the one below
// the animator whose names best reproduce the avatar's skeleton) and tells
// the animator when it changes; an avatar with a root-motion node, or a
// human one, also moves the object by its clips' motion (or hands the
// delta to a script's OnAnimatorMove). A human avatar's skeleton nodes are
// bound to the transforms of their paths: its pose is retargeted onto that
// skeleton, solved for the IK goals that scripts set in OnAnimatorIK, and
// written into those transforms.
// Culled by its renderers, it still runs its state machines
// but writes no pose until one of them is seen.
//
// Sections: stored form; data set; manager membership; messages and
// parameters; the update steps (AnimatorManager.cpp runs them); the
// recorder.
#pragma once

#include <cstdint>

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Animation/KinetraAnimation.h"
#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Misc/UserList.h"

class Renderer;


class Animator : public Behaviour
{
    VX_DECLARE_OBJECT(Animator, Behaviour, 95, false)
    VX_DECLARE_TRANSFER_REDIRECTS(Animator)
public:
    enum UpdateMode
    {
        kNormal = 0,
        kAnimatePhysics = 1,
        kUnscaledTime = 2,
    };
    // What a parameter write answers.
    enum GetSetValueResult
    {
        kGetSetSuccess = 0,
        kParameterMismatchFailure = 1,
        kParameterDoesNotExist = 2,
        kAnimatorNotInitialized = 3,
        kParameterIsControlledByCurve = 4,
        kAnimatorInPlaybackMode = 5,
    };

    struct KinetraDataSet
    {
        Kinetra::animation::AvatarConstant* m_AvatarConstant = nullptr;
        Kinetra::animation::AvatarInput* m_AvatarInput = nullptr;
        Kinetra::animation::AvatarOutput* m_AvatarOutput = nullptr;
        Kinetra::animation::AvatarMemory* m_AvatarMemory = nullptr;
        Kinetra::animation::AvatarWorkspace* m_AvatarWorkspace = nullptr;
        const Kinetra::animation::ControllerConstant* m_ControllerConstant = nullptr;
        Kinetra::animation::AnimationSetMemory* m_AnimationSetMemory = nullptr;
        VexelEngine::Animation::AnimatorGenericBindingConstant* m_GenericBindings = nullptr;
        VexelEngine::Animation::AvatarBindingConstant* m_AvatarBindings = nullptr;
        VexelEngine::Animation::AnimationSetBindings* m_AnimationSetBindings = nullptr;
        uint32_t m_AvatarMemorySize = 0;
        bool m_OwnsAvatarConstant = false;
        // A clip with events changes only through a notice that drops the
        // data set: frames without events need not look at the clips.
        bool m_ClipsHaveEvents = false;
    };

    Animator(MemLabelId label, ObjectCreationMode mode);
    ~Animator() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override {}
    void Reset() override;
    void Deactivate(Vexel::DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    virtual void TransformChanged(int changeMask);

    static void InitializeClass();
    static void CleanupClass();

    bool IsValid() const { return m_Controller.GetInstanceID() != 0; }
    void UpdateInManager();

    // --- data set ---
    void CreateObject();
    void ClearObject();
    // Builds the data set when it is missing; whether it is complete.
    bool Prepare();
    bool HasControllerData() const;
    RuntimeAnimatorController* GetRuntimeAnimatorController() const { return m_Controller; }
    // The avatar the stored reference resolves to; null without one.
    Avatar* GetAvatar() const { return m_Avatar; }
    // The transform the avatar skeleton starts from, found when the data
    // set was made; else the game object's (null without one).
    Transform* GetAvatarRoot() const;
    // The game object's own transform: where the avatar stands, what root
    // motion moves and where the change messages start (null without one).
    Transform* GetObjectTransform() const;
    // The transform at or below the animator's whose names best reproduce
    // the avatar skeleton; its own without an avatar or when none matches.
    Transform* SearchAvatarRoot() const;
    void SetAvatar(Avatar* avatar) { m_Avatar = avatar; }
    const KinetraDataSet& GetDataSet() const { return m_DataSet; }
    const Kinetra::memory::KinetraAllocator& GetAllocator() const { return m_Allocator; }
    // The avatar's pose in global space once a write step left one for
    // skinning; null otherwise.
    const Kinetra::skeleton::SkeletonPose* GetGlobalSpaceSkeletonPose() const;
    // The avatar constant, building the data set when it is missing.
    const Kinetra::animation::AvatarConstant* GetAvatarConstant();

    // --- stored settings ---
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller) { m_Controller = controller; }
    int GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(int mode) { m_CullingMode = mode; }
    int GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int mode) { m_UpdateMode = mode; }
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    // Takes effect when the data set is next built.
    void SetHasTransformHierarchy(bool has) { m_HasTransformHierarchy = has; }
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }
    void SetAllowConstantClipSamplingOptimization(bool allow) { m_AllowConstantClipSamplingOptimization = allow; }
    int GetUpdateListIndex() const { return m_UpdateListIndex; }
    int GetFixedUpdateListIndex() const { return m_FixedUpdateListIndex; }
    bool IsVisible() const { return m_Visible; }
    const Vector3f& GetDeltaPosition() const { return m_DeltaPosition; }
    float GetSpeed() const { return m_Speed; }
    bool GetFireEvents() const { return m_FireEvents; }
    void SetFireEvents(bool fire) { m_FireEvents = fire; }

    // --- culling by the renderers below ---
    void InitializeVisibilityCulling();
    void ClearContainedRenderers();
    bool IsAnyRendererVisible() const;
    // Becoming visible while playing brings the pose up to date at once.
    void SetVisibleRenderers(bool visible);
    void OnAddComponent(Vexel::Component& component);
    const dynamic_array<Renderer*>& GetContainedRenderers() const { return m_ContainedRenderers; }

    // --- parameters, by the id (name hash) of the parameter ---
    GetSetValueResult SetTrigger(uint32_t id) { return SetBool(id, true); }
    GetSetValueResult ResetTrigger(uint32_t id) { return SetBool(id, false); }
    // Bools and triggers.
    GetSetValueResult SetBool(uint32_t id, bool value);
    GetSetValueResult GetBool(uint32_t id, bool& value) const;
    GetSetValueResult SetFloat(uint32_t id, float value);
    GetSetValueResult GetFloat(uint32_t id, float& value) const;
    GetSetValueResult SetInteger(uint32_t id, int32_t value);
    GetSetValueResult GetInteger(uint32_t id, int32_t& value) const;
    // The warning of a failed write, naming the parameter.
    static void ValidateParameterString(GetSetValueResult result, const char* name);
    bool IsInTransitionInternal(int layer) const;
    bool IsInMatchTargetState() const;
    bool ShouldInterruptMatchTarget() const;

    // --- update steps, run by the manager ---
    // Every step of a phase over the animators, in their order; jobs on
    // the job scheduler for evaluation and writes, the main thread for
    // everything that calls scripts or other objects.
    static void UpdateAvatars(Animator* const* animators, int count, float deltaTime, bool doFKMove,
                              bool doRetargetIKWrite, float unscaledDeltaTime);
    void InitStep(float deltaTime);
    void FKStep();
    void FireAnimationEvents();
    void ApplyOnAnimatorMove();
    bool SupportsOnAnimatorMove();
    void ApplyBuiltinRootMotion();
    // A human avatar, or a generic one with a root-motion node.
    bool HasRootMotion() const;
    void AvatarWriteStep();
    void WriteOptimizedSkeletonPose();
    // The IK solve and the end of a human avatar's evaluation, when its IK
    // pass is pending.
    void AvatarIKAndEndStep();
    // Hands the layer index to the scripts that implement OnAnimatorIK.
    void ApplyOnAnimatorIK(int layer);
    // The avatar resolves and is human.
    bool IsHuman() const;
    static void* FKStepStatic(void* animator);
    static void* RetargetStepStatic(void* animator);
    static void* AvatarIKAndEndStepStatic(void* animator);
    // Counts animators destroyed; the update asks the object table whether
    // its animators still exist only after this moved.
    static uint32_t s_Destructions;
    static void* AvatarWriteStepStatic(void* animator);

    // --- recorder ---
    // Stores a copy of the avatar memory while recording forward.
    void Record(float deltaTime);
    // Turns the avatar memory into one block, which a played-back frame
    // can then be copied over.
    void PrepareForPlayback();
    // The recorded frame for time becomes the avatar memory; the rest of
    // the way to time is left for the next evaluation.
    void SetPlaybackTimeInternal(float time);
    AvatarPlayback& GetAvatarPlayback() { return m_AvatarPlayback; }
    float GetPlaybackTime() const { return m_PlaybackTime; }
    float GetPlaybackDeltaTime() const { return m_PlaybackDeltaTime; }

private:
    friend class AnimatorManager;

    void SetupAvatarKinetraDataSet(Kinetra::animation::AvatarConstant* constant);
    void SetupControllerKinetraDataSet(const Kinetra::animation::ControllerConstant* constant,
                                       VexelEngine::Animation::AnimationSetBindings* bindings);
    void StoreWorldTransformInAvatar(int changeMask);
    void RecomputeContainedRenderersRecurse(Transform& transform);
    static void AnimatorVisibilityCallback(void* animator, Object* sender, int eventCode);
    // The parameter of a write: its value constant, or the failure.
    GetSetValueResult FindParameter(uint32_t id, const Kinetra::ValueConstant*& value, bool writing) const;
    // The controller memory's slot of the parameter when it is of either type.
    template <class T>
    GetSetValueResult ParameterSlot(uint32_t id, Kinetra::BlobArray<T> Kinetra::ValueArray::*part, uint32_t type,
                                    uint32_t orType, bool writing, T*& slot) const;
    float DeltaTimeOf(float deltaTime, float unscaledDeltaTime) const;

    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    int m_CullingMode = 0;
    int m_UpdateMode = kNormal;
    bool m_ApplyRootMotion = true;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSamplingOptimization = true;

    int m_UpdateListIndex = -1;
    int m_FixedUpdateListIndex = -1;
    bool m_Visible = false;
    Kinetra::memory::KinetraAllocator m_Allocator{kMemAnimation};
    KinetraDataSet m_DataSet;
    Vector3f m_DeltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    float m_MatchStartTime = -1.0f;
    int m_MatchStateID = -1;
    bool m_InterruptMatchTarget = false;
    float m_Speed = 1.0f;
    bool m_FireEvents = true;
    dynamic_array<Renderer*> m_ContainedRenderers;
    UserListNode m_ControllerUserNode;
    UserListNode m_AvatarUserNode;
    // Found once when the data set is made; it may go before the animator.
    PPtr<Transform> m_AvatarRoot;
    int m_RecorderMode = 0;
    float m_PlaybackDeltaTime = 0.0f;
    float m_PlaybackTime = 0.0f;
    // Under the label the animator was made with.
    AvatarPlayback m_AvatarPlayback;
};

template <class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", 0x800000);
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", 0x800000);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization");
}

// The animator joins the engine's classes with the animation classes.
void RegisterAnimatorClass();
