// The Animator component: stored form, its evaluation data set, manager
// membership, messages and parameter writes (see Animator.h). The update
// steps are in AnimatorManager.cpp.
#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/GameCode/GameClock.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Kinetra/animation/avatar.h"
#include "Runtime/Kinetra/animation/clipmuscle.h"
#include "Runtime/Kinetra/animation/controller.h"
#include "Runtime/Kinetra/generic/crc32.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The message system hands the receiver over untyped. The cast holds because InitializeClass
// registers this handler under the Animator class ID. The message's int is the change mask that
// StoreWorldTransformInAvatar tests bit by bit.
void AnimatorTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<Animator*>(receiver)->TransformChanged(data.GetInt());
}

// Shared by the three "did modify" messages for controller, motion and avatar. It drops the data
// set without building a new one; Prepare or GetAvatarConstant builds it again when next asked.
void AnimatorDropDataSet(void* receiver, int, MessageData&) { static_cast<Animator*>(receiver)->ClearObject(); }

void AnimatorAddedComponent(void* receiver, int, MessageData& data)
{
    if (Vexel::Component* component = data.GetPointer<Vexel::Component>())
        static_cast<Animator*>(receiver)->OnAddComponent(*component);
}

// Each layer's state-change request: five zeroed words.
struct LayerJumpWords
{
    uint32_t words[5];
};
static_assert(sizeof(Kinetra::statemachine::StateJumpRequest) <= sizeof(LayerJumpWords),
              "a layer's state-change request fits its five words");
} // namespace

// Goes up by one in the destructor, so two differing readings tell that an Animator was destroyed
// in between.
uint32_t Animator::s_Destructions = 0;

Animator::Animator(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode),
      m_ContainedRenderers(kMemDynamicArray),
      m_ControllerUserNode(this),
      m_AvatarUserNode(this),
      m_AvatarPlayback(label)
{
}

Animator::~Animator()
{
    ++s_Destructions;
    // Destruction deactivates first, which frees the data set and leaves
    // the manager; an object deleted without that (the tear-down of all
    // objects) must not stay in the manager's lists.
    RemoveFromManager();
    ClearObject();
    // The renderers hold this object's raw pointer as callback user data, so the callbacks have to
    // be taken back before the memory goes; a later visibility event would otherwise reach a
    // destroyed animator.
    ClearContainedRenderers();
    m_ControllerUserNode.Clear();
    m_AvatarUserNode.Clear();
}

void Animator::Reset()
{
    Super::Reset();
    // Any culling mode other than 1 makes InitializeVisibilityCulling mark the animator visible
    // without listening to renderers, so a reset component counts as seen.
    m_CullingMode = 0;
    m_UpdateMode = kNormal;
    m_ApplyRootMotion = true;
    m_HasTransformHierarchy = true;
}

void Animator::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Checks the list that belongs to the current update mode, not just membership in some list.
    // If the mode is now kAnimatePhysics but the animator still sits in the ordinary list (update
    // index 3, fixed index -1), this is false and the animator is taken out. UpdateInManager alone
    // would not notice, since it is content with either index being set.
    const bool inItsList = m_UpdateMode == kAnimatePhysics ? m_FixedUpdateListIndex != -1
                                                           : m_UpdateListIndex != -1;
    if (!inItsList)
        RemoveFromManager();
    // The data set has to exist before UpdateInManager, which asks IsValid whether the animator
    // belongs in the manager.
    CreateObject();
    InitializeVisibilityCulling();
    UpdateInManager();
}

void Animator::Deactivate(Vexel::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    ClearObject();
    ClearContainedRenderers();
}

// --- culling ---

void Animator::InitializeVisibilityCulling()
{
    Vexel::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return;
    // Old callbacks go first, so a repeated call, such as after a renderer was added, does not
    // list and register the same renderer twice.
    ClearContainedRenderers();
    if (m_CullingMode != 1)
    {
        m_Visible = true;
        return;
    }
    // The walk starts at the object's own transform, not at the avatar root. When it finds
    // renderers, this method leaves m_Visible as it was.
    if (Transform* root = GetObjectTransform())
        RecomputeContainedRenderersRecurse(*root);
    // With renderers, their visibility events say when it is seen.
    if (m_ContainedRenderers.size() == 0)
        m_Visible = false;
}

