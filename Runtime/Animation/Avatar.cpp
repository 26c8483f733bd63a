// Avatar assets (the constant, its name table, the users told of changes),
// the human vocabulary's name lists and the avatar root search.
#include "Runtime/Animation/Avatar.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Kinetra/human/human.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// A stored size is only a hint for the first block; an absurd one (from a
// damaged file) is not worth a heap block of its own.
const uint32_t kLargestReservedAvatar = 16u << 20;
}

Avatar::Avatar(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Users(this, kMemDynamicArray) {}

Avatar::~Avatar()
{
    // Users hear of it while the constant they may point into still exists.
    m_Users.SendMessage(kDidModifyAvatar);
    // Clearing the users right after the message leaves none registered while the name table and
    // the constant go.
    m_Users.Clear();
    m_TOS.clear();
    // The constant lives in m_Allocator's memory, so the pointer is dropped before Reset releases
    // what it points at.
    m_Avatar = nullptr;
    m_Allocator.Reset();
}

// Makes the constant on first use and hands back the same one afterwards, so reading into an
// avatar that already has a constant fills that one in place.
Kinetra::animation::AvatarConstant* Avatar::EnsureAvatar()
{
    if (m_Avatar != nullptr)
        return m_Avatar;
    // Has to come before Construct: the reserved block is meant to be the first one, with the
    // constant placed in it.
    ReserveAvatarSize();
    m_Avatar = m_Allocator.Construct<Kinetra::animation::AvatarConstant>(16);
    return m_Avatar;
}

// The limit is 16 MiB, itself included. A larger m_AvatarSize reserves nothing here, and the field
// keeps its stored value.
void Avatar::ReserveAvatarSize()
{
    if (m_AvatarSize <= kLargestReservedAvatar)
        m_Allocator.Reserve(m_AvatarSize);
}

// The same message goes out on load, on damage and on destruction, so a user cannot tell from it
// alone which of them happened.
void Avatar::AwakeFromLoad(AwakeFromLoadMode) { m_Users.SendMessage(kDidModifyAvatar); }

void Avatar::CheckConsistency()
{
    if (m_Avatar == nullptr || !m_Avatar->IsHuman())
        return;
    const Kinetra::skeleton::Skeleton* humanSkeleton = m_Avatar->m_Human->m_Skeleton.Get();
    const uint32_t nodes = humanSkeleton->m_Count;
    // Only the length is compared. An array with one entry per human-skeleton node is kept,
    // whatever its entries hold.
    if (m_Avatar->m_HumanSkeletonIndexCount == nodes)
        return;
    // The old array stays in the allocator until the avatar goes.
    int32_t* indices = m_Allocator.ConstructArray<int32_t>(nodes, 4);
    // Without memory the old array and its count both stay, still matching each other.
    if (indices == nullptr)
        return;
    // The new array is filled before the constant points to it; pointer and count then change
    // together, because the count is the array's bound.
    Kinetra::skeleton::SkeletonBuildIndexArray(indices, humanSkeleton, m_Avatar->m_AvatarSkeleton.Get());
    m_Avatar->m_HumanSkeletonIndexArray = indices;
    m_Avatar->m_HumanSkeletonIndexCount = nodes;
}

std::string Avatar::StringFromID(uint32_t id) const
{
    // find, unlike operator[], adds no entry for an unknown id, which also lets the method be
    // const.
    const auto found = m_TOS.find(id);
    return found != m_TOS.end() ? found->second : std::string();
}

void Avatar::DropDamagedContent(const char* damage)
{
    // Users that bound to the constant drop it before it goes.
    m_Users.SendMessage(kDidModifyAvatar);
    // Through a plain pointer: the logging macro tests its object for null.
    const Object* self = this;
    ErrorStringObject(Format("The Avatar '%s' is damaged (%s); it is loaded without a rig.", GetName(), damage), self);
    // Must be null before EnsureAvatar, which would otherwise return the damaged constant.
    // GetAsset then yields a fresh, empty constant.
    m_Avatar = nullptr;
    m_Allocator.Reset();
    EnsureAvatar();
    // The names belonged to the ids of the dropped constant.
    m_TOS.clear();
}

void RegisterClass_Avatar()
{
    RegisterInitializeClassCallback(Avatar::kClassID, &Avatar::RegisterClass, nullptr, nullptr, nullptr);
}

// --- human vocabulary ---

std::vector<std::string>* HumanTrait::m_BoneName = nullptr;
std::vector<std::string>* HumanTrait::m_MuscleName = nullptr;

std::string HumanTrait::GetFingerName(int index, bool left)
{
    std::string name = left ? "Left " : "Right ";
    // The index runs finger by finger: with three phalanges to a finger, index 7 is finger 7 / 3 =
    // 2, phalanx 7 % 3 = 1.
    if (index >= 0 && index < Kinetra::hand::kBoneCount)
    {
        name += Kinetra::hand::FingerName(uint32_t(index / Kinetra::hand::kPhalangeCount));
        name += ' ';
        name += Kinetra::hand::PhalangeName(uint32_t(index % Kinetra::hand::kPhalangeCount));
    }
    return name;
}

std::string HumanTrait::GetFingerMuscleName(int index, bool left)
{
    std::string name = left ? "Left " : "Right ";
    // Same layout as the bones: with four degrees of freedom to a finger, index 13 is finger 3,
    // degree of freedom 1.
    if (index >= 0 && index < Kinetra::hand::kDoFCount)
    {
        name += Kinetra::hand::FingerName(uint32_t(index / Kinetra::hand::kFingerDoFCount));
        name += ' ';
        name += Kinetra::hand::FingerDoFName(uint32_t(index % Kinetra::hand::kFingerDoFCount));
    }
    return name;
}

void HumanTrait::InitializeClass()
{
    using namespace Kinetra;
    // Frees the lists of an earlier call, so initialising twice does not leak them.
    CleanupClass();
    const int bodyMuscles = human::kMuscleCount, handMuscles = hand::kDoFCount;
    m_MuscleName = new std::vector<std::string>();
    m_MuscleName->reserve(bodyMuscles + 2 * handMuscles);
    // Body first, then left hand, then right. With 92 muscles, 20 of them per hand, the body takes
    // 0 to 51, the left hand starts at 52 and the right at 72 (72 - 52 - 20 = 0).
    for (int i = 0; i < bodyMuscles + 2 * handMuscles; ++i)
        m_MuscleName->push_back(i < bodyMuscles                 ? std::string(human::MuscleName(uint32_t(i)))
                                : i < bodyMuscles + handMuscles ? GetFingerMuscleName(i - bodyMuscles, true)
                                                                : GetFingerMuscleName(i - bodyMuscles - handMuscles, false));
    const int bodyBones = human::kBoneCount, handBones = hand::kBoneCount;
    m_BoneName = new std::vector<std::string>();
    m_BoneName->reserve(bodyBones + 2 * handBones);
    for (int i = 0; i < bodyBones + 2 * handBones; ++i)
        m_BoneName->push_back(i < bodyBones               ? std::string(human::BoneName(uint32_t(i)))
                              : i < bodyBones + handBones ? GetFingerName(i - bodyBones, true)
                                                          : GetFingerName(i - bodyBones - handBones, false));
}

void HumanTrait::CleanupClass()
{
    delete m_MuscleName;
    // Nulling makes a repeated clean-up harmless, and InitializeClass relies on that, since it
    // begins with one.
    m_MuscleName = nullptr;
    delete m_BoneName;
    m_BoneName = nullptr;
}

// --- avatar root search ---

uint32_t AppendPathToHash(uint32_t hash, const char* name)
{
    // A first name gets no leading slash, so the paths hashed read "A", then "A/B". The result
    // stays uncomplemented so that a further name can be appended.
    if (hash != kEmptyPathHash)
        hash = VexelEngine::Animation::AppendHashState(hash, "/", 1);
    return VexelEngine::Animation::AppendHashState(hash, name, std::strlen(name));
}

Transform* FindChildWithID(Transform& transform, uint32_t parentHash, uint32_t id, uint32_t& childHash,
                           int startIndex)
{
    const int count = transform.GetChildrenCount();
    if (count == 0)
        return nullptr;
    // Brings any start index into 0 to count - 1, negative ones too: -1 with 4 children gives (-1
    // + 4) % 4 = 3. The early return above keeps count from being zero here.
    const int start = ((startIndex % count) + count) % count;
    for (int i = 0; i < count; ++i)
    {
        Transform* child = transform.GetChild((start + i) % count);
        if (child == nullptr)
            continue;
        const uint32_t hash = AppendPathToHash(parentHash, child->GetName());
        if (~hash == id)
        {
            childHash = hash;
            return child;
        }
    }
    return nullptr;
}

// The transform's own name is never compared with the node's; only descendants score. A node
// without a matching child ends its branch: if node 2 is not found, its child node 3 is not tried
// either.
int HiearchyMatches(Transform& transform, const Kinetra::skeleton::Skeleton& skeleton, int node, uint32_t hash)
{
    if (node < 0 || skeleton.m_Count <= static_cast<uint32_t>(node))
        return 0;
    const Kinetra::skeleton::Node* nodes = skeleton.m_Node.Get();
    const uint32_t* ids = skeleton.m_ID.Get();
    int result = 0;
    int matched = 0;
    // Children stand after their parent.
    for (uint32_t j = uint32_t(node) + 1; j < skeleton.m_Count; ++j)
    {
        if (nodes[j].m_ParentId != node)
            continue;
        uint32_t childHash = kEmptyPathHash;
        // Starting at the number already matched finds each child at once when transforms and
        // nodes stand in the same order; another order only costs a longer search.
        if (Transform* child = FindChildWithID(transform, hash, ids[j], childHash, matched))
        {
            result += HiearchyMatches(*child, skeleton, int(j), childHash) + 1;
            ++matched;
        }
    }
    return result;
}

int HiearchyMatchesOpt(Transform& transform, const Kinetra::skeleton::Skeleton& skeleton, const uint32_t* nameIDs,
                       uint32_t nameIDCount)
{
    // The node count bounds the ids compared, and so do the ids stored.
    const uint32_t compared = nameIDs == nullptr ? 0u : std::min(skeleton.m_Count, nameIDCount);
    int count = 0;
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform* child = transform.GetChild(i);
        if (child == nullptr)
            continue;
        // Hashed from the empty path, so the id covers the bare name, without any parent.
        const uint32_t id = ~AppendPathToHash(kEmptyPathHash, child->GetName());
        for (uint32_t k = 0; k < compared; ++k)
            if (nameIDs[k] == id)
                ++count;
    }
    return count;
}

