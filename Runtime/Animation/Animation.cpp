// The legacy animation component: states, play, cross-fade and queue,
// curve binding, visibility culling, the per-component update and the
// blending of the states' curves into their targets.
//
// Sections: construction and stored form; states and play operations;
// manager membership and culling; binding; update; blending; registration.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationRegistration.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/ScratchArray.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GameCode/GameClock.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Keeps a list of AnimationStates built from the component's legacy clips and writes their
// weighted curve values into the bound properties. Play operations are cross-fades that set
// weights, or queue entries that become cross-fades later. An update syncs layers, advances the
// states, starts due queue entries and then samples. Sampling first repairs what m_DirtyMask marks
// as stale, the bindings or the sort order, and then blends by bitmask or, with too many states,
// by testing them one by one. Slot j of a state's curve array belongs to m_BoundCurves[j], so the
// two must be rebuilt together.
constexpr float kContributionThreshold = 0.0001f;

// Scratch memory of one update or blend: on the stack while it needs fewer
// than 125 blocks of 16 bytes.
template <class T>
using UpdateScratch = ScratchArray<T, 124 * 16 / sizeof(T)>;

// The time manager's current time (0 before there is one).
double CurrentTime()
{
    const IGameClock* clock = GetGameClock();
    return clock != nullptr ? clock->GetCurTime() : 0.0;
}

// Higher layer first; within a layer the greater name first.
bool GreaterLayer(const AnimationState* a, const AnimationState* b)
{
    if (a->GetLayer() != b->GetLayer())
        return a->GetLayer() > b->GetLayer();
    return a->GetName() > b->GetName();
}

// The weights with which the contributing states enter one property: each
// layer, from the highest, takes its share of what the layers above left.
// states are in list order (higher layers first); weights gets n entries.
void CalculateWeights(AnimationState* const* states, const bool* contributes, size_t n, float* weights)
{
    // Example: a state of weight 0.25 on layer 1 above two states of weight 1 on layer 0. Layer 1
    // takes 0.25 and leaves 0.75; layer 0 has the sum 2, so its scale is 0.75 / 2 and its states
    // get 0.375 each.
    for (size_t k = 0; k < n; ++k)
        weights[k] = 0.0f;
    float remaining = 1.0f;
    size_t i = 0;
    while (i < n)
    {
        const int layer = states[i]->GetLayer();
        size_t end = i;
        float sum = 0.0f;
        while (end < n && states[end]->GetLayer() == layer)
        {
            // States without a curve for this property stay out of the sum, so a layer that does
            // not animate it passes its whole share down.
            if (contributes[end])
                sum += states[end]->GetWeight();
            ++end;
        }
        // A sum above 1 is scaled down to fit the share. A sum below 1 is not scaled up, and the
        // difference goes to the lower layers.
        const float scale = remaining / std::max(1.0f, sum);
        for (size_t k = i; k < end; ++k)
            if (contributes[k])
                weights[k] = states[k]->GetWeight() * scale;
        // The sum may exceed 1, so the remainder is clamped to keep lower layers from getting
        // negative weights.
        remaining = std::max(0.0f, remaining - remaining * sum);
        i = end;
    }
    float total = 0.0f;
    for (size_t k = 0; k < n; ++k)
        total += weights[k];
    // Brings the total to 1, so a lone state at weight 0.25 still writes its full value. Without a
    // meaningful total the weights become 0 rather than being divided by almost nothing.
    if (total > kContributionThreshold)
        for (size_t k = 0; k < n; ++k)
            weights[k] /= total;
    else
        for (size_t k = 0; k < n; ++k)
            weights[k] = 0.0f;
}
}

// --- construction and stored form ---