void Animator::RecomputeContainedRenderersRecurse(Transform& transform)
{
    // Walks the hierarchy depth first. The component query gives a single pointer, so a game
    // object contributes at most one renderer to the list.
    if (Vexel::GameObject* go = transform.GetGameObjectPtr())
        if (Renderer* renderer = static_cast<Renderer*>(go->QueryComponentImplementation(Renderer::kClassID)))
        {
            m_ContainedRenderers.push_back(renderer);
            renderer->AddEvent(&AnimatorVisibilityCallback, this);
        }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            RecomputeContainedRenderersRecurse(*child);
}

void Animator::ClearContainedRenderers()
{
    // RemoveEvent gets the same function and user data pair that AddEvent was given. The list must
    // still be whole here, because it is the record of where callbacks were registered.
    for (Renderer* renderer : m_ContainedRenderers)
        renderer->RemoveEvent(&AnimatorVisibilityCallback, this);
    m_ContainedRenderers.clear();
}

bool Animator::IsAnyRendererVisible() const
{
    for (const Renderer* renderer : m_ContainedRenderers)
        if (renderer->IsVisibleInScene())
            return true;
    return false;
}

// Receives the events of the renderers registered in RecomputeContainedRenderersRecurse. Code 0
// makes the animator visible at once, code 1 asks the renderers again, code 2 first takes the
// sender off the list; other codes are ignored.
void Animator::AnimatorVisibilityCallback(void* userData, Object* sender, int eventCode)
{
    Animator& animator = *static_cast<Animator*>(userData);
    switch (eventCode)
    {
        case 0: animator.SetVisibleRenderers(true); break;
        // One renderer's event does not settle it: with two listed and one still in the scene, the
        // animator stays visible. The flag drops when no listed renderer reports itself visible.
        case 1: animator.SetVisibleRenderers(animator.IsAnyRendererVisible()); break;
        case 2:
        {
            dynamic_array<Renderer*>& list = animator.m_ContainedRenderers;
            for (size_t i = 0; i < list.size(); ++i)
                if (static_cast<Object*>(list[i]) == sender)
                {
                    // Fills the gap with the last entry, so the order is not kept: removing A from
                    // [A, B, C] leaves [C, B]. The sender has to be off the list before the
                    // visibility check below, which calls into every renderer it passes.
                    list[i] = list.back();
                    list.pop_back();
                    break;
                }
            animator.SetVisibleRenderers(animator.IsAnyRendererVisible());
            break;
        }
        default: break;
    }
}

void Animator::SetVisibleRenderers(bool visible)
{
    // Compared before m_Visible is overwritten, so the evaluation below runs on the change from
    // hidden to visible and not on repeated events.
    const bool becameVisible = visible && !m_Visible;
    m_Visible = visible;
    if (!becameVisible || !IsWorldPlaying())
        return;
    const TimeManager* time = dynamic_cast<const TimeManager*>(GetGameClock());
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // Prepare stands last because it may build the whole data set; the cheaper tests spare that
    // work when no time has passed or the animator is in neither manager list.
    if (deltaTime == 0.0f || (m_UpdateListIndex == -1 && m_FixedUpdateListIndex == -1) || !Prepare())
        return;
    Kinetra::animation::AvatarMemory& memory = *m_DataSet.m_AvatarMemory;
    // The old flag is read before it is overwritten, because UpdateAvatars gets the previous value
    // as an argument while the memory itself is set to a first evaluation.
    const bool firstEval = memory.m_FirstEval;
    memory.m_FirstEval = true;
    // Until this is set again, GetGlobalSpaceSkeletonPose returns null, so the pose from before
    // the animator became visible is not handed out.
    memory.m_SkeletonPoseOutputReady = false;
    Animator* self = this;
    // Evaluates straight away, as a batch of one, instead of leaving the pose as it was until the
    // manager's next update.
    UpdateAvatars(&self, 1, deltaTime, firstEval, true, 0.0f);
}

void Animator::OnAddComponent(Vexel::Component& component)
{
    if (component.IsDerivedFrom(Renderer::kClassID))
        InitializeVisibilityCulling();
}

void Animator::AddToManager()
{
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->AddAnimator(*this);
}

void Animator::RemoveFromManager()
{
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->RemoveAnimator(*this);
}

void Animator::UpdateInManager()
{
    // Brings membership in line with what it should be and does nothing when the two already
    // agree, so it can be called after any change that affects validity or activation.
    const bool shouldBeIn = IsValid() && IsAddedToManager();
    const bool isIn = m_UpdateListIndex != -1 || m_FixedUpdateListIndex != -1;
    if (isIn && !shouldBeIn)
        RemoveFromManager();
    else if (shouldBeIn && !isIn)
        AddToManager();
}

// --- data set ---

