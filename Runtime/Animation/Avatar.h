// The avatar asset: one rig's constant for the animator (its skeleton and
// poses, the human description, the root-motion set-up) read into the
// avatar's own chained allocator, the table turning the constant's ids
// back into names, and the users told when it changes. Also the human
// vocabulary's name lists and the search for the transform an avatar's
// skeleton starts from. A stored avatar is outside input: one whose
// constant would make evaluation step outside its arrays loads as an empty
// avatar with a message.
#pragma once

#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Animation/AssetConstantTransfer.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Kinetra/animation/avatar.h"
#include "Runtime/Kinetra/generic/memory.h"
#include "Runtime/Misc/UserList.h"

class Transform;

class Avatar : public NamedObject
{
    VX_DECLARE_OBJECT(Avatar, NamedObject, 90, false)
    VX_DECLARE_TRANSFER_REDIRECTS(Avatar)
public:
    Avatar(MemLabelId label, ObjectCreationMode mode);
    ~Avatar() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Rebuilds the human-to-avatar node map when it has not one entry per
    // human-skeleton node.
    void CheckConsistency() override;

    Kinetra::animation::AvatarConstant* GetAsset() { return m_Avatar; }
    const Kinetra::animation::AvatarConstant* GetAsset() const { return m_Avatar; }
    bool IsHuman() const { return m_Avatar != nullptr && m_Avatar->IsHuman(); }
    // The name an id of the constant stands for, empty when none.
    std::string StringFromID(uint32_t id) const;

    UserList& GetUsers() { return m_Users; }

    // For building avatars in memory (tests, tools): the allocator the
    // constant lives in, the stored size hint and the name table.
    Kinetra::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }
    void SetAsset(Kinetra::animation::AvatarConstant* constant) { m_Avatar = constant; }
    void SetAvatarSize(uint32_t size) { m_AvatarSize = size; }
    uint32_t GetAvatarSize() const { return m_AvatarSize; }
    std::map<uint32_t, std::string>& GetTOS() { return m_TOS; }

private:
    Kinetra::animation::AvatarConstant* EnsureAvatar();
    // The stored size as the constant's first block, before it is made.
    void ReserveAvatarSize();
    void DropDamagedContent(const char* damage);

    Kinetra::memory::ChainedAllocator m_Allocator;
    Kinetra::animation::AvatarConstant* m_Avatar = nullptr;
    std::map<uint32_t, std::string> m_TOS;
    uint32_t m_AvatarSize = 0;
    UserList m_Users;
};

template <class TransferFunction>
void Avatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Nothing in an avatar refers to another object.
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        return;
    transfer.Transfer(m_AvatarSize, "m_AvatarSize");
    // Described from an empty constant; the stored size is reserved first
    // as a read would.
    if constexpr (std::is_same_v<TransferFunction, ProxyTransfer>)
        if (m_Avatar == nullptr && m_Allocator.GetBlockCount() == 0)
            ReserveAvatarSize();
    TransferAssetConstant<Kinetra::animation::AvatarConstant>(
        transfer, m_Allocator, [this] { return EnsureAvatar(); }, "m_Avatar");
    transfer.Transfer(m_TOS, "m_TOS");

    if (transfer.IsReading())
    {
        const char* damage = FindStoredBytesDamage(transfer);
        if (damage == nullptr)
            damage = Kinetra::animation::FindAvatarDamage(*m_Avatar);
        if (damage != nullptr)
            DropDamagedContent(damage);
    }
}

void RegisterClass_Avatar();

// The names of the 54 human bones (body, then left and right hand finger
// by finger) and of the 92 human muscles, from the animator's class
// initialisation to its clean-up; null outside it.
struct HumanTrait
{
    static std::vector<std::string>* m_BoneName;
    static std::vector<std::string>* m_MuscleName;

    static void InitializeClass();
    static void CleanupClass();
    // "Left " or "Right ", then the finger and phalanx (index 0 to 14) or
    // the finger and its degree of freedom (index 0 to 19); the side alone
    // for any other index.
    static std::string GetFingerName(int index, bool left);
    static std::string GetFingerMuscleName(int index, bool left);
};

// The running register of a path hash; all ones stands for the empty path,
// and an id is the register's complement.
const uint32_t kEmptyPathHash = 0xffffffffu;
// The parent path extended by "/" (unless it is empty) and name.
uint32_t AppendPathToHash(uint32_t hash, const char* name);
// The child (searched from start index round the children) whose path
// hash is id; childHash gets its register. Null, childHash untouched, when
// none.
Transform* FindChildWithID(Transform& transform, uint32_t parentHash, uint32_t id, uint32_t& childHash,
                           int startIndex);
// How many skeleton nodes below node the transforms below transform
// reproduce, by path.
int HiearchyMatches(Transform& transform, const Kinetra::skeleton::Skeleton& skeleton, int node, uint32_t hash);
// How many direct children's names are among the nodes' name ids.
int HiearchyMatchesOpt(Transform& transform, const Kinetra::skeleton::Skeleton& skeleton, const uint32_t* nameIDs,
                       uint32_t nameIDCount);
void BuildTransformList(Transform& transform, dynamic_array<Transform*>& list);
// The transform at or below root under which the names best reproduce the
// skeleton (by paths, or by direct children's names alone when the
// hierarchy was optimised away); null when none reproduces any node.
Transform* FindAvatarRoot(const Kinetra::skeleton::Skeleton& skeleton, const uint32_t* nameIDs, uint32_t nameIDCount,
                          Transform& root, bool hasTransformHierarchy);