Animation::Animation(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_BoundCurves(label), m_AnimationManagerNode(this)
{
}

Animation::~Animation()
{
    // The renderers hold a callback with this object as its user data, so it has to be withdrawn
    // before the object goes away.
    ClearContainedRenderers();
    ReleaseAnimationStates();
    m_BoundCurves.clear();
    m_AnimationManagerNode.RemoveFromList();
}

void Animation::InitializeClass()
{
    AnimationState::InitializeClass();
    AnimationManager::InitializeClass();
    RegisterAllowNameConversion("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterAllowNameConversion("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}

void Animation::CleanupClass()
{
    AnimationState::CleanupClass();
    AnimationManager::CleanupClass();
}

AnimationClip* Animation::GetClip() const { return m_Animation; }

void Animation::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ClearContainedRenderers();
    // Without states there is nothing to cull yet; BuildAnimationStates collects the renderers
    // when it creates them.
    if (m_CullingType == kCulling_BasedOnRenderers && !m_AnimationStates.empty())
        RecomputeContainedRenderers();
    // Automatic play needs at least one of the mode bits 1, 4 and 8, an active game object and a
    // running world.
    if (m_PlayAutomatically && (mode & (1 | 4 | 8)) != 0 && GetGameObjectPtr() != nullptr &&
        GetGameObject().IsActive() && IsWorldPlaying())
        Play(kStopAll);
}

void Animation::Deactivate(Vexel::DeactivateOperation operation)
{
    if (operation == 1)
        return;
    Stop();
    if (!m_BoundCurves.empty())
    {
        // The bound curves hold raw pointers to their targets. Dropping them and raising kRebind
        // makes the next sample look the targets up again.
        m_BoundCurves.clear();
        m_DirtyMask |= AnimationState::kRebind;
    }
}

// --- states and play operations ---

void Animation::ReleaseAnimationStates()
{
    // The list owns the states, clones included. The active table and the queue point to the same
    // objects, so they must be emptied along with it.
    for (AnimationState* state : m_AnimationStates)
        delete state;
    m_AnimationStates.clear();
    m_ActiveAnimationStatesSize = 0;
    m_Queue.clear();
}

bool Animation::HasState(const AnimationState* state) const
{
    return std::find(m_AnimationStates.begin(), m_AnimationStates.end(), state) != m_AnimationStates.end();
}

// Creates the states on first use. Once the list holds a state, further calls do nothing, so
// lookups can call this freely. If no clip yields a state, the list stays empty and the next
// lookup tries again.
void Animation::BuildAnimationStates()
{
    if (!m_AnimationStates.empty() || m_Animations.empty())
        return;
    ReleaseAnimationStates();
    m_AnimationStates.reserve(m_Animations.size());
    const double now = CurrentTime();
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference;
        if (clip == nullptr)
            continue;
        if (clip->GetAnimationType() != AnimationClip::kLegacy)
        {
            DebugStringToFile(Format("The AnimationClip '%s' used by the Animation component '%s' must be marked "
                                     "as Legacy.",
                                     clip->GetName(), GetName())
                                  .c_str(),
                              0, "", __LINE__, kLogModeWarning, clip->GetInstanceID());
            continue;
        }
        AnimationState* state = new AnimationState();
        // The clip's own wrap mode wins; 0 there means that the component's is used.
        state->Init(clip->GetName(), clip, now, clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode, false);
        m_AnimationStates.push_back(state);
    }
    if (m_CullingType == kCulling_BasedOnRenderers)
        RecomputeContainedRenderers();
    // New states have no curve slots yet, so a rebind must come before blending. AddToManager
    // follows because, in a running world, a component without states is not linked.
    m_DirtyMask |= AnimationState::kRebind;
    AddToManager();
}

// Builds the states if needed, then returns the first match in list order, or null. The pointer
// stays owned by the list and dies with the state.
AnimationState* Animation::GetState(const std::string& name)
{
    BuildAnimationStates();
    for (AnimationState* state : m_AnimationStates)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

AnimationState* Animation::GetState(AnimationClip* clip)
{
    BuildAnimationStates();
    for (AnimationState* state : m_AnimationStates)
        if (state->GetClip() == clip)
            return state;
    return nullptr;
}

// Plays the default clip. Returns false without a message when none is set, and with a log entry
// when the clip has no state here.
bool Animation::Play(int mode)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    AnimationState* state = GetState(clip);
    if (state == nullptr)
    {
        DebugStringToFile("Default clip could not be found in attached animations list.", 0, "", __LINE__,
                          kLogModeLog, GetInstanceID());
        return false;
    }
    Play(*state, mode);
    return true;
}

// Queued play is a fade of length 0 that waits for the target's layer to run out; other modes take
// effect at once. An unknown name is reported by the called method, and the result is true either
// way.
bool Animation::Play(const std::string& name, int mode)
{
    if (mode == kQueue)
        QueueCrossFade(name, 0.0f, 0, kStopSameLayer);
    else
        CrossFade(name, 0.0f, mode);
    return true;
}

void Animation::Play(AnimationState& state, int mode)
{
    if (mode == kQueue)
        QueueCrossFade(state, 0.0f, 0, kStopSameLayer);
    else
        CrossFade(state, 0.0f, mode, true);
}

namespace
{
std::string NotFoundMessage(const std::string& name)
{
    return Format("The animation state %s could not be played because it couldn't be found!\nPlease attach an "
                  "animation clip with the name '%s' or call this function only for existing animations.",
                  name.c_str(), name.c_str());
}

std::string NotAttachedMessage(const std::string& name)
{
    return Format("The animation state %s could not be played because it is not attached to the animation "
                  "component!\nYou have to provide an animation state that is attached to the same animation "
                  "component.",
                  name.c_str());
}
}

void Animation::CrossFade(const std::string& name, float fadeLength, int mode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ErrorStringObject(NotFoundMessage(name), this);
        return;
    }
    CrossFade(*state, fadeLength, mode, true);
}

void Animation::CrossFade(AnimationState& target, float fadeLength, int mode, bool clearQueuedAnimations)
{
    // A length that is not a number fades nothing. Kept as the target's
    // fade-out length, it would never let that fade-out start, and a once
    // clip would play on past its end for good.
    if (std::isnan(fadeLength))
        fadeLength = 0.0f;
    const bool allLayers = (mode & kStopAll) != 0;
    bool found = false;
    for (AnimationState* state : m_AnimationStates)
    {
        if (!allLayers && state->GetLayer() != target.GetLayer())
            continue;
        if (state == &target)
        {
            found = true;
            state->SetEnabled(true);
            if (fadeLength > 0.001f)
                state->SetWeightTarget(1.0f, fadeLength, false);
            else
                state->SetWeightTargetImmediate(1.0f, false);
            state->SetupFadeout(fadeLength);
        }
        else if (fadeLength > 0.001f)
            state->SetWeightTarget(0.0f, fadeLength, true);
        else
        {
            state->Stop();
            state->SetWeight(0.0f);
        }
    }
    // Playing something directly cancels what waits on the affected layers. UpdateQueuedAnimations
    // passes false here, since it is walking the queue itself and the later entries must survive.
    if (clearQueuedAnimations)
    {
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState* clone = m_Queue[i].state;
            if (allLayers || clone->GetLayer() == target.GetLayer())
            {
                // The clone is only stopped and marked. UpdateAnimationInternal deletes it later,
                // because this may run from an event function in the middle of its loop over the
                // states.
                clone->Stop();
                clone->SetAutoCleanup();
                clone->SetShouldCleanup();
                m_Queue.erase(m_Queue.begin() + static_cast<std::ptrdiff_t>(i));
            }
            else
                ++i;
        }
    }
    // Attachment is known only after the walk through the list.
    if (!found)
        ErrorStringObject(NotAttachedMessage(target.GetName()), this);
}