bool Animator::HasControllerData() const
{
    // Stands for the whole controller part of the data set: SetupControllerKinetraDataSet stores
    // the constant and the bindings before it creates this memory. Methods such as FindParameter
    // rely on that and read both without a null check of their own.
    return m_DataSet.m_AvatarMemory != nullptr && !m_DataSet.m_AvatarMemory->m_ControllerMemory.IsNull();
}

bool Animator::Prepare()
{
    if (HasControllerData())
        return true;
    // Rebuilds on demand, for instance after a message dropped the data set. The second check is
    // needed because CreateObject gives up on an inactive object and builds no controller part
    // when there is no controller.
    CreateObject();
    return HasControllerData();
}

Transform* Animator::GetAvatarRoot() const
{
    // The root cached by CreateObject wins; before that, or after ClearObject, the object's own
    // transform stands in.
    if (Transform* found = m_AvatarRoot)
        return found;
    Vexel::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? static_cast<Transform*>(go->QueryComponentTransform()) : nullptr;
}

Transform* Animator::GetObjectTransform() const
{
    Vexel::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? static_cast<Transform*>(go->QueryComponentTransform()) : nullptr;
}

Transform* Animator::SearchAvatarRoot() const
{
    Vexel::GameObject* go = GetGameObjectPtr();
    Transform* own = go != nullptr ? static_cast<Transform*>(go->QueryComponentTransform()) : nullptr;
    const Avatar* avatar = m_Avatar;
    const Kinetra::animation::AvatarConstant* constant = avatar != nullptr ? avatar->GetAsset() : nullptr;
    // Falls back to the object's own transform without an avatar, without a skeleton, or when the
    // search below finds nothing. The result is therefore null only when the object has no
    // transform.
    if (own == nullptr || constant == nullptr || constant->m_AvatarSkeleton.IsNull())
        return own;
    Transform* found = FindAvatarRoot(*constant->m_AvatarSkeleton, constant->m_SkeletonNameIDArray.Get(),
                                      constant->m_SkeletonNameIDCount, *own, m_HasTransformHierarchy);
    return found != nullptr ? found : own;
}

const Kinetra::skeleton::SkeletonPose* Animator::GetGlobalSpaceSkeletonPose() const
{
    // Gives the pose only once an evaluation has marked it ready; callers must handle null. The
    // pointer leads into the avatar output, which ClearObject destroys, so it must not be kept
    // beyond that.
    const KinetraDataSet& d = m_DataSet;
    if (d.m_AvatarConstant == nullptr || d.m_AvatarMemory == nullptr || d.m_AvatarOutput == nullptr ||
        !d.m_AvatarMemory->m_SkeletonPoseOutputReady)
        return nullptr;
    return d.m_AvatarOutput->m_SkeletonPoseOutput;
}

const Kinetra::animation::AvatarConstant* Animator::GetAvatarConstant()
{
    // Builds the data set when there is none. The result can still be null, since CreateObject
    // does nothing for an inactive object.
    if (m_DataSet.m_AvatarConstant == nullptr)
        CreateObject();
    return m_DataSet.m_AvatarConstant;
}

void Animator::CreateObject()
{
    Vexel::GameObject* go = GetGameObjectPtr();
    // These tests come before ClearObject, so a call that cannot build leaves an existing data set
    // alone. The root must exist because the binding functions are given it by reference.
    if (go == nullptr || !go->IsActive() || GetAvatarRoot() == nullptr)
        return;
    // Has to precede everything below: it empties both user nodes and the cached root, which would
    // undo the AddUser calls and the search if it ran later.
    ClearObject();
    if (Avatar* avatar = m_Avatar)
        avatar->GetUsers().AddUser(m_AvatarUserNode);
    // Must be settled before the set-up calls, which resolve their bindings against GetAvatarRoot.
    m_AvatarRoot = SearchAvatarRoot();
    // The avatar's own constant: a human one brings the skeleton the pose
    // is retargeted onto, a generic one its root-motion node.
    Avatar* avatar = m_Avatar;
    Kinetra::animation::AvatarConstant* avatarConstant = avatar != nullptr ? avatar->GetAsset() : nullptr;
    SetupAvatarKinetraDataSet(avatarConstant);
    if (RuntimeAnimatorController* controller = m_Controller)
    {
        controller->GetUsers().AddUser(m_ControllerUserNode);
        const Kinetra::animation::ControllerConstant* constant = controller->GetAsset();
        if (VexelEngine::Animation::AnimationSetBindings* bindings = controller->GetAnimationSetBindings())
        {
            // Relies on the avatar part being built already, since the controller's memory and
            // workspace hang off the avatar's. A null constant makes this call return without
            // building anything.
            SetupControllerKinetraDataSet(constant, bindings);
            for (const PPtr<AnimationClip>& reference : controller->GetAnimationClips())
                if (AnimationClip* clip = reference)
                    m_DataSet.m_ClipsHaveEvents = m_DataSet.m_ClipsHaveEvents || clip->HasAnimationEvents();
        }
    }
}

