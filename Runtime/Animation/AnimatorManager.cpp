// The animator manager's lists and phases, and the animator's update
// steps: the state machines and clips evaluated in jobs, clip events and
// root motion on the main thread, then human poses retargeted and solved
// in jobs (with OnAnimatorIK on the main thread between IK layers), the
// values written into the hierarchies in jobs and announced from the main
// thread.
#include "Runtime/Animation/AnimatorManager.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Allocator/MemoryMacros.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameCode/GameClock.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
// Set by InitializeClass and null again after CleanupClass, so everything that reads it has to
// accept null.
AnimatorManager* gAnimatorManager = nullptr;

// The cast yields null when there is no clock or the clock is of another type. The callers take
// null as "do not update".
const TimeManager* CurrentTimeManager() { return dynamic_cast<const TimeManager*>(GetGameClock()); }

// The player loop calls plain functions without an argument, so each phase has a forwarder that
// looks up the manager at the moment of the call.
void ForwardFixedUpdateFKMove()
{
    if (gAnimatorManager != nullptr)
        gAnimatorManager->FixedUpdateFKMove();
}
void ForwardFixedUpdateRetargetIKWrite()
{
    if (gAnimatorManager != nullptr)
        gAnimatorManager->FixedUpdateRetargetIKWrite();
}
void ForwardUpdateFKMove()
{
    if (gAnimatorManager != nullptr)
        gAnimatorManager->UpdateFKMove();
}
void ForwardUpdateRetargetIKWrite()
{
    if (gAnimatorManager != nullptr)
        gAnimatorManager->UpdateRetargetIKWrite();
}

// One job per animator, one group for the step; without a scheduler (or a
// free group) the jobs run here, one after the other.
void RunStepJobs(const dynamic_array<Animator*>& animators, JobFunc step)
{
    // An empty list returns before a job group is opened, so a step without animators costs
    // nothing.
    if (animators.size() == 0)
        return;
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler == nullptr)
    {
        for (Animator* animator : animators)
            step(animator);
        return;
    }
    // The group is opened for exactly as many jobs as are submitted below, one for each animator.
    const JobGroupID group = scheduler->BeginGroup(static_cast<int>(animators.size()));
    for (Animator* animator : animators)
        scheduler->SubmitJob(group, step, animator, nullptr);
    // The wait makes a step a barrier: when RunStepJobs returns, the step is finished for every
    // animator in the list, and the main thread may touch their data again.
    scheduler->WaitForGroup(group);
}

// The dynamic values are the last thing a step reads of the data set.
Kinetra::ValueArray* OutputValues(const Animator::KinetraDataSet& d)
{
    return d.m_AvatarOutput != nullptr ? d.m_AvatarOutput->m_DynamicValuesOutput : nullptr;
}
} // namespace

AnimatorManager* GetAnimatorManager() { return gAnimatorManager; }

AnimatorManager::AnimatorManager() : m_Animators(kMemDynamicArray), m_FixedAnimators(kMemDynamicArray) {}

void AnimatorManager::InitializeClass()
{
    // A second call keeps the existing manager with its lists and only sets the callbacks again.
    if (gAnimatorManager == nullptr)
        gAnimatorManager = VX_NEW_ALIGNED(AnimatorManager, kMemAnimation, 16)();
    gPlayerLoopCallbacks.AnimatorFixedUpdateRetargetIKWrite = &ForwardFixedUpdateRetargetIKWrite;
    gPlayerLoopCallbacks.AnimatorUpdateRetargetIKWrite = &ForwardUpdateRetargetIKWrite;
    gPlayerLoopCallbacks.AnimatorUpdateFKMove = &ForwardUpdateFKMove;
    gPlayerLoopCallbacks.AnimatorFixedUpdateFKMove = &ForwardFixedUpdateFKMove;
}

void AnimatorManager::CleanupClass()
{
    // The callbacks go first, so the player loop has no way into the manager while it is taken
    // down.
    gPlayerLoopCallbacks.AnimatorFixedUpdateRetargetIKWrite = nullptr;
    gPlayerLoopCallbacks.AnimatorUpdateRetargetIKWrite = nullptr;
    gPlayerLoopCallbacks.AnimatorUpdateFKMove = nullptr;
    gPlayerLoopCallbacks.AnimatorFixedUpdateFKMove = nullptr;
    if (gAnimatorManager != nullptr)
    {
        // Animators may outlive the manager. An index of -1 means "in no list", so none keeps a
        // position in a list that is gone.
        for (Animator* animator : gAnimatorManager->m_Animators)
            animator->m_UpdateListIndex = -1;
        for (Animator* animator : gAnimatorManager->m_FixedAnimators)
            animator->m_FixedUpdateListIndex = -1;
    }
    VX_DELETE(gAnimatorManager, kMemAnimation);
    gAnimatorManager = nullptr;
}