AnimationState* Animation::QueueCrossFade(const std::string& name, float fadeLength, int queueMode, int mode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ErrorStringObject(NotFoundMessage(name), this);
        return nullptr;
    }
    return QueueCrossFade(*state, fadeLength, queueMode, mode);
}

// Works on a clone, so that a clip can be queued behind itself while the original state is still
// playing. Returns the clone, or null if the state is not attached.
AnimationState* Animation::QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int mode)
{
    AnimationState* clone = CloneAnimation(&state);
    if (clone == nullptr)
    {
        ErrorStringObject(NotAttachedMessage(state.GetName()), this);
        return nullptr;
    }
    // Marks the clone as temporary, so that it does not stay in the state list for good.
    clone->SetAutoCleanup();
    // A non-zero queueMode starts the fade now; 0 leaves it to UpdateQueuedAnimations.
    if (queueMode != 0)
        CrossFade(*clone, fadeLength, mode, true);
    else
        m_Queue.push_back({mode, fadeLength, clone});
    return clone;
}

// Appends a copy of an attached state to m_AnimationStates, which owns it. The append may move the
// vector's storage, so code that can reach this while walking the list must use indices, not
// iterators.
AnimationState* Animation::CloneAnimation(AnimationState* source)
{
    BuildAnimationStates();
    if (source == nullptr || !HasState(source))
        return nullptr;
    AnimationState* clone = new AnimationState();
    clone->Init(source->GetName() + " - Queued Clone", source->GetClip(), CurrentTime(), source->GetWrapMode(), true);
    // Lets IsPlaying find the clone under its source's name.
    clone->SetParentName(source->GetName());
    clone->SetLayer(source->GetLayer());
    // The clone takes its curves from the source and drops its own dirty flags. It therefore asks
    // for a resort alone, not for a rebind of the whole component.
    clone->SetClonedCurves(*source);
    clone->ClearDirtyMask();
    m_AnimationStates.push_back(clone);
    m_DirtyMask |= AnimationState::kResort;
    return clone;
}

void Animation::Stop()
{
    for (AnimationState* state : m_AnimationStates)
        state->Stop();
    // Only the entries go; the clones they point to remain owned by m_AnimationStates.
    m_Queue.clear();
}

// Also true while a queued clone of the named state runs, since a clone has a name of its own.
// Like other lookups by name, it may build the states first.
bool Animation::IsPlaying(const std::string& name)
{
    AnimationState* state = GetState(name);
    if (state != nullptr && state->IsEnabled())
        return true;
    for (AnimationState* other : m_AnimationStates)
        if (other->IsClone() && other->GetParentName() == name && other->IsEnabled())
            return true;
    return false;
}

// --- manager membership and culling ---

void Animation::AddToManager()
{
    // Unlinking first means that the node is in at most one list, and that a failed condition
    // below leaves it out. The method can thus be called after any change that affects membership.
    m_AnimationManagerNode.RemoveFromList();
    AnimationManager* manager = GetAnimationManagerPtr();
    if (manager == nullptr)
        return;
    Vexel::GameObject* go = GetGameObjectPtr();
    if (IsWorldPlaying())
    {
        // In a running world the component must be enabled, active and have states. It must also
        // be visible, unless its culling type is to animate regardless.
        if (!GetEnabled() || (!m_Visible && m_CullingType != kCulling_AlwaysAnimate) || go == nullptr ||
            !go->IsActive() || m_AnimationStates.empty())
            return;
        if (m_AnimatePhysics)
            manager->AddFixed(m_AnimationManagerNode);
        else
            manager->AddDynamic(m_AnimationManagerNode);
    }
    else if (go != nullptr && go->IsActive())
        manager->AddDynamic(m_AnimationManagerNode);
}

void Animation::RemoveFromManager() { m_AnimationManagerNode.RemoveFromList(); }

void Animation::SetAnimatePhysics(bool animatePhysics)
{
    m_AnimatePhysics = animatePhysics;
    // Relinks only a component that is linked already, to move it between the fixed and the
    // dynamic list.
    if (IsInManagerList())
        AddToManager();
}

void Animation::SetCullingType(int type)
{
    m_CullingType = type;
    ClearContainedRenderers();
    if (m_CullingType == kCulling_BasedOnRenderers)
        RecomputeContainedRenderers();
    // Needed for the other culling types, as only the renderer-based one reaches AddToManager
    // through RecomputeContainedRenderers.
    AddToManager();
}

void Animation::ClearContainedRenderers()
{
    // Withdraws exactly the pair of callback and user data that RecomputeContainedRenderers
    // registered.
    for (Renderer* renderer : m_ContainedRenderers)
        renderer->RemoveEvent(&Animation::AnimationVisibilityCallback, this);
    m_ContainedRenderers.clear();
}