void Animator::SetupAvatarKinetraDataSet(Kinetra::animation::AvatarConstant* constant)
{
    using namespace Kinetra::animation;
    KinetraDataSet& d = m_DataSet;
    d.m_AvatarConstant = constant;
    if (constant == nullptr)
    {
        // Without an avatar, an empty constant is created here and marked as owned, so the code
        // below can work without null checks. ClearObject destroys the constant on the strength of
        // this flag; one that came from an Avatar asset must not be freed by the animator.
        d.m_OwnsAvatarConstant = true;
        d.m_AvatarConstant = constant =
            CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, math::xform(), m_Allocator);
    }
    // A size of 0 records that the avatar memory consists of separately allocated parts;
    // PrepareForPlayback and SetPlaybackTimeInternal replace it with the size of a single block.
    d.m_AvatarMemorySize = 0;
    d.m_AvatarMemory = CreateAvatarMemory(constant, m_Allocator);
    d.m_AvatarInput = CreateAvatarInput(constant, m_Allocator);
    d.m_AvatarWorkspace = CreateAvatarWorkspace(constant, m_Allocator);
    d.m_AvatarOutput = CreateAvatarOutput(constant, m_HasTransformHierarchy, m_Allocator);
    d.m_AvatarBindings =
        m_HasTransformHierarchy
            ? VexelEngine::Animation::CreateAvatarBindingConstant(*GetAvatarRoot(), constant, m_Allocator)
            : VexelEngine::Animation::CreateAvatarBindingConstantOpt(*GetAvatarRoot(), constant, m_Allocator);
    // Position, rotation and scale together (mask 11), so the new memory starts from the object's
    // present place rather than waiting for a transform message.
    StoreWorldTransformInAvatar(1 | 2 | 8);
}

void Animator::SetupControllerKinetraDataSet(const Kinetra::animation::ControllerConstant* constant,
                                             VexelEngine::Animation::AnimationSetBindings* bindings)
{
    using namespace Kinetra::animation;
    KinetraDataSet& d = m_DataSet;
    // The avatar memory and workspace are dereferenced below, so the avatar set-up must have run
    // first.
    if (constant == nullptr || d.m_AvatarMemory == nullptr || d.m_AvatarWorkspace == nullptr)
        return;
    d.m_ControllerConstant = constant;
    d.m_AnimationSetBindings = bindings;
    d.m_GenericBindings =
        m_HasTransformHierarchy
            ? VexelEngine::Animation::CreateAnimatorGenericBindings(*bindings, *GetAvatarRoot(), d.m_AvatarConstant,
                                                                    constant, m_AllowConstantClipSamplingOptimization,
                                                                    m_Allocator)
            : VexelEngine::Animation::CreateAnimatorGenericBindingsOpt(*bindings, *GetAvatarRoot(), d.m_AvatarConstant,
                                                                       constant, m_AllowConstantClipSamplingOptimization,
                                                                       m_Allocator);
    // The bindings are created first because this list of dynamic values comes from them.
    // Controller memory, controller workspace and the values output are all built from the same
    // list, which keeps a value's index valid across the three.
    const Kinetra::ValueArrayConstant* values = d.m_GenericBindings->controllerBindingConstant->m_DynamicValuesConstant;
    const AnimationSet& set = *bindings->animationSet;
    const bool human = d.m_AvatarConstant->IsHuman();
    const bool rootMotion = d.m_AvatarConstant->HasRootMotionBone();
    // From here on HasControllerData is true, so the constant and bindings stored above must
    // already be in place.
    d.m_AvatarMemory->m_ControllerMemory = CreateControllerMemory(*constant, human, rootMotion, values, m_Allocator);
    d.m_AnimationSetMemory =
        CreateAnimationSetMemory(&set, d.m_GenericBindings->allowConstantClipSamplingOptimization, m_Allocator);
    d.m_AvatarWorkspace->m_ControllerWorkspace =
        CreateControllerWorkspace(*constant, human, rootMotion, set, values, m_Allocator);
    d.m_AvatarOutput->m_DynamicValuesOutput = Kinetra::CreateValueArray(values, m_Allocator);
    // One request per layer: three layers take 3 × 20 = 60 bytes. With no layers, nothing is
    // allocated.
    if (constant->m_LayerCount > 0)
        d.m_AvatarInput->m_LayerStateJumps = static_cast<Kinetra::statemachine::StateJumpRequest*>(
            static_cast<void*>(m_Allocator.ConstructArray<LayerJumpWords>(constant->m_LayerCount, 4)));
}