// Puts an animator into the list that its update mode calls for. One that is disabled, inactive or
// not valid is left as it was, neither added nor removed.
void AnimatorManager::AddAnimator(Animator& animator)
{
    Vexel::GameObject* go = animator.GetGameObjectPtr();
    if (!animator.GetEnabled() || go == nullptr || !go->IsActive() || !animator.IsValid())
        return;
    // Removing it first keeps an animator in one list at most. Calling this again after a change
    // of update mode therefore moves it from one list to the other.
    if (animator.m_UpdateListIndex != -1 || animator.m_FixedUpdateListIndex != -1)
        RemoveAnimator(animator);
    if (animator.m_UpdateMode == Animator::kAnimatePhysics)
    {
        // The index is taken before the push, so it equals the position the animator is about to
        // get.
        animator.m_FixedUpdateListIndex = static_cast<int>(m_FixedAnimators.size());
        m_FixedAnimators.push_back(&animator);
    }
    else
    {
        animator.m_UpdateListIndex = static_cast<int>(m_Animators.size());
        m_Animators.push_back(&animator);
    }
}

// Removes in constant time by moving the last entry into the gap, so list order is not kept. From
// [A, B, C], removing A gives [C, B], and C's index becomes 0.
void AnimatorManager::RemoveAnimator(Animator& animator)
{
    auto removeFrom = [](dynamic_array<Animator*>& list, int Animator::*index, Animator& animator) {
        const int at = animator.*index;
        // Rejects an index of -1 and one that does not lead back to this animator, so removing an
        // animator that is not listed does nothing.
        if (at < 0 || static_cast<size_t>(at) >= list.size() || list[at] != &animator)
            return;
        Animator* last = list.back();
        list[at] = last;
        // This has to come before the animator's own index is reset. When the animator is itself
        // the last entry, both writes hit the same field and -1 must be the one that stays.
        last->*index = at;
        list.pop_back();
        animator.*index = -1;
    };
    removeFrom(m_Animators, &Animator::m_UpdateListIndex, animator);
    removeFrom(m_FixedAnimators, &Animator::m_FixedUpdateListIndex, animator);
}

// First half of the fixed step, evaluation and root motion. FixedUpdateRetargetIKWrite does the
// second half under the same conditions, so both halves run or neither does while the list and the
// time step stay the same.
void AnimatorManager::FixedUpdateFKMove()
{
    const TimeManager* time = CurrentTimeManager();
    if (m_FixedAnimators.size() == 0 || time == nullptr || time->GetFixedDeltaTime() == 0.0f)
        return;
    // The unscaled time is passed as 0 because AddAnimator lists only kAnimatePhysics animators
    // here, and DeltaTimeOf gives those the fixed delta.
    Animator::UpdateAvatars(m_FixedAnimators.data(), static_cast<int>(m_FixedAnimators.size()),
                            time->GetFixedDeltaTime(), true, false, 0.0f);
}

void AnimatorManager::FixedUpdateRetargetIKWrite()
{
    const TimeManager* time = CurrentTimeManager();
    if (m_FixedAnimators.size() == 0 || time == nullptr || time->GetFixedDeltaTime() == 0.0f)
        return;
    Animator::UpdateAvatars(m_FixedAnimators.data(), static_cast<int>(m_FixedAnimators.size()),
                            time->GetFixedDeltaTime(), false, true, 0.0f);
}

// The per-frame counterpart for all other update modes. Both time steps are passed, and
// DeltaTimeOf chooses between them for each animator.
void AnimatorManager::UpdateFKMove()
{
    const TimeManager* time = CurrentTimeManager();
    if (m_Animators.size() == 0 || time == nullptr || !ShouldUpdateAnimator())
        return;
    Animator::UpdateAvatars(m_Animators.data(), static_cast<int>(m_Animators.size()), time->GetDeltaTime(), true,
                            false, static_cast<float>(time->GetUnscaledDeltaTime()));
}

void AnimatorManager::UpdateRetargetIKWrite()
{
    const TimeManager* time = CurrentTimeManager();
    if (m_Animators.size() == 0 || time == nullptr || !ShouldUpdateAnimator())
        return;
    Animator::UpdateAvatars(m_Animators.data(), static_cast<int>(m_Animators.size()), time->GetDeltaTime(), false,
                            true, static_cast<float>(time->GetUnscaledDeltaTime()));
}

