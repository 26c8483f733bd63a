// Controllers an animator plays. RuntimeAnimatorController is the base:
// the users that play it and its links with the clips it plays.
// AnimatorController holds a controller constant read into its own chained
// allocator, the name table of the constant's ids and the clip list in
// clip-index order. A stored controller is outside input: one whose
// constant would make evaluation step outside its arrays loads as an empty
// controller with a message. AnimatorOverrideController plays another
// controller's constant with some of its clips replaced by others, through
// bindings of its own built when first asked for.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBinding.h"
#include "Runtime/Animation/AssetConstantTransfer.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Animation/KinetraAnimation.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Kinetra/animation/controller.h"
#include "Runtime/Kinetra/generic/memory.h"
#include "Runtime/Misc/UserList.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class RuntimeAnimatorController : public NamedObject
{
    VX_DECLARE_OBJECT(RuntimeAnimatorController, NamedObject, 93, true)
    VX_DECLARE_TRANSFER_REDIRECTS(RuntimeAnimatorController)
public:
    RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode);
    // Its users hear that it goes.
    ~RuntimeAnimatorController() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    virtual Kinetra::animation::ControllerConstant* GetAsset() = 0;
    // The merged bindings of the clips, built on first use and shared by
    // every animator playing the controller; null without a constant.
    virtual VexelEngine::Animation::AnimationSetBindings* GetAnimationSetBindings() = 0;
    virtual std::vector<PPtr<AnimationClip>> GetAnimationClips() const = 0;
    virtual std::string StringFromID(uint32_t id) const = 0;
    // Links the controller with every clip of GetAnimationClipsToRegister
    // that resolves, both ways, after dropping the links it had.
    virtual void RegisterAnimationClips();
    virtual std::vector<PPtr<AnimationClip>> GetAnimationClipsToRegister() const = 0;

    void NotifyObjectUsers(const MessageIdentifier& message) { m_Users.SendMessage(message); }
    UserList& GetUsers() { return m_Users; }
    const UserList& GetMotionLinks() const { return m_MotionLinks; }

protected:
    UserList m_Users;
    UserList m_MotionLinks;
};

class AnimatorController : public RuntimeAnimatorController
{
    VX_DECLARE_OBJECT(AnimatorController, RuntimeAnimatorController, 91, false)
    VX_DECLARE_TRANSFER_REDIRECTS(AnimatorController)
public:
    AnimatorController(MemLabelId label, ObjectCreationMode mode);
    ~AnimatorController() override;

    static void InitializeClass();
    static void CleanupClass() {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override {}

    Kinetra::animation::ControllerConstant* GetAsset() override { return m_Controller; }
    VexelEngine::Animation::AnimationSetBindings* GetAnimationSetBindings() override;
    // Tells the animators first: they point into the bindings.
    void ClearAnimationSetBindings();
    std::vector<PPtr<AnimationClip>> GetAnimationClips() const override { return m_AnimationClips; }
    std::vector<PPtr<AnimationClip>> GetAnimationClipsToRegister() const override { return GetAnimationClips(); }
    std::string StringFromID(uint32_t id) const override;

    // For building controllers in memory (tests, tools): the allocator the
    // constant lives in, the stored size hint, the name table and clips.
    Kinetra::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }
    void SetController(Kinetra::animation::ControllerConstant* controller) { m_Controller = controller; }
    void SetControllerSize(uint32_t size) { m_ControllerSize = size; }
    std::map<uint32_t, std::string>& GetTOS() { return m_TOS; }
    std::vector<PPtr<AnimationClip>>& GetClipList() { return m_AnimationClips; }

private:
    Kinetra::animation::ControllerConstant* EnsureController();
    void DropDamagedContent(const char* damage);

    std::vector<PPtr<AnimationClip>> m_AnimationClips;
    Kinetra::memory::ChainedAllocator m_Allocator;
    Kinetra::animation::ControllerConstant* m_Controller = nullptr;
    uint32_t m_ControllerSize = 0;
    std::map<uint32_t, std::string> m_TOS;
    Kinetra::memory::KinetraAllocator m_SetAllocator{kMemAnimation};
    VexelEngine::Animation::AnimationSetBindings* m_AnimationSetBindings = nullptr;
};

