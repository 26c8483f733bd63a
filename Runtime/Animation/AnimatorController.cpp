// Controller assets: clip links, the name table, the checks of a read.
#include "Runtime/Animation/AnimatorController.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// A stored size is only a hint for the first block; an absurd one (from a
// damaged file) is not worth a heap block of its own.
const uint32_t kLargestReservedController = 16u << 20;

void OnControllerMotionModified(void* receiver, int, MessageData&)
{
    static_cast<AnimatorController*>(receiver)->ClearAnimationSetBindings();
}
}

RuntimeAnimatorController::RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Users(this, kMemDynamicArray), m_MotionLinks(this, kMemDynamicArray)
{
}

void RuntimeAnimatorController::RegisterAnimationClips()
{
    const std::vector<PPtr<AnimationClip>> clips = GetAnimationClipsToRegister();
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
    m_Controller = nullptr;
    m_Allocator.Reset();
}

void AnimatorController::InitializeClass()
{
    Vexel::GameObject::RegisterMessageHandler(kClassID, kDidModifyMotion, &OnControllerMotionModified, 0);
    Kinetra::animation::ControllerConstant::InitializeClass();
}

Kinetra::animation::ControllerConstant* AnimatorController::EnsureController()
{
    if (m_Controller != nullptr)
        return m_Controller;
    if (m_ControllerSize <= kLargestReservedController)
        m_Allocator.Reserve(m_ControllerSize);
    m_Controller = m_Allocator.Construct<Kinetra::animation::ControllerConstant>(4);
    return m_Controller;
}

VexelEngine::Animation::AnimationSetBindings* AnimatorController::GetAnimationSetBindings()
{
    if (m_AnimationSetBindings == nullptr && m_Controller != nullptr)
        m_AnimationSetBindings =
            VexelEngine::Animation::CreateAnimationSetBindings(m_Controller, m_AnimationClips, m_SetAllocator);
    return m_AnimationSetBindings;
}

void AnimatorController::ClearAnimationSetBindings()
{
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
    m_Controller = nullptr;
    m_Allocator.Reset();
    EnsureController();
    m_TOS.clear();
    m_AnimationClips.clear();
}

void RegisterAnimatorControllerClasses()
{
    RegisterInitializeClassCallback(RuntimeAnimatorController::kClassID, &RuntimeAnimatorController::RegisterClass,
                                    nullptr, nullptr, nullptr);
    RegisterInitializeClassCallback(AnimatorController::kClassID, &AnimatorController::RegisterClass,
                                    &AnimatorController::InitializeClass, nullptr, &AnimatorController::CleanupClass);
}