// Decides whether a frame updates animators at all. A frame whose scaled delta is 0 still counts
// if the game is paused by its time scale, so that animators on unscaled time keep running.
bool ShouldUpdateAnimator()
{
    const TimeManager* time = CurrentTimeManager();
    if (time == nullptr)
        return false;
    if (time->GetDeltaTime() > 0.0f)
        return true;
    // With time scale 0 and an unscaled delta of 0.016 the result is true. With time scale 1 and a
    // scaled delta of 0 it is false, since no pause explains the zero.
    return std::fabs(time->GetTimeScale()) < 1e-6f && time->GetUnscaledDeltaTime() > 0.0;
}

// --- the animator's steps ---

float Animator::DeltaTimeOf(float deltaTime, float unscaledDeltaTime) const
{
    // Unscaled time counts only while the world is playing; otherwise even a kUnscaledTime
    // animator gets the scaled delta.
    return m_UpdateMode == kUnscaledTime && IsWorldPlaying() ? unscaledDeltaTime : deltaTime;
}

// Runs one or both phases over the given animators, alternating job groups with main-thread
// passes. The manager calls it twice per step: once for evaluation, events and root motion, and
// later for retargeting, IK and writing. Whatever passes between the two calls lives in each
// animator's data set.
void Animator::UpdateAvatars(Animator* const* animators, int count, float deltaTime, bool doFKMove,
                             bool doRetargetIKWrite, float unscaledDeltaTime)
{
    // Callbacks on the main thread (events, scripts) may drop an animator's
    // data set, disable or destroy it: the lists are built first, and every
    // later step asks again whether the animator still has its data. An
    // animator destroyed by a callback leaves the lists through this.
    // The input may be the manager's list, which callbacks change.
    dynamic_array<Animator*> input(kMemTempAlloc);
    // The IDs are taken while every pointer is still valid. Later an animator can be looked up by
    // its ID without touching the pointer, which may dangle by then.
    dynamic_array<int> inputIDs(kMemTempAlloc);
    input.reserve(count);
    inputIDs.reserve(count);
    for (int i = 0; i < count; ++i)
    {
        input.push_back(animators[i]);
        inputIDs.push_back(animators[i]->GetInstanceID());
    }
    // Asking the object table is needed only once an animator went.
    const uint32_t destructions = Animator::s_Destructions;
    auto inputThere = [&](int i) {
        // While no animator has been destroyed since the start, the counter comparison alone
        // settles it. Otherwise the pointer is only compared with the table's answer, not
        // followed.
        return destructions == Animator::s_Destructions || Object::IDToPointerNoThreadCheck(inputIDs[i]) == input[i];
    };
    dynamic_array<Animator*> list(kMemTempAlloc);
    list.reserve(count);
    dynamic_array<int> ids(kMemTempAlloc);
    ids.reserve(count);
    auto stillThere = [&](size_t i) {
        // Existence must be tested before HasControllerData, which reads the animator itself.
        return (destructions == Animator::s_Destructions || Object::IDToPointerNoThreadCheck(ids[i]) == list[i]) &&
               list[i]->HasControllerData();
    };
    // Copies the survivors to a separate list. The entries of list and ids are not moved, so they
    // stay parallel and an index stored earlier still names the same animator.
    auto keepThoseWithData = [&](dynamic_array<Animator*>& out) {
        out.clear();
        for (size_t i = 0; i < list.size(); ++i)
            if (stillThere(i))
                out.push_back(list[i]);
    };
    dynamic_array<Animator*> jobs(kMemTempAlloc);
    jobs.reserve(count);

    if (doFKMove)
    {
        // Animators whose Prepare fails stay out of the list and take no part in this phase.
        for (int i = 0; i < count; ++i)
            if (input[i]->Prepare())
            {
                list.push_back(input[i]);
                ids.push_back(inputIDs[i]);
            }
        for (Animator* animator : list)
            animator->InitStep(animator->DeltaTimeOf(deltaTime, unscaledDeltaTime));
        // FKStep follows the data set's pointers without testing them, so only animators that have
        // one may be handed to the jobs.
        keepThoseWithData(jobs);
        RunStepJobs(jobs, &Animator::FKStepStatic);
        // Events and moves are two separate passes: every animator's events have been fired before
        // the first root is moved. Both check again on each turn, because a callback of one
        // animator can remove another.
        for (size_t i = 0; i < list.size(); ++i)
            if (stillThere(i))
                list[i]->FireAnimationEvents();
        for (size_t i = 0; i < list.size(); ++i)
            if (stillThere(i))
                list[i]->ApplyOnAnimatorMove();
    }
    if (doRetargetIKWrite)
    {
        // The second phase builds its lists anew from the input rather than from the first phase's
        // survivors, so it works the same when it is called alone.
        list.clear();
        ids.clear();
        for (int i = 0; i < count; ++i)
        {
            // An animator destroyed by a callback of the first phase is
            // passed over.
            if (inputThere(i) && input[i]->Prepare() && input[i]->m_Visible)
            {
                list.push_back(input[i]);
                ids.push_back(inputIDs[i]);
            }
        }
        // Human characters are retargeted, solved and written first, then
        // once more for every layer with an IK pass after its scripts set
        // their goals; every other character is written in the last group.
        dynamic_array<size_t> human(kMemTempAlloc);
        // Holds positions in list, not pointers, so that stillThere can be asked about each human
        // character.
        human.reserve(list.size());
        uint32_t layers = 0;
        for (size_t i = 0; i < list.size(); ++i)
        {
            Animator& animator = *list[i];
            Kinetra::animation::ControllerWorkspace& workspace = *animator.m_DataSet.m_AvatarWorkspace->m_ControllerWorkspace;
            // The avatar object is asked first. Only if it is human is the data set's avatar
            // constant read.
            const bool isHuman = animator.IsHuman() && animator.m_DataSet.m_AvatarConstant->IsHuman();
            if (isHuman)
                human.push_back(i);
            // The two flags say what a character still has to do: AvatarIKAndEndStep tests the
            // first, AvatarWriteStep the second. All are due a write, but only humans an IK solve.
            workspace.m_IKAndEndPending = isHuman;
            workspace.m_WritePending = true;
            // The largest layer count in the list sets the rounds of the IK loop. With controllers
            // of 1 and 3 layers it runs three times for both, and a layer constant of null counts
            // as having no IK pass.
            layers = std::max(layers, animator.m_DataSet.m_ControllerConstant->m_LayerCount);
        }
        auto humanJobs = [&]() {
            jobs.clear();
            for (size_t i : human)
                if (stillThere(i))
                    jobs.push_back(list[i]);
        };
        // Each step gets its own job group, so every human pose is retargeted before any is
        // solved, and solved before any is written.
        humanJobs();
        RunStepJobs(jobs, &Animator::RetargetStepStatic);
        humanJobs();
        RunStepJobs(jobs, &Animator::AvatarIKAndEndStepStatic);
        humanJobs();
        RunStepJobs(jobs, &Animator::AvatarWriteStepStatic);
        // One round per layer, in ascending order. The scripts of all characters run first on the
        // main thread, then one group solves and one writes, so a later layer's scripts see the
        // hierarchy as the earlier layer left it.
        for (uint32_t layer = 0; layer < layers && human.size() > 0; ++layer)
        {
            for (size_t i : human)
            {
                if (!stillThere(i))
                    continue;
                const Kinetra::animation::LayerConstant* layerConstant =
                    Kinetra::animation::GetLayerConstant(*list[i]->m_DataSet.m_ControllerConstant, layer);
                const bool ik = layerConstant != nullptr && layerConstant->m_IKPass;
                if (ik)
                    list[i]->ApplyOnAnimatorIK(static_cast<int>(layer));
                // The script may have dropped the data set or destroyed
                // the animator.
                if (!stillThere(i))
                    continue;
                Kinetra::animation::ControllerWorkspace& workspace =
                    *list[i]->m_DataSet.m_AvatarWorkspace->m_ControllerWorkspace;
                // Both flags follow this layer's IK pass. A human without one is still put into
                // the two job groups below but returns from them at once.
                workspace.m_IKAndEndPending = ik;
                workspace.m_WritePending = ik;
            }
            humanJobs();
            RunStepJobs(jobs, &Animator::AvatarIKAndEndStepStatic);
            humanJobs();
            RunStepJobs(jobs, &Animator::AvatarWriteStepStatic);
        }
        // This group receives every character, but AvatarWriteStep cleared the humans' flag when
        // it wrote them, so only the others do any work here.
        keepThoseWithData(jobs);
        RunStepJobs(jobs, &Animator::AvatarWriteStepStatic);
        for (size_t i = 0; i < list.size(); ++i)
        {
            if (!stillThere(i))
                continue;
            Animator& animator = *list[i];
            Vexel::GameObject* go = animator.GetGameObjectPtr();
            // Callbacks may have switched the object off since the list was built. It then gets no
            // change messages, property writes or recording.
            if (go == nullptr || !go->IsActive())
                continue;
            const KinetraDataSet& d = animator.m_DataSet;
            // The jobs changed transforms without telling anyone, so the messages are sent here.
            // Without a transform hierarchy, the flattened transforms are placed from the pose
            // instead, once WriteOptimizedSkeletonPose has marked it ready.
            if (animator.m_HasTransformHierarchy)
                VexelEngine::Animation::SetTransformPropertyApplyMainThread(*animator.GetObjectTransform(),
                                                                            d.m_GenericBindings, d.m_AvatarBindings);
            else if (d.m_AvatarConstant != nullptr && d.m_AvatarMemory->m_SkeletonPoseOutputReady &&
                     d.m_AvatarOutput->m_SkeletonPoseOutput != nullptr && d.m_AvatarBindings != nullptr)
                VexelEngine::Animation::SetFlattenedSkeletonTransformsMainThread(
                    *d.m_AvatarBindings, *d.m_AvatarOutput->m_SkeletonPoseOutput, d.m_AvatarConstant);
            // Writing properties may run code that drops the data set.
            if (stillThere(i))
                VexelEngine::Animation::SetGenericFloatPropertyValues(*d.m_GenericBindings, *OutputValues(d));
            // d refers into the animator itself, so the check has to come before the arguments are
            // formed, not only before the call.
            if (stillThere(i))
                VexelEngine::Animation::SetGenericPPtrPropertyValues(*d.m_GenericBindings, *OutputValues(d));
            if (stillThere(i))
                animator.Record(animator.DeltaTimeOf(deltaTime, unscaledDeltaTime));
            // A step with a delta of 0 leaves m_FirstEval as it is; the flag drops only after a
            // step in which time moved.
            if (stillThere(i) && deltaTime != 0.0f)
                d.m_AvatarMemory->m_FirstEval = false;
        }
    }
}

