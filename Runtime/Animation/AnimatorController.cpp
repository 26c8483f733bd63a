// Controller assets: clip links, the name table, the checks of a read, and
// override controllers with their bindings and their chain of references.
#include "Runtime/Animation/AnimatorController.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// A stored size is only a hint for the first block; an absurd one (from a
// damaged file) is not worth a heap block of its own.
const uint32_t kLargestReservedController = 16u << 20;

// The unchecked cast in here holds because InitializeClass registers this handler under
// AnimatorController's own class ID. Nothing is rebuilt on the notice: the bindings are dropped,
// and the next GetAnimationSetBindings makes new ones from the changed clips.
void OnControllerMotionModified(void* receiver, int, MessageData&)
{
    static_cast<AnimatorController*>(receiver)->ClearAnimationSetBindings();
}

// Serves two messages, a changed source controller and a changed clip, since either makes the
// bindings stale.
void OnOverrideSourceModified(void* receiver, int, MessageData&)
{
    static_cast<AnimatorOverrideController*>(receiver)->ClearAsset();
}
}

// Marks an override controller as being walked through for as long as it
// lives; a walk that meets a marked one has come round a loop.
class OverrideChainWalk
{
public:
    // m_Entered has to take the old flag before the body sets it. Members are initialized in the
    // order they are declared, so both initializers run ahead of the body.
    explicit OverrideChainWalk(const AnimatorOverrideController& controller)
        : m_Flag(controller.m_OnChainWalk), m_Entered(!controller.m_OnChainWalk)
    {
        m_Flag = true;
    }
    ~OverrideChainWalk()
    {
        // A walk that was turned away leaves the mark alone; clearing it would unmark a controller
        // that an outer walk is still passing through.
        if (m_Entered)
            m_Flag = false;
    }
    // A copy would clear the mark when it died, while the first walk was still running.
    OverrideChainWalk(const OverrideChainWalk&) = delete;
    OverrideChainWalk& operator=(const OverrideChainWalk&) = delete;

    // False when the walk had already come through this controller.
    bool Entered() const { return m_Entered; }

private:
    bool& m_Flag;
    bool m_Entered;
};

RuntimeAnimatorController::RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Users(this, kMemDynamicArray), m_MotionLinks(this, kMemDynamicArray)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController()
{
    // The derived destructors have already run here, so a virtual call that a user makes on this
    // object in answer reaches no override of theirs.
    NotifyObjectUsers(kDidModifyAnimatorController);
}

void RuntimeAnimatorController::RegisterAnimationClips()
{
    const std::vector<PPtr<AnimationClip>> clips = GetAnimationClipsToRegister();
    // The old links go first, so a repeated call leaves links to the current clips alone.
    // References that resolve to no clip are skipped below.
    m_MotionLinks.Clear();
    m_MotionLinks.Reserve(clips.size());
    for (const PPtr<AnimationClip>& reference : clips)
        if (AnimationClip* clip = reference)
            clip->AddUser(m_MotionLinks);
}

