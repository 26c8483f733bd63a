// Animation: the legacy animation component. It owns one AnimationState
// per legacy clip (plus queued clones), plays, cross-fades, queues and
// stops them, binds the clips' curves to the transforms and properties
// below its game object, and, from the AnimationManager's lists, advances
// its states and blends their curves into those targets every frame (or
// every fixed step). It can stop animating while none of its renderers is
// visible.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/LinkedList.h"

class Renderer;

// The component owns its states through raw pointers, while clips are held as PPtr references and
// serialized. Only the six fields named in Transfer are stored; states, queue, bindings and
// visibility exist at run time alone.
class Animation : public Behaviour
{
    VX_DECLARE_OBJECT(Animation, Behaviour, 111, false)
    VX_DECLARE_TRANSFER_REDIRECTS(Animation)
public:
    typedef std::vector<AnimationState*> AnimationStates;
    typedef std::vector<PPtr<AnimationClip>> Animations;

    // Modes travel through the play and queue calls as plain int, so the compiler does not check
    // that a value is one of these.
    enum PlayMode
    {
        kStopSameLayer = 0,
        kQueue = 1,
        kStopAll = 4,
    };
    enum CullingType
    {
        kCulling_AlwaysAnimate = 0,
        kCulling_BasedOnRenderers = 1,
    };
    // This sizes the m_ActiveAnimationStates array, which is embedded in each component, so
    // raising it makes each one larger.
    enum
    {
        kMaxActiveStates = 32,
    };

    // One waiting entry of m_Queue. The struct has no destructor, so dropping an entry does not
    // free the state it points to.
    struct QueuedAnimation
    {
        int mode;
        float fadeTime;
        AnimationState* state;
    };

    Animation(MemLabelId label, ObjectCreationMode mode);
    ~Animation() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(Vexel::DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    static void InitializeClass();
    static void CleanupClass();

    // The default clip; false when it is null or has no state.
    bool Play(int mode);
    // Always true; a missing name only logs.
    bool Play(const std::string& name, int mode);
    void Play(AnimationState& state, int mode);
    void CrossFade(const std::string& name, float fadeLength, int mode);
    void CrossFade(AnimationState& state, float fadeLength, int mode, bool clearQueuedAnimations);
    AnimationState* QueueCrossFade(const std::string& name, float fadeLength, int queueMode, int mode);
    AnimationState* QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int mode);
    void Stop();
    bool IsPlaying(const std::string& name);
    AnimationState* GetState(const std::string& name);
    AnimationState* GetState(AnimationClip* clip);
    AnimationState* CloneAnimation(AnimationState* state);
    void BuildAnimationStates();
    // The set keeps each layer number once, so syncing the same layer again changes nothing.
    void SyncLayer(int layer) { m_SyncedLayers.insert(layer); }
    void SyncLayerTime(int layer);
    void UpdateAnimation(double time) { UpdateAnimationInternal(time); }

    // Not const, because the states are brought up to date before they are counted. Call it before
    // walking the states with GetStateAtIndex, which does not build them itself.
    int GetStateCount()
    {
        BuildAnimationStates();
        return static_cast<int>(m_AnimationStates.size());
    }
    // The index is not range checked: it must lie from 0 to GetStateCount() - 1.
    AnimationState* GetStateAtIndex(int index) { return m_AnimationStates[index]; }
    const AnimationStates& GetAnimationStates() const { return m_AnimationStates; }
    const std::set<int>& GetSyncedLayers() const { return m_SyncedLayers; }
    const std::vector<QueuedAnimation>& GetQueue() const { return m_Queue; }
    const dynamic_array<BoundCurveDeprecated>& GetBoundCurves() const { return m_BoundCurves; }
    const std::vector<Transform*>& GetCachedTransforms() const { return m_CachedTransforms; }
    int GetDirtyMask() const { return m_DirtyMask; }
    int GetActiveStateCount() const { return m_ActiveAnimationStatesSize; }