// Sets the time step that the evaluation will use. A delta of 0.02 at speed 2 gives 0.04, and a
// negative speed gives a negative step.
void Animator::InitStep(float deltaTime)
{
    Kinetra::animation::AvatarInput& input = *m_DataSet.m_AvatarInput;
    if (m_RecorderMode == 2 && m_Speed < 0.0f)
        SetPlaybackTimeInternal(m_AvatarPlayback.CursorTime() + deltaTime * m_Speed);
    else
        input.m_DeltaTime = deltaTime * m_Speed;
    if (m_RecorderMode == 1 || (m_RecorderMode == 2 && m_Speed < 0.0f))
    {
        // Here the step comes from m_PlaybackDeltaTime instead. It is zeroed after being taken, so
        // the same amount is not applied again by the next step.
        input.m_DeltaTime = m_PlaybackDeltaTime;
        m_PlaybackDeltaTime = 0.0f;
    }
}

// The static forwarders have the signature of a JobFunc. RunStepJobs submits Animator pointers, so
// the cast back from void* gives the same object.
void* Animator::FKStepStatic(void* animator)
{
    static_cast<Animator*>(animator)->FKStep();
    return nullptr;
}

void* Animator::RetargetStepStatic(void* animator)
{
    KinetraDataSet& d = static_cast<Animator*>(animator)->m_DataSet;
    Kinetra::animation::EvaluateAvatarRetarget(d.m_AvatarConstant, *d.m_AvatarInput, *d.m_AvatarOutput,
                                               *d.m_AvatarMemory, *d.m_AvatarWorkspace, d.m_ControllerConstant);
    return nullptr;
}