AnimatorController::AnimatorController(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

AnimatorController::~AnimatorController()
{
    // Users hear of it while the constant they may point into still exists.
    ClearAnimationSetBindings();
    m_MotionLinks.Clear();
    // The constant lives in m_Allocator, so the pointer is dropped before the memory behind it.
    m_Controller = nullptr;
    m_Allocator.Reset();
}

void AnimatorController::InitializeClass()
{
    Vexel::GameObject::RegisterMessageHandler(kClassID, kDidModifyMotion, &OnControllerMotionModified, 0);
}

Kinetra::animation::ControllerConstant* AnimatorController::EnsureController()
{
    if (m_Controller != nullptr)
        return m_Controller;
    // A stored size of up to 16 << 20 = 16777216 bytes is reserved ahead. A larger one skips just
    // the reservation; the constant is still constructed.
    if (m_ControllerSize <= kLargestReservedController)
        m_Allocator.Reserve(m_ControllerSize);
    m_Controller = m_Allocator.Construct<Kinetra::animation::ControllerConstant>(4);
    return m_Controller;
}

VexelEngine::Animation::AnimationSetBindings* AnimatorController::GetAnimationSetBindings()
{
    // Built on first request and kept until ClearAnimationSetBindings. Without a controller
    // constant the answer is null, and a later call tries again.
    if (m_AnimationSetBindings == nullptr && m_Controller != nullptr)
        m_AnimationSetBindings =
            VexelEngine::Animation::CreateAnimationSetBindings(m_Controller, m_AnimationClips, m_SetAllocator);
    return m_AnimationSetBindings;
}

void AnimatorController::ClearAnimationSetBindings()
{
    // Users are told while the bindings still exist, so they can let go of pointers into them
    // before the memory is destroyed.
    NotifyObjectUsers(kDidModifyAnimatorController);
    VexelEngine::Animation::DestroyAnimationSetBindings(m_AnimationSetBindings, m_SetAllocator);
    m_AnimationSetBindings = nullptr;
}

void AnimatorController::AwakeFromLoad(AwakeFromLoadMode)
{
    ClearAnimationSetBindings();
    if (m_Controller != nullptr)
        RegisterAnimationClips();
}

std::string AnimatorController::StringFromID(uint32_t id) const
{
    // An unknown id yields an empty string, not an error.
    const auto found = m_TOS.find(id);
    return found != m_TOS.end() ? found->second : std::string();
}

void AnimatorController::DropDamagedContent(const char* damage)
{
    // Through a plain pointer: the logging macro tests its object for null.
    ClearAnimationSetBindings();
    const Object* self = this;
    ErrorStringObject(Format("The AnimatorController '%s' is damaged (%s); it is loaded without layers.", GetName(),
                             damage),
                      self);
    // The pointer must be null before EnsureController runs, which would otherwise return the old
    // constant whose memory Reset has just released. The result is a fresh constant, with names
    // and clips emptied to match.
    m_Controller = nullptr;
    m_Allocator.Reset();
    EnsureController();
    m_TOS.clear();
    m_AnimationClips.clear();
}

// --- override controllers ---

AnimatorOverrideController::AnimatorOverrideController(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Clips(kMemDynamicArray), m_Allocator(label), m_ControllerUserNode(this)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    // Runs while m_Allocator, which the bindings were made with, is still alive.
    ClearAsset();
    m_ControllerUserNode.Clear();
    m_Clips.clear();
}

void AnimatorOverrideController::InitializeClass()
{
    Vexel::GameObject::RegisterMessageHandler(kClassID, kDidModifyAnimatorController, &OnOverrideSourceModified, 0);
    Vexel::GameObject::RegisterMessageHandler(kClassID, kDidModifyMotion, &OnOverrideSourceModified, 0);
}

void AnimatorOverrideController::AwakeFromLoad(AwakeFromLoadMode)
{
    // Bindings of what was here before the read must not be played.
    ClearAsset();
    if (RuntimeAnimatorController* controller = m_Controller)
    {
        controller->GetUsers().AddUser(m_ControllerUserNode);
        if (LeadsIntoALoop())
        {
            const Object* self = this;
            ErrorStringObject(Format("The AnimatorOverrideController '%s' overrides a loop of override "
                                     "controllers; it plays nothing.",
                                     GetName()),
                              self);
        }
    }
    // Sent even when ClearAsset had no bindings to drop and so stayed silent; users must learn of
    // the new content either way.
    NotifyObjectUsers(kDidModifyAnimatorController);
}

bool AnimatorOverrideController::LeadsIntoALoop() const
{
    // Keeps the whole path, not just this controller, because the loop may lie further down. With
    // A over B, B over C and C over B, the walk from A sees A, B, C and then meets B again.
    std::vector<const Object*> seen = {this};
    const RuntimeAnimatorController* next = m_Controller;
    // The chain ends at null or at the first controller that is not an override one; the class
    // check is also what makes the cast below valid.
    while (next != nullptr && next->GetClassID() == kClassID)
    {
        if (std::find(seen.begin(), seen.end(), next) != seen.end())
            return true;
        seen.push_back(next);
        next = static_cast<const AnimatorOverrideController*>(next)->m_Controller;
    }
    return false;
}

Kinetra::animation::ControllerConstant* AnimatorOverrideController::GetAsset()
{
    // Each controller of the chain marks itself and asks the next. With A over B and B over A, the
    // second call on A is turned away, and its null travels back through B to the first caller.
    OverrideChainWalk walk(*this);
    if (!walk.Entered())
        return nullptr;
    RuntimeAnimatorController* controller = m_Controller;
    return controller != nullptr ? controller->GetAsset() : nullptr;
}

std::string AnimatorOverrideController::StringFromID(uint32_t id) const
{
    OverrideChainWalk walk(*this);
    if (!walk.Entered())
        return std::string();
    const RuntimeAnimatorController* controller = m_Controller;
    return controller != nullptr ? controller->StringFromID(id) : std::string();
}

// The originals are what the source plays, after its own replacements. If the source is itself an
// override controller that swaps clip P for Q, an entry here must name Q; one for P matches
// nothing.
std::vector<PPtr<AnimationClip>> AnimatorOverrideController::GetOriginalClips() const
{
    OverrideChainWalk walk(*this);
    if (!walk.Entered())
        return {};
    const RuntimeAnimatorController* controller = m_Controller;
    return controller != nullptr ? controller->GetAnimationClips() : std::vector<PPtr<AnimationClip>>();
}

const AnimationClipOverride* AnimatorOverrideController::FindOriginalClip(const PPtr<AnimationClip>& original) const
{
    // Compares instance IDs, so a clip need not be loaded to match. The first of duplicate entries
    // wins. The result points into m_Clips and is good until that array changes.
    for (const AnimationClipOverride& entry : m_Clips)
        if (entry.m_OriginalClip.GetInstanceID() == original.GetInstanceID())
            return &entry;
    return nullptr;
}

std::vector<PPtr<AnimationClip>> AnimatorOverrideController::GetAnimationClips() const
{
    std::vector<PPtr<AnimationClip>> clips = GetOriginalClips();
    for (PPtr<AnimationClip>& clip : clips)
    {
        const AnimationClipOverride* entry = FindOriginalClip(clip);
        // A replacement that is unset or no longer resolves leaves the original playing. The list
        // keeps the source's length and order.
        if (entry != nullptr && static_cast<AnimationClip*>(entry->m_OverrideClip) != nullptr)
            clip = entry->m_OverrideClip;
    }
    return clips;
}

std::vector<PPtr<AnimationClip>> AnimatorOverrideController::GetOverrideClips() const
{
    std::vector<PPtr<AnimationClip>> clips = GetOriginalClips();
    // Unlike GetAnimationClips, takes an entry's replacement even when it is empty. For originals
    // P, Q, R with P replaced by X and Q by nothing, this gives X, null, R, where
    // GetAnimationClips gives X, Q, R.
    for (PPtr<AnimationClip>& clip : clips)
        if (const AnimationClipOverride* entry = FindOriginalClip(clip))
            clip = entry->m_OverrideClip;
    return clips;
}

VexelEngine::Animation::AnimationSetBindings* AnimatorOverrideController::GetAnimationSetBindings()
{
    if (m_AnimationSetBindings == nullptr)
        BuildAsset();
    return m_AnimationSetBindings;
}

void AnimatorOverrideController::BuildAsset()
{
    ClearAsset();
    const Kinetra::animation::ControllerConstant* constant = GetAsset();
    // No source, or a loop, leaves the bindings null and also empties the stored pairs; the next
    // GetAnimationSetBindings comes through here again.
    if (constant == nullptr)
    {
        m_Clips.clear();
        return;
    }
    RegisterAnimationClips();
    m_AnimationSetBindings =
        VexelEngine::Animation::CreateAnimationSetBindings(constant, GetAnimationClips(), m_Allocator);
}

void AnimatorOverrideController::ClearAsset()
{
    VexelEngine::Animation::AnimationSetBindings* bindings = m_AnimationSetBindings;
    // Without bindings users are not told anything. This also ends a notice that comes back to
    // this controller, since the pointer is already null by then.
    if (bindings == nullptr)
        return;
    // Taken away before the users hear of it: a user that asks again gets
    // new bindings, never the ones about to go.
    m_AnimationSetBindings = nullptr;
    // Override controllers stacked on this one receive this as a changed source and clear their
    // own bindings in turn, so the change climbs the chain.
    NotifyObjectUsers(kDidModifyAnimatorController);
    VexelEngine::Animation::DestroyAnimationSetBindings(bindings, m_Allocator);
}

void RegisterClass_RuntimeAnimatorController()
{
    RegisterInitializeClassCallback(RuntimeAnimatorController::kClassID, &RuntimeAnimatorController::RegisterClass,
                                    nullptr, nullptr, nullptr);
}

void RegisterClass_AnimatorController()
{
    // Passing InitializeClass is what gets the message handler installed; without it a changed
    // clip would leave old bindings in use.
    RegisterInitializeClassCallback(AnimatorController::kClassID, &AnimatorController::RegisterClass,
                                    &AnimatorController::InitializeClass, nullptr, &AnimatorController::CleanupClass);
}

void RegisterClass_AnimatorOverrideController()
{
    RegisterInitializeClassCallback(AnimatorOverrideController::kClassID, &AnimatorOverrideController::RegisterClass,
                                    &AnimatorOverrideController::InitializeClass, nullptr,
                                    &AnimatorOverrideController::CleanupClass);
}

void RegisterAnimatorControllerClasses()
{
    RegisterClass_RuntimeAnimatorController();
    RegisterClass_AnimatorController();
    RegisterClass_AnimatorOverrideController();
}