namespace
{
// Walks the hierarchy depth first, the starting transform included. Objects without a renderer are
// passed over, but their children are still visited.
void CollectRenderers(Transform& transform, std::vector<Renderer*>& out)
{
    if (Vexel::GameObject* go = transform.GetGameObjectPtr())
        if (Renderer* renderer = go->QueryComponent<Renderer>())
            out.push_back(renderer);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectRenderers(*transform.GetChild(i), out);
}
}

void Animation::RecomputeContainedRenderers()
{
    // The old registrations go first, or a renderer found again would call back twice. Visibility
    // is worked out last, from the new list.
    ClearContainedRenderers();
    Vexel::GameObject* go = GetGameObjectPtr();
    if (Transform* root = go != nullptr ? go->QueryComponent<Transform>() : nullptr)
        CollectRenderers(*root, m_ContainedRenderers);
    for (Renderer* renderer : m_ContainedRenderers)
        renderer->AddEvent(&Animation::AnimationVisibilityCallback, this);
    CheckIsCullingBasedOnRenderers();
}

void Animation::CheckIsCullingBasedOnRenderers()
{
    // One visible renderer is enough. An empty list counts as not visible.
    bool visible = false;
    for (Renderer* renderer : m_ContainedRenderers)
        visible = visible || renderer->IsVisibleInScene();
    SetVisibleInternal(visible);
}

void Animation::SetVisibleInternal(bool visible)
{
    // Set before AddToManager, which reads it to decide on membership.
    m_Visible = visible;
    if (!IsWorldPlaying())
        return;
    // Taken before relinking, because afterwards a component that has just become visible looks
    // like one that was linked all along.
    const bool wasLinked = IsInManagerList();
    AddToManager();
    // A component that becomes visible catches up before it is drawn.
    if (IsInManagerList() && !wasLinked)
        UpdateAnimation(CurrentTime());
}

// Called by the renderers with this component as userData. Code 0 makes the component visible at
// once, while code 1 must ask the remaining renderers, as another one may still be in view.
void Animation::AnimationVisibilityCallback(void* userData, Object* sender, int eventCode)
{
    Animation& self = *static_cast<Animation*>(userData);
    switch (eventCode)
    {
        case 0:
            self.SetVisibleInternal(true);
            break;
        case 1:
            self.CheckIsCullingBasedOnRenderers();
            break;
        case 2:
        {
            // Forgets the sender, so that ClearContainedRenderers does not touch it later. The
            // order of the list has no meaning, so the last entry may fill the gap.
            auto& renderers = self.m_ContainedRenderers;
            auto it = std::find(renderers.begin(), renderers.end(), static_cast<Renderer*>(dynamic_cast<Renderer*>(sender)));
            if (it != renderers.end())
            {
                *it = renderers.back();
                renderers.pop_back();
            }
            break;
        }
        default:
            break;
    }
}

// --- binding ---

namespace
{
template <class Records>
void InsertCurveIDs(Records& records, int classID, const char* attribute, CurveIDLookup& lookup)
{
    for (auto& record : records)
    {
        // A hash of 0 means not computed yet. It is written back to the record because
        // AssignBoundCurve is later given IDs built from the stored hash and does not calculate it
        // itself.
        CurveID id(record.path, classID, attribute, 0, record.hash);
        if (id.hash == 0)
        {
            id.CalculateHash();
            record.hash = id.hash;
        }
        AnimationBinder::InsertCurveIDIntoLookup(lookup, id);
    }
}

// Enters the clip's properties into the lookup. Rotation, position and scale have fixed attribute
// names, while float curves bring their own class, attribute and script.
void InsertAnimationClipCurveIDs(AnimationClip& clip, CurveIDLookup& lookup)
{
    InsertCurveIDs(clip.GetRotationCurves(), 4, "m_LocalRotation", lookup);
    InsertCurveIDs(clip.GetPositionCurves(), 4, "m_LocalPosition", lookup);
    InsertCurveIDs(clip.GetScaleCurves(), 4, "m_LocalScale", lookup);
    for (FloatCurve& record : clip.GetFloatCurves())
    {
        CurveID id(record.path, record.classID, record.attribute, record.script.GetInstanceID(), record.hash);
        if (id.hash == 0)
        {
            id.CalculateHash();
            record.hash = id.hash;
        }
        AnimationBinder::InsertCurveIDIntoLookup(lookup, id);
    }
}

// Points the state's slot of the curve's property at the curve. A curve
// with fewer than two keys never animates its target.
template <class Record>
void AssignBoundCurve(AnimationState& state, const Record& record, const CurveID& id, const CurveIDLookup& lookup,
                      const dynamic_array<BoundCurveDeprecated>& bound, const void* curve, int keyCount)
{
    if (keyCount < 2)
        return;
    // The lookup gives the index of the property in bound, and the same index is the slot in the
    // state's curve array.
    auto it = lookup.find(id);
    if (it == lookup.end())
        return;
    const BoundCurveDeprecated& target = bound[it->second];
    const int kind = target.GetKind();
    // Transform mixing applies to transform properties alone. The range test relies on position,
    // rotation and scale having neighbouring kind values.
    if (kind >= kBindTransformPosition && kind <= kBindTransformScale &&
        !state.ShouldMixTransform(*static_cast<Transform*>(target.targetObject)))
        return;
    (void)record;
    // Points into the clip's own record and owns nothing, so the pointer is good only while the
    // clip's curve lists stay where they are.
    state.GetCurves()[it->second].any = curve;
}
}