void* Animator::AvatarIKAndEndStepStatic(void* animator)
{
    static_cast<Animator*>(animator)->AvatarIKAndEndStep();
    return nullptr;
}

void* Animator::AvatarWriteStepStatic(void* animator)
{
    static_cast<Animator*>(animator)->AvatarWriteStep();
    return nullptr;
}

// Job part of the first phase: state machines, then layers, then the root's motion. It works on
// this animator's own data and leaves clip list, values and m_DeltaPosition for the main-thread
// passes that follow.
void Animator::FKStep()
{
    using namespace Kinetra::animation;
    KinetraDataSet& d = m_DataSet;
    m_DeltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    // Without this reset, FireAnimationEvents could go through clips of the previous step again.
    d.m_AvatarWorkspace->m_ControllerWorkspace->m_EvaluatedClipCount = 0;
    EvaluateAvatarSM(d.m_AvatarConstant, *d.m_AvatarInput, *d.m_AvatarOutput, *d.m_AvatarMemory, *d.m_AvatarWorkspace,
                     d.m_ControllerConstant, *d.m_AnimationSetBindings->animationSet);
    EvaluateAvatarLayers(*d.m_GenericBindings->controllerBindingConstant, *d.m_AvatarInput, *d.m_AvatarOutput,
                         *d.m_AvatarMemory, *d.m_AvatarWorkspace, *d.m_AnimationSetMemory);
    if (m_MatchStartTime >= 0.0f && ShouldInterruptMatchTarget())
        m_InterruptMatchTarget = true;
    // A generic character without a root-motion node has no root motion:
    // its delta stays zero and its root is not advanced.
    const AvatarConstant* avatar = d.m_AvatarConstant;
    MotionOutput* motion = d.m_AvatarOutput->m_MotionOutput;
    if (!HasRootMotion() || motion == nullptr)
        return;
    const bool human = avatar->IsHuman();
    if (human)
    {
        // Human motion is stored independent of body size, and multiplying by the avatar's scale
        // turns it into this character's distances.
        motion->m_TargetX.t = motion->m_TargetX.t * avatar->m_Human->m_Scale;
        m_InterruptMatchTarget = false;
    }
    // The root as it stood before this step. The delta must be computed ahead of EvaluateAvatarX,
    // because it is turned by the orientation from which the step starts.
    const math::xform& root = d.m_AvatarMemory->m_AvatarX;
    // Takes the motion from the root's space to the world: scaled, rotated, then sized for a
    // human. For motion (0, 0, 1), root scale 2, a quarter turn about y and human scale 0.5, the
    // steps give (0, 0, 2), (2, 0, 0) and (1, 0, 0).
    const math::float4 delta = math::quatMulVec(math::normalize(root.q), motion->m_DX.t * root.s) *
                               (human ? avatar->m_Human->m_Scale : 1.0f);
    m_DeltaPosition = Vector3f(delta.x, delta.y, delta.z);
    EvaluateAvatarX(avatar, *d.m_AvatarInput, *d.m_AvatarOutput, *d.m_AvatarMemory, *d.m_AvatarWorkspace);
}