template <class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ControllerSize, "m_ControllerSize");
    TransferAssetConstant<Kinetra::animation::ControllerConstant>(
        transfer, m_Allocator, [this] { return EnsureController(); }, "m_Controller");
    transfer.Transfer(m_TOS, "m_TOS");
    transfer.Transfer(m_AnimationClips, "m_AnimationClips");
    transfer.Align();

    if (transfer.IsReading())
    {
        const char* damage = FindStoredBytesDamage(transfer);
        if (damage == nullptr)
            damage = Kinetra::animation::FindControllerDamage(*m_Controller,
                                                              static_cast<uint32_t>(m_AnimationClips.size()));
        if (damage != nullptr)
            DropDamagedContent(damage);
    }
}

// One replacement of an override controller: a clip of the referenced
// controller's list and the clip played in its place.
struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;

    static const char* GetTypeString() { return "AnimationClipOverride"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_OriginalClip, "m_OriginalClip");
        transfer.Transfer(m_OverrideClip, "m_OverrideClip");
    }
};

// Plays the constant of the controller it references (an AnimatorController
// or another override controller) with the clips of its entries in place of
// theirs. A chain of references that comes back to a controller already on
// it (damaged data) plays nothing.
class AnimatorOverrideController : public RuntimeAnimatorController
{
    VX_DECLARE_OBJECT(AnimatorOverrideController, RuntimeAnimatorController, 221, false)
    VX_DECLARE_TRANSFER_REDIRECTS(AnimatorOverrideController)
public:
    AnimatorOverrideController(MemLabelId label, ObjectCreationMode mode);
    ~AnimatorOverrideController() override;

    static void InitializeClass();
    static void CleanupClass() {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Becomes a user of its controller and tells its own users.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    Kinetra::animation::ControllerConstant* GetAsset() override;
    // Built on first request; null without a constant.
    VexelEngine::Animation::AnimationSetBindings* GetAnimationSetBindings() override;
    // The referenced controller's clips with the resolving replacements in
    // place.
    std::vector<PPtr<AnimationClip>> GetAnimationClips() const override;
    std::vector<PPtr<AnimationClip>> GetAnimationClipsToRegister() const override { return GetOverrideClips(); }
    std::string StringFromID(uint32_t id) const override;
    // Builds the bindings from the current constant and clips; without a
    // controller or a constant the entries are dropped.
    virtual void BuildAsset();
    // Drops the bindings, telling the users first: what they built points
    // into them.
    virtual void ClearAsset();

    // The referenced controller's clips; empty without one.
    std::vector<PPtr<AnimationClip>> GetOriginalClips() const;
    // The referenced controller's clips with every matched entry's clip in
    // place, whether it resolves or not.
    std::vector<PPtr<AnimationClip>> GetOverrideClips() const;

    PPtr<RuntimeAnimatorController> GetControllerReference() const { return m_Controller; }
    void SetControllerReference(RuntimeAnimatorController* controller) { m_Controller = controller; }
    dynamic_array<AnimationClipOverride>& GetClips() { return m_Clips; }
    const UserListNode& GetControllerUserNode() const { return m_ControllerUserNode; }
    bool HasAnimationSetBindings() const { return m_AnimationSetBindings != nullptr; }

private:
    friend class OverrideChainWalk;
    // The first entry for that original clip (by instance id), or null.
    const AnimationClipOverride* FindOriginalClip(const PPtr<AnimationClip>& original) const;
    // The chain of referenced override controllers meets one of them twice.
    bool LeadsIntoALoop() const;

    PPtr<RuntimeAnimatorController> m_Controller;
    dynamic_array<AnimationClipOverride> m_Clips;
    VexelEngine::Animation::AnimationSetBindings* m_AnimationSetBindings = nullptr;
    Kinetra::memory::KinetraAllocator m_Allocator;
    UserListNode m_ControllerUserNode;
    // Set while a walk along the chain of referenced controllers is in
    // this one.
    mutable bool m_OnChainWalk = false;
};

template <class TransferFunction>
void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_Clips, "m_Clips");
}

// The controller classes are not in the player's class list; a program
// that plays controllers registers them with this.
void RegisterAnimatorControllerClasses();
void RegisterClass_RuntimeAnimatorController();
void RegisterClass_AnimatorController();
void RegisterClass_AnimatorOverrideController();