void Animator::ClearObject()
{
    using namespace Kinetra::animation;
    KinetraDataSet& d = m_DataSet;
    // Listeners that cached anything from the animator drop it.
    InvokeEvent(kEventAnimatorClearedBoundObjects);
    DestroyAnimationSetMemory(d.m_AnimationSetMemory, m_Allocator);
    VexelEngine::Animation::DestroyAnimatorGenericBindings(d.m_GenericBindings, m_Allocator);
    VexelEngine::Animation::DestroyAvatarBindingConstant(d.m_AvatarBindings, m_Allocator);
    // The controller workspace is reached through the avatar workspace, so it has to be destroyed
    // before its holder is; the controller memory below follows the same order.
    if (d.m_AvatarWorkspace != nullptr)
        DestroyControllerWorkspace(d.m_AvatarWorkspace->m_ControllerWorkspace, m_Allocator);
    DestroyAvatarOutput(d.m_AvatarOutput, m_Allocator);
    DestroyAvatarInput(d.m_AvatarInput, m_Allocator);
    // In the single-block form (size not 0) the controller memory lies inside the avatar memory's
    // block and must not be freed by itself.
    if (d.m_AvatarMemorySize == 0 && d.m_AvatarMemory != nullptr && !d.m_AvatarMemory->m_ControllerMemory.IsNull())
        DestroyControllerMemory(d.m_AvatarMemory->m_ControllerMemory.Get(), m_Allocator);
    DestroyAvatarMemory(d.m_AvatarMemory, m_Allocator);
    DestroyAvatarWorkspace(d.m_AvatarWorkspace, m_Allocator);
    if (d.m_OwnsAvatarConstant)
        DestroyAvatarConstant(d.m_AvatarConstant, m_Allocator);
    // Resets pointers, the block size, the ownership flag and the events flag in one go.
    // HasControllerData then reports false, which is what lets Prepare build anew.
    d = KinetraDataSet();
    m_ControllerUserNode.Clear();
    m_AvatarUserNode.Clear();
    m_AvatarRoot = PPtr<Transform>();
}

void Animator::StoreWorldTransformInAvatar(int changeMask)
{
    const Transform* root = GetObjectTransform();
    if (m_DataSet.m_AvatarMemory == nullptr || root == nullptr)
        return;
    const Transform& transform = *root;
    math::xform& x = m_DataSet.m_AvatarMemory->m_AvatarX;
    // Bit 1 is position, bit 2 rotation and bit 8 world scale; parts whose bit is clear keep their
    // stored value. A mask of 3 thus updates position and rotation and leaves the scale alone.
    if (changeMask & 1)
    {
        const Vector3f p = transform.GetPosition();
        x.t = math::float4(p.x, p.y, p.z, 0.0f);
    }
    if (changeMask & 2)
    {
        const Quaternionf q = transform.GetRotation();
        x.q = math::float4(q.x, q.y, q.z, q.w);
    }
    if (changeMask & 8)
    {
        const Vector3f s = transform.GetWorldScaleLossy();
        x.s = math::float4(s.x, s.y, s.z, 1.0f);
    }
}

void Animator::TransformChanged(int changeMask)
{
    // Without controller data the change is not recorded. Nothing is lost if the set is built
    // later, as SetupAvatarKinetraDataSet reads the full transform.
    if (HasControllerData())
        StoreWorldTransformInAvatar(changeMask);
}

// --- recorder ---

void Animator::Record(float deltaTime)
{
    // Records in mode 2 while the speed is not negative; FindParameter treats mode 2 with a
    // negative speed as playback. The recorded step is scaled by speed: 0.02 s at speed 0.5 is
    // stored as 0.01 s.
    if (m_RecorderMode == 2 && m_Speed >= 0.0f && m_DataSet.m_AvatarMemory != nullptr)
        m_AvatarPlayback.RecordFrame(deltaTime * m_Speed, *m_DataSet.m_AvatarMemory);
}