// Human avatars have root motion by definition, generic ones only with a root motion bone. FKStep
// and ApplyOnAnimatorMove both ask this, so motion is computed and applied for the same
// characters.
bool Animator::HasRootMotion() const
{
    const Kinetra::animation::AvatarConstant* avatar = m_DataSet.m_AvatarConstant;
    return avatar != nullptr && (avatar->IsHuman() || avatar->HasRootMotionBone());
}

void Animator::FireAnimationEvents()
{
    if (!m_FireEvents || !HasControllerData() || !m_DataSet.m_ClipsHaveEvents)
        return;
    RuntimeAnimatorController* controller = m_Controller;
    if (controller == nullptr)
        return;
    // A local copy, so the list stays intact if a handler changes the controller or its clips.
    const std::vector<PPtr<AnimationClip>> clips = controller->GetAnimationClips();
    // A handler may destroy this animator at once: nothing of it is read
    // after an event unless it still exists.
    const int self = GetInstanceID();
    const uint32_t destructions = s_Destructions;
    auto alive = [&]() { return destructions == s_Destructions || Object::IDToPointerNoThreadCheck(self) == this; };
    for (uint32_t i = 0; alive() && HasControllerData(); ++i)
    {
        const Kinetra::animation::ControllerWorkspace& workspace = *m_DataSet.m_AvatarWorkspace->m_ControllerWorkspace;
        // The workspace and its count are fetched again on each turn, because a handler may have
        // replaced the data set in between.
        if (i >= workspace.m_EvaluatedClipCount)
            break;
        // Copied, not referenced: the handler called below may free the workspace it comes from.
        const Kinetra::animation::EvaluatedClipInfo info = workspace.m_EvaluatedClips[i];
        // The clip ID is an index into the controller's clips. Entries outside that range are
        // passed over.
        if (info.m_ClipID < 0 || static_cast<size_t>(info.m_ClipID) >= clips.size())
            continue;
        AnimationClip* clip = clips[info.m_ClipID];
        if (clip == nullptr || !clip->HasAnimationEvents())
            continue;
        // For a reversed clip the two times change places. With a previous time of 0.8 and a
        // current time of 0.5, the clip is asked for the span from 0.5 to 0.8.
        if (info.m_Reverse)
            clip->FireAnimationEvents(info.m_Time, info.m_PreviousTime, *this);
        else
            clip->FireAnimationEvents(info.m_PreviousTime, info.m_Time, *this);
    }
}