// Parents come before their children, so everything below an entry stands later in the list.
void BuildTransformList(Transform& transform, dynamic_array<Transform*>& list)
{
    list.push_back(&transform);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            BuildTransformList(*child, list);
}

Transform* FindAvatarRoot(const Kinetra::skeleton::Skeleton& skeleton, const uint32_t* nameIDs, uint32_t nameIDCount,
                          Transform& root, bool hasTransformHierarchy)
{
    dynamic_array<Transform*> list(kMemTempAlloc);
    list.reserve(size_t(skeleton.m_Count) * 2);
    BuildTransformList(root, list);
    const int n = static_cast<int>(list.size());
    Transform* best = nullptr;
    int bestScore = 0;
    // Later entries have fewer transforms after them, which allows the early stop: with n = 10 and
    // a best score of 6, the loop ends at i = 3, since 10 - 3 - 1 = 6.
    for (int i = 0; i < n; ++i)
    {
        const int score = hasTransformHierarchy ? HiearchyMatches(*list[i], skeleton, 0, kEmptyPathHash)
                                                : HiearchyMatchesOpt(*list[i], skeleton, nameIDs, nameIDCount);
        // Strictly greater, so on a tie the earlier transform wins, and a score of 0 never sets
        // best.
        if (score > bestScore)
        {
            best = list[i];
            bestScore = score;
        }
        // No later transform can beat it.
        if (bestScore >= n - i - 1)
            break;
    }
    return best;
}