void Animator::PrepareForPlayback()
{
    using namespace Kinetra::animation;
    KinetraDataSet& d = m_DataSet;
    // A size other than 0 means the memory already is one block, so repeated calls do no further
    // work.
    if (d.m_AvatarMemory == nullptr || d.m_AvatarMemorySize != 0)
        return;
    uint32_t size = 0;
    // Copies the avatar memory and all it refers to into one block, which lets later frames be
    // written over it in place.
    AvatarMemory* copy = CopyBlob(*d.m_AvatarMemory, m_Allocator, size);
    // Without the copy the memory stays in its separate parts, which the
    // size of 0 tells ClearObject to free one by one.
    if (copy == nullptr)
        return;
    AvatarMemory* old = d.m_AvatarMemory;
    d.m_AvatarMemory = copy;
    d.m_AvatarMemorySize = size;
    // The old memory is still in separate parts, so its controller memory goes first, while the
    // pointer to it can still be read.
    if (!old->m_ControllerMemory.IsNull())
        DestroyControllerMemory(old->m_ControllerMemory.Get(), m_Allocator);
    DestroyAvatarMemory(old, m_Allocator);
}

void Animator::SetPlaybackTimeInternal(float time)
{
    using namespace Kinetra::animation;
    KinetraDataSet& d = m_DataSet;
    float frameTime = 0.0f;
    const AvatarMemory* frame = m_AvatarPlayback.PlayFrame(time, frameTime);
    // With no recorded frame, or no memory to load it into, both playback values return to zero
    // and the current pose data stays untouched.
    if (frame == nullptr || d.m_AvatarMemory == nullptr)
    {
        m_PlaybackDeltaTime = 0.0f;
        m_PlaybackTime = 0.0f;
        return;
    }
    PrepareForPlayback();
    m_PlaybackTime = time;
    uint32_t size = 0;
    AvatarMemory* copy = nullptr;
    if (d.m_AvatarMemorySize != 0)
    {
        // First tries to write the frame over the existing block, which saves an allocation when
        // it fits. When it does not, the copy is null and size says how much room the frame needs.
        Kinetra::memory::InPlaceAllocator inPlace(d.m_AvatarMemory, d.m_AvatarMemorySize);
        copy = CopyBlob(*frame, inPlace, size);
    }
    else
    {
        // Only measures: the avatar memory is not one block to write over.
        Kinetra::memory::InPlaceAllocator none(nullptr, 0);
        CopyBlob(*frame, none, size);
    }
    if (copy == nullptr)
    {
        // The new block is taken before the old one goes, so a refusal
        // leaves the animator with the memory it evaluates from.
        void* block = size != 0 ? m_Allocator.Allocate(size, 16) : nullptr;
        if (block != nullptr)
        {
            Kinetra::memory::InPlaceAllocator fresh(block, size);
            copy = CopyBlob(*frame, fresh, size);
        }
        if (copy == nullptr)
        {
            m_Allocator.Deallocate(block);
            m_PlaybackDeltaTime = 0.0f;
            m_PlaybackTime = 0.0f;
            return;
        }
        // Tests the old size, so it must run before the new one is stored below. Zero means
        // PrepareForPlayback could not merge the parts, and the controller memory then has to be
        // freed separately.
        if (d.m_AvatarMemorySize == 0 && !d.m_AvatarMemory->m_ControllerMemory.IsNull())
            DestroyControllerMemory(d.m_AvatarMemory->m_ControllerMemory.Get(), m_Allocator);
        DestroyAvatarMemory(d.m_AvatarMemory, m_Allocator);
        d.m_AvatarMemorySize = size;
    }
    d.m_AvatarMemory = copy;
    // What is left between the recorded frame and the requested time: asking for 1.25 s when the
    // frame lies at 1.20 s leaves 0.05 s.
    m_PlaybackDeltaTime = time - frameTime;
}

// --- parameters ---

Animator::GetSetValueResult Animator::FindParameter(uint32_t id, const Kinetra::ValueConstant*& value,
                                                    bool writing) const
{
    // Parameters can be neither read nor written during playback, which is mode 1, or mode 2
    // running backwards. This is tested first, so it is reported even when the animator has no
    // data set.
    if (m_RecorderMode == 1 || (m_RecorderMode == 2 && m_Speed < 0.0f))
        return kAnimatorInPlaybackMode;
    if (!HasControllerData())
        return kAnimatorNotInitialized;
    const Kinetra::ValueArrayConstant* values = m_DataSet.m_ControllerConstant->m_Values.Get();
    const int32_t index = Kinetra::FindValueIndex(values, id);
    if (index < 0)
        return kParameterDoesNotExist;
    const Kinetra::animation::AnimationSet* set = m_DataSet.m_AnimationSetBindings->animationSet;
    // The first parameter-count entries of the value list have a slot in this table; an entry
    // other than -1 means a curve drives the parameter. Writing is then refused, while reading is
    // still allowed. The bound test must come first, as the table is indexed right after it.
    if (writing && static_cast<uint32_t>(index) < set->m_ParameterCount && set->m_ParameterValueIndex[index] != -1)
        return kParameterIsControlledByCurve;
    value = &values->m_ValueArray.Get()[index];
    return kGetSetSuccess;
}