bool Animator::SupportsOnAnimatorMove()
{
    Vexel::GameObject* go = GetGameObjectPtr();
    return go != nullptr && (go->GetSupportedMessages() & Vexel::kHasOnAnimatorMove) != 0;
}

// Moves the root in one of three ways, the first that applies: a script's OnAnimatorMove, the
// built-in root motion, or the generic root curves. A script that handles the message thus
// replaces the other two entirely.
void Animator::ApplyOnAnimatorMove()
{
    Transform* root = GetObjectTransform();
    if (root == nullptr)
        return;
    if (SupportsOnAnimatorMove())
    {
        const int self = GetInstanceID();
        MessageData data;
        GetGameObject().SendMessageAny(kAnimatorMove, data);
        // The ID test must come first, since GetObjectTransform may be called only on an animator
        // that still exists. The root is fetched again because the one read above may be gone.
        if (Object::IDToPointerNoThreadCheck(self) != this || (root = GetObjectTransform()) == nullptr)
            return;
    }
    else if (m_ApplyRootMotion && HasRootMotion())
    {
        const int self = GetInstanceID();
        ApplyBuiltinRootMotion();
        if (Object::IDToPointerNoThreadCheck(self) != this || (root = GetObjectTransform()) == nullptr)
            return;
    }
    else if (HasControllerData() && VexelEngine::Animation::HasGenericRootTransformPropertyValues(*m_DataSet.m_GenericBindings))
        VexelEngine::Animation::SetGenericRootTransformPropertyValues(*m_DataSet.m_GenericBindings,
                                                                      *OutputValues(m_DataSet), *root);
    // The next step starts from where the object actually is, wherever a
    // script put it.
    if (HasControllerData())
        StoreWorldTransformInAvatar(1 | 2);
}

// Offers the motion to the object's components by message and, if none takes it, moves the
// transform itself.
void Animator::ApplyBuiltinRootMotion()
{
    const Kinetra::animation::AvatarMemory* memory = m_DataSet.m_AvatarMemory;
    const Kinetra::animation::AvatarOutput* output = m_DataSet.m_AvatarOutput;
    RootMotionData motion;
    motion.deltaPosition = m_DeltaPosition;
    motion.targetRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    math::float4 position(0.0f, 0.0f, 0.0f, 0.0f);
    if (memory != nullptr)
    {
        const math::float4 q = math::normalize(memory->m_AvatarX.q);
        motion.targetRotation = Quaternionf(q.x, q.y, q.z, q.w);
        position = memory->m_AvatarX.t;
    }
    if (output != nullptr && output->m_MotionOutput != nullptr)
        motion.gravityWeight = output->m_MotionOutput->m_GravityWeight;
    // A handler may destroy this animator or its root: nothing of either
    // is read afterwards unless it is still there.
    const int self = GetInstanceID();
    MessageData data;
    // The message points to a local variable, so a receiver may read or mark it only while the
    // message is being sent.
    data.SetPointer(&motion, kMessageParamRootMotion);
    GetGameObject().SendMessageAny(kAnimatorMoveBuiltin, data);
    // didApply lies on the stack and can be read even if the animator is gone, so it is tested
    // before the lookup.
    if (motion.didApply || Object::IDToPointerNoThreadCheck(self) != this)
        return;
    // Sets the absolute position and rotation of m_AvatarX, to which FKStep has already advanced
    // the root, instead of adding the delta.
    if (Transform* root = GetObjectTransform())
        root->SetPositionAndRotationSafe(Vector3f(position.x, position.y, position.z), motion.targetRotation);
}

// Asks the assigned Avatar object, not the data set's constant, so it also works without a data
// set.
bool Animator::IsHuman() const
{
    const Avatar* avatar = m_Avatar;
    return avatar != nullptr && avatar->IsHuman();
}

// Tells the scripts which layer is about to be solved, so they can set goals for it. Objects
// without a receiver are skipped before a message is built.
void Animator::ApplyOnAnimatorIK(int layer)
{
    Vexel::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || (go->GetSupportedMessages() & Vexel::kHasOnAnimatorIK) == 0)
        return;
    MessageData data;
    data.SetInt(layer);
    go->SendMessageAny(kAnimatorIK, data);
}