// Binds in two passes. The first gathers the properties of the states' clips in one lookup and
// resolves them below the root; the second points each state's slots at its clip's curves. Two
// clips that animate the same property thus share one entry in m_BoundCurves.
void Animation::RebuildStateForEverything()
{
    Vexel::GameObject* go = GetGameObjectPtr();
    Transform* root = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
    if (root != nullptr)
    {
        CurveIDLookup lookup;
        AnimationBinder::InitCurveIDLookup(lookup);
        for (AnimationState* state : m_AnimationStates)
            if (state->GetClip() != nullptr)
                InsertAnimationClipCurveIDs(*state->GetClip(), lookup);
        GetAnimationBinder().BindCurves(lookup, *root, m_BoundCurves, m_CachedTransforms,
                                        m_CachedAffectedTransformMask);
        // Must run before the count is taken, since the curve arrays get one slot for each
        // property that is left.
        AnimationBinder::RemoveUnboundCurves(lookup, m_BoundCurves);
        const int count = static_cast<int>(m_BoundCurves.size());
        for (AnimationState* state : m_AnimationStates)
        {
            state->AllocateCurves(count);
            AnimationClip* clip = state->GetClip();
            if (clip == nullptr)
                continue;
            for (const QuaternionCurve& r : clip->GetRotationCurves())
                AssignBoundCurve(*state, r, CurveID(r.path, 4, "m_LocalRotation", 0, r.hash), lookup, m_BoundCurves,
                                 &r.curve, r.curve.GetKeyCount());
            for (const Vector3Curve& r : clip->GetPositionCurves())
                AssignBoundCurve(*state, r, CurveID(r.path, 4, "m_LocalPosition", 0, r.hash), lookup, m_BoundCurves,
                                 &r.curve, r.curve.GetKeyCount());
            for (const Vector3Curve& r : clip->GetScaleCurves())
                AssignBoundCurve(*state, r, CurveID(r.path, 4, "m_LocalScale", 0, r.hash), lookup, m_BoundCurves,
                                 &r.curve, r.curve.GetKeyCount());
            for (const FloatCurve& r : clip->GetFloatCurves())
                AssignBoundCurve(*state, r, CurveID(r.path, r.classID, r.attribute, r.script.GetInstanceID(), r.hash),
                                 lookup, m_BoundCurves, &r.curve, r.curve.GetKeyCount());
        }
    }
    // Size 0 makes RebuildBoundStateMask compute the masks anew; those of the old bindings no
    // longer fit.
    m_ActiveAnimationStatesSize = 0;
    m_DirtyMask &= ~AnimationState::kRebind;
}

// Looks up each bound target by its instance ID. If the result is not the stored pointer, the
// target is gone or replaced, and the bindings are dropped before anything is written through
// them.
void Animation::ValidateBoundCurves()
{
    for (const BoundCurveDeprecated& bound : m_BoundCurves)
    {
        if (bound.GetKind() == kUnbound)
            continue;
        if (Object::IDToPointerNoThreadCheck(bound.targetInstanceID) != bound.targetObject)
        {
            m_BoundCurves.clear();
            m_DirtyMask |= AnimationState::kRebind;
            return;
        }
    }
}

// Fills the table of active states and gives each bound property a mask in which bit k stands for
// table entry k. Example: if the first and third active states animate a property, its mask is 1 +
// 4 = 5. Returns false if the table fills up before the list ends.
bool Animation::RebuildBoundStateMask()
{
    bool changed = false;
    int count = 0;
    size_t i = 0;
    for (; i < m_AnimationStates.size() && count < kMaxActiveStates; ++i)
    {
        // States with a blend mode other than 0 are left out, as they do not take part in the
        // weighted average.
        AnimationState* state = m_AnimationStates[i];
        if (state->GetClip() == nullptr || !state->IsEnabled() || state->GetWeight() <= kContributionThreshold ||
            state->GetBlendMode() != 0)
            continue;
        changed = changed || m_ActiveAnimationStates[count] != state;
        m_ActiveAnimationStates[count++] = state;
    }
    // A full table with states left to walk: the generic blend takes them all.
    if (i < m_AnimationStates.size())
        return false;
    // With the same states in the same order, the masks are kept as they are.
    if (!changed && count == m_ActiveAnimationStatesSize)
        return true;
    m_ActiveAnimationStatesSize = count;
    for (size_t j = 0; j < m_BoundCurves.size(); ++j)
    {
        uint32_t mask = 0;
        for (int k = 0; k < count; ++k)
        {
            AnimationState* state = m_ActiveAnimationStates[k];
            // The bound on j covers states that have fewer slots than there are properties.
            if (static_cast<int>(j) < state->GetCurveCount() && state->GetCurves()[j].any != nullptr)
                mask |= 1u << k;
        }
        m_BoundCurves[j].stateMask = mask;
    }
    return true;
}

void Animation::SortAnimationStates()
{
    // CalculateWeights needs the states of a layer side by side and higher layers first. Mask bits
    // follow the list order, so the active table is reset with it.
    std::stable_sort(m_AnimationStates.begin(), m_AnimationStates.end(), GreaterLayer);
    m_ActiveAnimationStatesSize = 0;
    m_DirtyMask &= ~AnimationState::kResort;
}

// --- update ---