// Common part of all getters and setters: finds the parameter, checks its type and gives a pointer
// into the controller memory's array for that type. The caller reads or writes through the pointer
// straight away; it must not be kept, since playback and ClearObject replace that memory.
template <class T>
Animator::GetSetValueResult Animator::ParameterSlot(uint32_t id, Kinetra::BlobArray<T> Kinetra::ValueArray::*part,
                                                    uint32_t type, uint32_t orType, bool writing, T*& slot) const
{
    const Kinetra::ValueConstant* value = nullptr;
    const GetSetValueResult result = FindParameter(id, value, writing);
    if (result != kGetSetSuccess)
        return result;
    Kinetra::BlobArray<T>& values = m_DataSet.m_AvatarMemory->m_ControllerMemory->m_Values.Get()->*part;
    // Two types are accepted because bools and triggers share the bool array; the other callers
    // pass their one type twice. m_Index counts within the typed array, not the whole list, so it
    // is checked against that array's length: index 2 in an array of 2 is a mismatch.
    if ((value->m_Type != type && value->m_Type != orType) || value->m_Index >= values.count)
        return kParameterMismatchFailure;
    slot = &values[value->m_Index];
    return kGetSetSuccess;
}

// Also sets triggers, which are stored as bools. On any failure nothing is written and the result
// tells why.
Animator::GetSetValueResult Animator::SetBool(uint32_t id, bool value)
{
    bool* slot = nullptr;
    const GetSetValueResult result =
        ParameterSlot(id, &Kinetra::ValueArray::m_BoolValues, Kinetra::kBoolType, Kinetra::kTriggerType, true, slot);
    if (result == kGetSetSuccess)
        *slot = value;
    return result;
}

Animator::GetSetValueResult Animator::GetBool(uint32_t id, bool& value) const
{
    bool* slot = nullptr;
    // Asks without the writing flag, so a value driven by a curve can be read. On failure the
    // caller's variable keeps what it held.
    const GetSetValueResult result =
        ParameterSlot(id, &Kinetra::ValueArray::m_BoolValues, Kinetra::kBoolType, Kinetra::kTriggerType, false, slot);
    if (result == kGetSetSuccess)
        value = *slot;
    return result;
}

Animator::GetSetValueResult Animator::SetFloat(uint32_t id, float value)
{
    float* slot = nullptr;
    const GetSetValueResult result =
        ParameterSlot(id, &Kinetra::ValueArray::m_FloatValues, Kinetra::kFloatType, Kinetra::kFloatType, true, slot);
    if (result == kGetSetSuccess)
        *slot = value;
    return result;
}

Animator::GetSetValueResult Animator::GetFloat(uint32_t id, float& value) const
{
    float* slot = nullptr;
    const GetSetValueResult result =
        ParameterSlot(id, &Kinetra::ValueArray::m_FloatValues, Kinetra::kFloatType, Kinetra::kFloatType, false, slot);
    if (result == kGetSetSuccess)
        value = *slot;
    return result;
}

Animator::GetSetValueResult Animator::SetInteger(uint32_t id, int32_t value)
{
    int32_t* slot = nullptr;
    const GetSetValueResult result =
        ParameterSlot(id, &Kinetra::ValueArray::m_IntValues, Kinetra::kInt32Type, Kinetra::kInt32Type, true, slot);
    if (result == kGetSetSuccess)
        *slot = value;
    return result;
}

Animator::GetSetValueResult Animator::GetInteger(uint32_t id, int32_t& value) const
{
    int32_t* slot = nullptr;
    const GetSetValueResult result =
        ParameterSlot(id, &Kinetra::ValueArray::m_IntValues, Kinetra::kInt32Type, Kinetra::kInt32Type, false, slot);
    if (result == kGetSetSuccess)
        value = *slot;
    return result;
}

void Animator::ValidateParameterString(GetSetValueResult result, const char* name)
{
    switch (result)
    {
        case kParameterIsControlledByCurve: WarningString(Format("Parameter '%s' is controlled by a curve.", name)); break;
        case kParameterDoesNotExist: WarningString(Format("Parameter '%s' does not exist.", name)); break;
        case kParameterMismatchFailure: WarningString(Format("Parameter type '%s' does not match.", name)); break;
        // Playback mode and a missing data set give no warning here; a caller that cares must look
        // at the result itself.
        default: break;
    }
}