void Animator::AvatarIKAndEndStep()
{
    KinetraDataSet& d = m_DataSet;
    // The flag is only read here. UpdateAvatars sets it anew before each round, so one round's
    // request does not carry over into the next.
    if (!d.m_AvatarWorkspace->m_ControllerWorkspace->m_IKAndEndPending)
        return;
    Kinetra::animation::EvaluateAvatarIK(d.m_AvatarConstant, *d.m_AvatarInput, *d.m_AvatarOutput, *d.m_AvatarMemory,
                                         *d.m_AvatarWorkspace, d.m_ControllerConstant);
    Kinetra::animation::EvaluateAvatarEnd(d.m_AvatarConstant, *d.m_AvatarInput, *d.m_AvatarOutput, *d.m_AvatarMemory,
                                          *d.m_AvatarWorkspace, d.m_ControllerConstant);
}

void Animator::AvatarWriteStep()
{
    Kinetra::animation::ControllerWorkspace& workspace = *m_DataSet.m_AvatarWorkspace->m_ControllerWorkspace;
    if (!workspace.m_WritePending)
        return;
    // Cleared before writing, so each request leads to a single write however many groups the
    // character is put into.
    workspace.m_WritePending = false;
    if (!m_HasTransformHierarchy)
    {
        WriteOptimizedSkeletonPose();
        return;
    }
    const Kinetra::animation::AvatarConstant* avatar = m_DataSet.m_AvatarConstant;
    const Kinetra::skeleton::SkeletonPose* pose = m_DataSet.m_AvatarOutput->m_SkeletonPoseOutput;
    if (avatar->IsHuman() && pose != nullptr && m_DataSet.m_AvatarBindings != nullptr)
        VexelEngine::Animation::SetHumanTransformPropertyValues(*m_DataSet.m_AvatarBindings, *pose);
    // The object's own transform is passed as the one to skip: ApplyOnAnimatorMove has already
    // placed it on the main thread.
    VexelEngine::Animation::SetGenericTransformPropertyValues(*m_DataSet.m_GenericBindings, *OutputValues(m_DataSet),
                                                              GetObjectTransform());
}

// No skeleton transform to write: the values become the skeleton pose in
// world space, which skinning and the exposed transforms read.
void Animator::WriteOptimizedSkeletonPose()
{
    KinetraDataSet& d = m_DataSet;
    const Kinetra::animation::AvatarConstant* avatar = d.m_AvatarConstant;
    const Kinetra::skeleton::Skeleton* skeleton =
        avatar != nullptr && !avatar->m_AvatarSkeleton.IsNull() ? avatar->m_AvatarSkeleton.Get() : nullptr;
    Kinetra::skeleton::SkeletonPose* pose = d.m_AvatarOutput->m_SkeletonPoseOutput;
    // Without nodes or a pose there is nothing to compute, and the ready flag is left unchanged.
    if (skeleton == nullptr || skeleton->m_Count == 0 || pose == nullptr || pose->m_Count == 0)
        return;
    const bool human = avatar->IsHuman();
    // Stays null for a generic avatar, whose nodes are then all filled from the values.
    const int32_t* humanNodes = human && !avatar->m_HumanSkeletonReverseIndexArray.IsNull()
                                    ? avatar->m_HumanSkeletonReverseIndexArray.Get()
                                    : nullptr;
    // The human nodes were posed by retargeting; a map shorter than the
    // skeleton cannot say which they are.
    if (human && (humanNodes == nullptr || avatar->m_HumanSkeletonReverseIndexCount < skeleton->m_Count))
        return;
    Kinetra::animation::SkeletonPoseFromValue(skeleton, avatar->m_AvatarSkeletonPose.Get(), *OutputValues(d),
                                              d.m_GenericBindings->controllerBindingConstant->m_SkeletonTQSMap, pose,
                                              humanNodes, true);
    // The avatar's world transform goes into node 0 before the global pass, which carries it down
    // to every child. That is what turns a generic pose into world space.
    if (!human)
        pose->m_X.Get()[0] = d.m_AvatarMemory->m_AvatarX;
    // Source and destination are the same pose, so the local values are overwritten. It must be
    // filled with local values again before the next global pass.
    Kinetra::skeleton::SkeletonPoseComputeGlobal(skeleton, pose, pose);
    // Lets the main-thread pass of UpdateAvatars read the pose for the flattened transforms.
    d.m_AvatarMemory->m_SkeletonPoseOutputReady = true;
}