void Animation::SyncLayerTime(int layer)
{
    // Works in fractions of a state's length. Example: lengths 1 and 2, equal weights, speed 1.
    // The mean rate is (1 + 0.5) / 2 = 0.75 per second, so the speeds become 0.75 and 1.5 and both
    // states end together. Times 0.5 and 0.5 become 0.375 and 0.75 in the same way.
    float weightSum = 0.0f;
    float speedSum = 0.0f;
    float timeSum = 0.0f;
    for (AnimationState* state : m_AnimationStates)
    {
        if (!state->IsEnabled() || state->GetLayer() != layer)
            continue;
        const float w = std::max(0.0f, state->GetWeight());
        const float end = state->GetRange().second;
        // A length of 0 has no fraction, and dividing by it would spoil the sums for the whole
        // layer.
        if (end == 0.0f)
            continue;
        weightSum += w;
        speedSum += w * (state->GetSpeed() / end);
        timeSum += w * (static_cast<float>(state->GetTime()) / end);
    }
    // Without any weight there is no mean, so times and speeds stay as they are.
    if (weightSum <= kContributionThreshold)
        return;
    for (AnimationState* state : m_AnimationStates)
    {
        if (!state->IsEnabled() || state->GetLayer() != layer)
            continue;
        const float end = state->GetRange().second;
        state->SetSyncedSpeed(end * speedSum / weightSum);
        state->SetTime(end * timeSum / weightSum);
    }
}

// Starts the entries whose fade is at least as long as what is left of the running states.
// Example: an entry with fade length 0.3 starts once 0.3 or less remains, so the old clip ends as
// the new one reaches full weight. needsSample is set to true on a start and is otherwise left
// alone.
void Animation::UpdateQueuedAnimations(bool& needsSample)
{
    // Cached results; a negative value means not computed.
    float allLayersTime = -1.0f;
    float layerTime = -1.0f;
    int cachedLayer = 0;
    auto queueTimes = [this](int layer, float& all, float& ofLayer) {
        // Starting from 0 means that with nothing enabled the time left is 0, so a waiting entry
        // with a fade length of 0 or more starts at once.
        all = 0.0f;
        ofLayer = 0.0f;
        for (AnimationState* state : m_AnimationStates)
        {
            if (!state->IsEnabled())
                continue;
            float remaining;
            if (state->GetWrapMode() == AnimationState::kWrapDefault || state->GetWrapMode() == AnimationState::kWrapOnce)
                remaining = static_cast<float>(state->GetRange().second - state->GetTime());
            else
                remaining = std::numeric_limits<float>::infinity();
            all = std::max(all, remaining);
            if (state->GetLayer() == layer)
                ofLayer = std::max(ofLayer, remaining);
        }
    };
    for (size_t i = 0; i < m_Queue.size();)
    {
        // Copied, because the entry is erased before its values are used.
        const QueuedAnimation entry = m_Queue[i];
        float compared;
        if (entry.mode == kStopAll)
        {
            if (allLayersTime < 0.0f)
            {
                queueTimes(entry.state->GetLayer(), allLayersTime, layerTime);
                cachedLayer = entry.state->GetLayer();
            }
            compared = allLayersTime;
        }
        else
        {
            // The layer time holds for one layer alone and must be computed again for another. The
            // all-layers time is refreshed along with it.
            if (entry.state->GetLayer() != cachedLayer || layerTime < 0.0f)
            {
                queueTimes(entry.state->GetLayer(), allLayersTime, layerTime);
                cachedLayer = entry.state->GetLayer();
            }
            compared = layerTime;
        }
        if (entry.fadeTime >= compared)
        {
            m_Queue.erase(m_Queue.begin() + static_cast<std::ptrdiff_t>(i));
            // The queue must not be cleared here, or the walk would lose entries it has yet to
            // see.
            CrossFade(*entry.state, entry.fadeTime, entry.mode, false);
            needsSample = true;
            // The state just started now counts as running, so later entries have to be measured
            // against new times.
            allLayersTime = -1.0f;
            layerTime = -1.0f;
        }
        else
            ++i;
    }
}

void Animation::UpdateAnimationInternal(double time)
{
    // Comes before the states advance, so that a synced layer moves on from common times and
    // speeds.
    for (int layer : std::set<int>(m_SyncedLayers))
        SyncLayerTime(layer);

    bool needsSample = false;
    UpdateScratch<AnimationState*> stopped;
    dynamic_array<AnimationState*>& unstopped = *stopped;
    // By index and looked up again each time: event functions run inside
    // the state updates and may queue plays (which append clones).
    for (size_t i = 0; i < m_AnimationStates.size();)
    {
        AnimationState* state = m_AnimationStates[i];
        // A state for which the update returns true, and which is not up for cleanup, gets one
        // more sample below, between its setup and cleanup calls.
        if (state->IsEnabled() && state->UpdateAnimationState(time, *this) && !state->ShouldCleanup())
            unstopped.push_back(state);
        // An event function may have changed the list. If another state now stands at this index,
        // the old pointer may be dead, so the loop looks at the index again without touching it.
        if (i >= m_AnimationStates.size() || m_AnimationStates[i] != state)
            continue;
        if (state->GetClip() != nullptr && state->IsEnabled() && state->GetWeight() > kContributionThreshold)
            needsSample = true;
        // Gathers the state's flags in the component, so that SampleInternal has one mask to look
        // at.
        m_DirtyMask |= state->GetDirtyMask();
        state->ClearDirtyMask();
        if (state->ShouldCleanup())
        {
            // The state may still be noted for the extra sample or in the queue. Both must forget
            // it before it is deleted.
            unstopped.erase(std::remove(unstopped.begin(), unstopped.end(), state), unstopped.end());
            for (size_t q = 0; q < m_Queue.size();)
            {
                if (m_Queue[q].state == state)
                    m_Queue.erase(m_Queue.begin() + static_cast<std::ptrdiff_t>(q));
                else
                    ++q;
            }
            delete state;
            m_AnimationStates.erase(m_AnimationStates.begin() + static_cast<std::ptrdiff_t>(i));
            m_DirtyMask |= AnimationState::kResort;
            // The active table may still hold the deleted pointer, and size 0 makes it count as
            // empty.
            m_ActiveAnimationStatesSize = 0;
            continue;
        }
        ++i;
    }

    // Runs after the states have advanced, so that the times left are current, and before
    // sampling, so that a started fade shows in the same update.
    UpdateQueuedAnimations(needsSample);

    if (!unstopped.empty())
    {
        // The setup holds for this one sample and is undone right after it. Deletions are over by
        // now, so the pointers are still good.
        for (AnimationState* state : unstopped)
            state->SetupUnstoppedState();
        SampleInternal();
        for (AnimationState* state : unstopped)
            state->CleanupUnstoppedState();
    }
    else if (needsSample)
        SampleInternal();
}