bool Animator::IsInTransitionInternal(int layer) const
{
    if (!HasControllerData())
        return false;
    const Kinetra::animation::LayerConstant* constant =
        Kinetra::animation::GetLayerConstant(*m_DataSet.m_ControllerConstant, static_cast<uint32_t>(layer));
    const Kinetra::animation::ControllerMemory& memory = *m_DataSet.m_AvatarMemory->m_ControllerMemory;
    // A layer may have no state machine of its own, and its index must lie within the memory's
    // array before it is used below. Either way the answer is "not in transition".
    if (constant == nullptr || constant->m_StateMachineIndex == 0xFFFFFFFFu ||
        constant->m_StateMachineIndex >= memory.m_StateMachineCount)
        return false;
    return memory.m_StateMachineMemory.Get()[constant->m_StateMachineIndex]->m_InTransition;
}

bool Animator::IsInMatchTargetState() const
{
    if (!HasControllerData())
        return false;
    // Target matching looks at the first layer alone.
    const Kinetra::animation::LayerConstant* layer = Kinetra::animation::GetLayerConstant(*m_DataSet.m_ControllerConstant, 0);
    const Kinetra::statemachine::StateMachineConstant* machine =
        layer != nullptr ? Kinetra::animation::GetStateMachineConstant(*m_DataSet.m_ControllerConstant, layer->m_StateMachineIndex)
                         : nullptr;
    if (machine == nullptr || machine->m_StateConstantCount == 0)
        return false;
    const Kinetra::animation::ControllerMemory& memory = *m_DataSet.m_AvatarMemory->m_ControllerMemory;
    const uint32_t current = memory.m_StateMachineMemory.Get()[layer->m_StateMachineIndex]->m_CurrentStateIndex;
    const Kinetra::statemachine::StateConstant* state = Kinetra::statemachine::GetStateConstant(*machine, current);
    // The wanted state may be given by the ID of its path or of its name. The stored ID is signed
    // and the state's are unsigned, so the cast compares bit patterns: -1 matches 4294967295.
    return state != nullptr && (static_cast<uint32_t>(m_MatchStateID) == state->m_PathID ||
                                static_cast<uint32_t>(m_MatchStateID) == state->m_NameID);
}

bool Animator::ShouldInterruptMatchTarget() const
{
    // A negative start time means there is nothing to interrupt. Otherwise matching ends as soon
    // as layer 0 starts a transition or its current state is no longer the wanted one.
    return m_MatchStartTime >= 0.0f && (IsInTransitionInternal(0) || !IsInMatchTargetState());
}

// --- class set-up ---

void Animator::InitializeClass()
{
    Vexel::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &AnimatorTransformChanged, 0);
    // After these messages the data set may point into assets that have changed, so all three drop
    // it rather than patch it.
    Vexel::GameObject::RegisterMessageHandler(kClassID, kDidModifyAnimatorController, &AnimatorDropDataSet, 0);
    Vexel::GameObject::RegisterMessageHandler(kClassID, kDidModifyMotion, &AnimatorDropDataSet, 0);
    Vexel::GameObject::RegisterMessageHandler(kClassID, kDidModifyAvatar, &AnimatorDropDataSet, 0);
    Vexel::GameObject::RegisterMessageHandler(kClassID, kDidAddComponent, &AnimatorAddedComponent,
                                              Vexel::Component::kClassID);
    AnimatorManager::InitializeClass();
    KinetraAnimation::InitializeClass();
    // The controller's and its states' former field names, registered with
    // the animator: the controller class itself may not be in the program.
    Kinetra::animation::ControllerConstant::InitializeClass();
    Kinetra::animation::AvatarConstant::InitializeClass();
    Kinetra::InitializeCrc32Table();
    Kinetra::animation::InitializeMuscleClipTables();
    HumanTrait::InitializeClass();
}

void Animator::CleanupClass()
{
    // Undoes the three set-ups that have a clean-up, in the reverse of the order in which
    // InitializeClass ran them.
    HumanTrait::CleanupClass();
    KinetraAnimation::CleanupClass();
    AnimatorManager::CleanupClass();
}

void RegisterAnimatorClass()
{
    // Hands over the class's registration, set-up and clean-up functions as callbacks; none of
    // them runs by being named here.
    RegisterInitializeClassCallback(Animator::kClassID, &Animator::RegisterClass, &Animator::InitializeClass, nullptr,
                                    &Animator::CleanupClass);
}