    // Only the reference is stored here; no state is built and nothing starts to play.
    void SetClip(AnimationClip* clip) { m_Animation = clip; }
    AnimationClip* GetClip() const;
    void SetClips(const Animations& clips) { m_Animations = clips; }
    const Animations& GetClips() const { return m_Animations; }
    // Appends without looking for the clip first, so adding the same clip twice leaves two entries
    // in the list.
    void AddClip(AnimationClip* clip) { m_Animations.push_back(PPtr<AnimationClip>(clip)); }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode) { m_WrapMode = mode; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool animatePhysics);
    int GetCullingType() const { return m_CullingType; }
    void SetCullingType(int type);
    bool IsVisible() const { return m_Visible; }
    bool IsInManagerList() const { return m_AnimationManagerNode.IsInList(); }
    ListNode<Animation>& GetManagerNode() { return m_AnimationManagerNode; }

    // The parts of one update, exposed for the manager and for tests.
    void SampleInternal();
    void UpdateQueuedAnimations(bool& needsSample);
    void RebuildStateForEverything();
    bool RebuildBoundStateMask();
    void ValidateBoundCurves();
    void SortAnimationStates();

    // Being static it has no this, so the component has to come in through userData.
    static void AnimationVisibilityCallback(void* userData, Object* sender, int eventCode);

private:
    void UpdateAnimationInternal(double time);
    void BlendOptimized();
    void BlendGeneric();
    void BlendAdditive() {}
    void SendTransformChangedToCachedTransform();
    void ReleaseAnimationStates();
    void RecomputeContainedRenderers();
    void ClearContainedRenderers();
    void CheckIsCullingBasedOnRenderers();
    void SetVisibleInternal(bool visible);
    bool HasState(const AnimationState* state) const;

    int m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    bool m_Visible = false;
    // Held as int rather than CullingType because Transfer reads the stored number straight into
    // it, and that number may be 2 or 3, which the enum does not name.
    int m_CullingType = kCulling_AlwaysAnimate;
    std::vector<Transform*> m_CachedTransforms;
    int m_CachedAffectedTransformMask = 0;
    std::vector<Renderer*> m_ContainedRenderers;
    // Entries hold raw addresses into their targets. They go stale when a target is destroyed or a
    // script component gets a new instance.
    dynamic_array<BoundCurveDeprecated> m_BoundCurves;
    // The vector holds plain pointers, so clearing it does not delete the states; they have to be
    // released first.
    AnimationStates m_AnimationStates;
    // A fixed array of borrowed pointers into states owned elsewhere; a state that is deleted must
    // not stay listed here.
    AnimationState* m_ActiveAnimationStates[kMaxActiveStates] = {};
    int m_ActiveAnimationStatesSize = 0;
    int m_DirtyMask = 0;
    // There is a single node per component, so it can be in one manager list at a time and must
    // leave that list before entering another.
    ListNode<Animation> m_AnimationManagerNode;
    std::set<int> m_SyncedLayers;
    PPtr<AnimationClip> m_Animation;
    Animations m_Animations;
    std::vector<QueuedAnimation> m_Queue;
};

// Runs for both reading and writing. The quoted names identify the fields in stored data, so
// renaming a member must leave its string as it is.
template <class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", 2048);
    transfer.Transfer(m_Animations, "m_Animations", 2048);
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", 2048);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    // The two bools before this take one byte each, so the stream is padded before the next int is
    // transferred.
    transfer.Align();
    transfer.Transfer(m_CullingType, "m_CullingType");
    // Done only when reading, so that writing never alters the component. A stored 2 or 3 becomes
    // 1, while 0 and 1 stay as they are.
    if (transfer.IsReading() && (m_CullingType == 2 || m_CullingType == 3))
        m_CullingType = kCulling_BasedOnRenderers;
}

// Registers the animation module's classes with the module table.
void RegisterModule_Animation();