// --- blending ---

void Animation::SampleInternal()
{
    // Comes first because it may raise kRebind. Sorting and rebinding must both be done before the
    // masks, which depend on list order and slots.
    ValidateBoundCurves();
    if ((m_DirtyMask & AnimationState::kRebind) != 0)
        RebuildStateForEverything();
    if ((m_DirtyMask & AnimationState::kResort) != 0)
        SortAnimationStates();
    if (m_BoundCurves.empty())
        return;
    // False means that the active table could not take in the whole list. With a usable but empty
    // table there is no base value to write.
    if (!RebuildBoundStateMask())
        BlendGeneric();
    else if (m_ActiveAnimationStatesSize != 0)
        BlendOptimized();
    // Follows the base blend, which has skipped the states with another blend mode.
    BlendAdditive();
    // The blends write transform fields directly, so the transforms are told once, after the last
    // write.
    SendTransformChangedToCachedTransform();
}

namespace
{
// Writes one blended property; the contributions are (weight, slot, time).
struct Contribution
{
    float weight;
    // One pointer under several types. The kind of the bound property tells which one may be used.
    AnimationCurveSlot slot;
    float time;
};

// Fields written straight into an object's memory are announced to it once
// per run of consecutive targets.
class FieldAwakeTracker
{
public:
    void Touch(Object* target)
    {
        if (target == m_Remembered)
            return;
        // The previous target has had its last write of this run and can be told now, before the
        // new one is remembered.
        Flush();
        m_Remembered = target;
    }
    // Has to be called after the last write as well, or the final target would not be told.
    void Flush()
    {
        if (m_Remembered != nullptr)
            m_Remembered->AwakeFromLoad(static_cast<AwakeFromLoadMode>(0));
        m_Remembered = nullptr;
    }

private:
    Object* m_Remembered = nullptr;
};

// Sums the contributions and stores the result in the target. The weights should add up to about
// 1; they are not normalised here, except that a rotation is brought back to unit length.
void WriteBlended(const BoundCurveDeprecated& bound, const Contribution* contributions, int count,
                  FieldAwakeTracker& fields)
{
    switch (bound.GetKind())
    {
        case kUnbound:
            return;
        case kBindTransformPosition:
        case kBindTransformScale:
        {
            Vector3f value(0.0f, 0.0f, 0.0f);
            for (int i = 0; i < count; ++i)
                value += contributions[i].slot.vector->EvaluateClamp(contributions[i].time) * contributions[i].weight;
            *static_cast<Vector3f*>(bound.targetPtr) = value;
            // The value went into memory directly, so the transform has to be told to work out its
            // type again from the new scale.
            if (bound.GetKind() == kBindTransformScale)
                static_cast<Transform*>(bound.targetObject)->RecalculateTransformType();
            return;
        }
        case kBindTransformRotation:
        {
            Quaternionf q(0.0f, 0.0f, 0.0f, 0.0f);
            for (int i = 0; i < count; ++i)
            {
                Quaternionf v = contributions[i].slot.rotation->EvaluateClamp(contributions[i].time);
                // q and -q are the same rotation. Flipping v to the side of the sum keeps equal
                // rotations from cancelling: halves of (0, 0, 0, 1) and (0, 0, 0, -1) would
                // otherwise add up to 0. The first one meets a zero sum and stays as it is.
                if (Dot(v, q) < 0.0f)
                    v = -v;
                q = q + v * contributions[i].weight;
            }
            // A sum that is nearly zero has no direction to normalise, so the identity rotation is
            // written instead.
            const float length = Magnitude(q);
            *static_cast<Quaternionf*>(bound.targetPtr) =
                length >= Vector3f::epsilon ? q / length : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
            return;
        }
        default:
        {
            float value = 0.0f;
            for (int i = 0; i < count; ++i)
                value += contributions[i].slot.value->EvaluateClamp(contributions[i].time) * contributions[i].weight;
            const int kind = bound.GetKind();
            // Of the kinds that arrive here, these two need their target object told after the
            // write. Touch also tells the previous target.
            if (kind == kBindFloat || kind == kBindFloatToBool)
                fields.Touch(bound.targetObject);
            AnimationBinder::SetFloatValue(bound, value);
            return;
        }
    }
}
}

// Blends from the precomputed masks. Weights depend only on the mask during one call, so they are
// computed again just where it differs from the mask of the last blended property. Properties
// bound next to each other often share one.
void Animation::BlendOptimized()
{
    const int activeCount = m_ActiveAnimationStatesSize;
    AnimationState* const* active = m_ActiveAnimationStates;
    bool contributes[kMaxActiveStates];
    float weights[kMaxActiveStates];
    Contribution contributions[kMaxActiveStates];
    uint32_t lastMask = 0;
    bool haveWeights = false;
    FieldAwakeTracker fields;
    for (size_t j = 0; j < m_BoundCurves.size(); ++j)
    {
        const BoundCurveDeprecated& bound = m_BoundCurves[j];
        const uint32_t mask = bound.stateMask;
        // No active state animates this property, so its present value is left alone.
        if (mask == 0)
            continue;
        if (!haveWeights || mask != lastMask)
        {
            for (int k = 0; k < activeCount; ++k)
                contributes[k] = (mask & (1u << k)) != 0;
            CalculateWeights(active, contributes, static_cast<size_t>(activeCount), weights);
            lastMask = mask;
            haveWeights = true;
        }
        int count = 0;
        // Keeps the list order, with the higher layers first, and takes slot j, which matches
        // bound property j.
        for (int k = 0; k < activeCount; ++k)
            if (contributes[k])
                contributions[count++] = {weights[k], active[k]->GetCurves()[j], active[k]->GetWrappedTime()};
        WriteBlended(bound, contributions, count, fields);
    }
    fields.Flush();
}

// The path for more states than the active table can take in. It applies the same tests as
// RebuildBoundStateMask, but for each property and state anew, so it is slower and has no limit on
// their number.
void Animation::BlendGeneric()
{
    const size_t n = m_AnimationStates.size();
    UpdateScratch<bool> contributes;
    UpdateScratch<float> weights;
    UpdateScratch<Contribution> contributions;
    contributes->resize_uninitialized(n);
    weights->resize_uninitialized(n);
    FieldAwakeTracker fields;
    for (size_t j = 0; j < m_BoundCurves.size(); ++j)
    {
        for (size_t k = 0; k < n; ++k)
        {
            AnimationState* s = m_AnimationStates[k];
            (*contributes)[k] = s->GetClip() != nullptr && s->IsEnabled() && s->GetWeight() > kContributionThreshold &&
                                static_cast<int>(j) < s->GetCurveCount() && s->GetCurves()[j].any != nullptr &&
                                s->GetBlendMode() == 0;
        }
        CalculateWeights(m_AnimationStates.data(), contributes->data(), n, weights->data());
        contributions->resize_uninitialized(0);
        for (size_t k = 0; k < n; ++k)
            if ((*contributes)[k] && (*weights)[k] > kContributionThreshold)
                contributions->push_back(
                    {(*weights)[k], m_AnimationStates[k]->GetCurves()[j], m_AnimationStates[k]->GetWrappedTime()});
        // Without a contribution the property keeps its value instead of being set to 0.
        if (!contributions->empty())
            WriteBlended(m_BoundCurves[j], contributions->data(), static_cast<int>(contributions->size()), fields);
    }
    fields.Flush();
}

void Animation::SendTransformChangedToCachedTransform()
{
    // Adds the physics flag to the mask found at binding, so that receivers can tell that the
    // movement comes from a component animating with physics.
    const int mask = m_CachedAffectedTransformMask | (m_AnimatePhysics ? Transform::kAnimatePhysics : 0);
    for (Transform* transform : m_CachedTransforms)
        transform->SendTransformChanged(mask);
}

// --- registration ---

void RegisterClass_Animation()
{
    // Hands over the callbacks without running them here. The empty slot stands between
    // initialisation and cleanup.
    RegisterInitializeClassCallback(Animation::kClassID, &Animation::RegisterClass, &Animation::InitializeClass,
                                    nullptr, &Animation::CleanupClass);
}

void RegisterClass_AnimationClip()
{
    RegisterInitializeClassCallback(AnimationClip::kClassID, &AnimationClip::RegisterClass,
                                    &AnimationClip::InitializeClass, nullptr, &AnimationClip::CleanupClass);
}

void RegisterClass_Motion()
{
    // Has neither initialisation nor cleanup of its own.
    RegisterInitializeClassCallback(Motion::kClassID, &Motion::RegisterClass, nullptr, nullptr, nullptr);
}

// Registers a smaller set than RegisterAnimationClasses: the two components, the clip and its
// motion class, without controllers and avatar.
void RegisterAnimationUsedClasses()
{
    RegisterClass_Animation();
    RegisterAnimatorClass();
    RegisterClass_AnimationClip();
    RegisterClass_Motion();
}

void RegisterAnimationClasses()
{
    RegisterClass_Animation();
    RegisterClass_AnimationClip();
    RegisterClass_RuntimeAnimatorController();
    RegisterClass_AnimatorController();
    RegisterAnimatorClass();
    RegisterClass_Avatar();
    RegisterClass_Motion();
    RegisterClass_AnimatorOverrideController();
}

namespace
{
// Adapts RegisterAnimationClasses to the signature the module table expects; the context is not
// used.
void RegisterAnimationModuleClasses(ClassRegistrationContext&) { RegisterAnimationClasses(); }

// The animation bindings are entered one by one with the engine's list.
void RegisterAnimationICallModule() {}
}

void RegisterModule_Animation()
{
    // Passes on the two callbacks. Of these only the class registration does any work.
    RegisterModuleInfo({&RegisterAnimationModuleClasses, &RegisterAnimationICallModule});
}
