// Avatar assets through their stored layout: a generated humanoid avatar
// round-trips to identical bytes with its name table and lands in the one
// block its stored size reserves; an empty one reads back with the
// constant's new values; every kind of damage loads an empty avatar with a
// message naming it, and the avatar read next is whole. The human-to-avatar
// node map is rebuilt only when its count is off, users hear of a change
// and of the avatar's end, the human vocabulary's name lists, and the
// search for the transform an avatar skeleton starts from.
#include <cstring>
#include <functional>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"
#include "Tests/Runtime/Kinetra/HumanoidBuilder.h"
#include "Tests/Support/StoredObjectStreams.h"

namespace file_Runtime_Animation_AvatarTests
{
using namespace AnimationTest;
using Kinetra::animation::AvatarConstant;

class AvatarTest : public AnimationFixture
{
protected:
    void RegisterTestClasses() override
    {
        AnimationFixture::RegisterTestClasses();
        RegisterStateMachineClasses();
    }
    // The generated humanoid with two names in its table.
    Avatar& Generated(const std::function<void(AvatarConstant&)>& damage = nullptr)
    {
        Avatar& avatar = *NewObject<Avatar>();
        avatar.SetName("Jockey");
        AvatarConstant* constant = HumanoidBuilder::Avatar(avatar.GetAllocator());
        if (damage)
            damage(*constant);
        avatar.SetAsset(constant);
        avatar.SetAvatarSize(16384);
        avatar.GetTOS()[Kinetra::crc32("Hips")] = "Hips";
        avatar.GetTOS()[Kinetra::crc32("Hips/Spine")] = "Hips/Spine";
        return avatar;
    }

    Avatar& ReadBack(const std::vector<uint8_t>& bytes)
    {
        Avatar& copy = *NewObject<Avatar>();
        ReadStoredObject(bytes, copy);
        copy.AwakeFromLoad(kDefaultAwakeFromLoad);
        return copy;
    }

    // The humanoid's transforms below parent, named as its skeleton's nodes.
    void AddHumanoid(Transform& parent, std::vector<Transform*>* made = nullptr)
    {
        std::vector<Transform*> nodes(HumanoidBuilder::kNodeCount, nullptr);
        nodes[0] = &parent;
        for (uint32_t i = 1; i < HumanoidBuilder::kNodeCount; ++i)
            nodes[i] = &AddChild(*nodes[HumanoidBuilder::kNodes[i].parent], HumanoidBuilder::kNodes[i].name);
        if (made != nullptr)
            *made = nodes;
    }

    Transform& NewRoot(const std::string& name)
    {
        return *Vexel::CreateGameObject(name, "Transform", nullptr).QueryComponent<Transform>();
    }

    Animator& AddAnimator(Transform& transform, Avatar* avatar)
    {
        Animator& animator = *NewObject<Animator>();
        animator.SetAvatar(avatar);
        transform.GetGameObject().AddComponentInternal(&animator);
        animator.AwakeFromLoad(kDefaultAwakeFromLoad);
        return animator;
    }
};

TEST_F(AvatarTest, NewAvatarIsEmpty)
{
    Avatar& avatar = *NewObject<Avatar>();
    EXPECT_EQ(avatar.GetAsset(), nullptr);
    EXPECT_FALSE(avatar.IsHuman());
    EXPECT_TRUE(avatar.GetTOS().empty());
    EXPECT_EQ(avatar.GetAvatarSize(), 0u);
    EXPECT_EQ(avatar.StringFromID(Kinetra::crc32("Hips")), "");
    // Nothing to repair without a constant.
    avatar.CheckConsistency();
    EXPECT_EQ(avatar.GetAsset(), nullptr);
    // The defaults of Object it keeps: hide flags are four bits.
    avatar.SetHideFlags(19);
    EXPECT_EQ(avatar.GetHideFlags(), 3);
    EXPECT_FALSE(avatar.GetNeedsPerObjectTypeTree());
    EXPECT_FALSE(avatar.ShouldIgnoreInGarbageDependencyTracking());
}

// The type tree describes an empty constant under the stored layout's
// version, after reserving the stored size as a read does.
TEST_F(AvatarTest, TheTypeTreeReservesTheStoredSizeAndCarriesTheVersion)
{
    Avatar& avatar = *NewObject<Avatar>();
    avatar.SetAvatarSize(3000);
    TypeTree tree;
    GenerateTypeTree(avatar, &tree);
    EXPECT_EQ("Avatar", tree.m_Type);
    EXPECT_EQ(nullptr, avatar.GetAsset());
    ASSERT_EQ(1, avatar.GetAllocator().GetBlockCount());
    EXPECT_EQ(3000u, avatar.GetAllocator().GetBlockCapacity(0));
    const TypeTree* constant = FindAttributeInTypeTreeNoArrays(tree, "m_Avatar");
    ASSERT_NE(nullptr, constant);
    EXPECT_EQ("AvatarConstant", constant->m_Type);
    EXPECT_EQ(3, constant->m_Version);
    TypeTree again;
    GenerateTypeTree(avatar, &again);
    EXPECT_EQ(1, avatar.GetAllocator().GetBlockCount());
}

TEST_F(AvatarTest, GeneratedAvatarRoundTrips)
{
    Avatar& avatar = Generated();
    ASSERT_TRUE(avatar.IsHuman());
    const std::vector<uint8_t> bytes = WriteStoredObject(avatar);
    Avatar& copy = ReadBack(bytes);
    EXPECT_EQ(WriteStoredObject(copy), bytes);
    EXPECT_EQ(console.Count("is damaged"), 0) << ::testing::PrintToString(console.Lines());

    const AvatarConstant* constant = copy.GetAsset();
    ASSERT_NE(constant, nullptr);
    EXPECT_NE(constant, avatar.GetAsset());
    EXPECT_TRUE(copy.IsHuman());
    ASSERT_FALSE(constant->m_AvatarSkeleton.IsNull());
    const Kinetra::skeleton::Skeleton& skeleton = *constant->m_AvatarSkeleton;
    EXPECT_EQ(skeleton.m_Count, HumanoidBuilder::kNodeCount);
    EXPECT_EQ(skeleton.m_Node.Get()[4].m_ParentId, 3);
    EXPECT_EQ(skeleton.m_ID.Get()[4], Kinetra::crc32("Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot"));
    EXPECT_EQ(skeleton.m_AxesArray.Get()[3].m_Length, 0.1f);
    EXPECT_EQ(constant->m_DefaultPose->m_X.Get()[1].t, math::float4(0.0f, 0.9f, 0.0f, 0.0f));
    const Kinetra::human::Human& human = *constant->m_Human;
    EXPECT_EQ(human.m_HumanBoneIndex[5], 4);
    EXPECT_EQ(human.m_HumanBoneIndex[23], -1);
    EXPECT_EQ(human.m_SkeletonPose->m_Count, HumanoidBuilder::kNodeCount);
    // Both hands are stored although the human has none.
    ASSERT_FALSE(human.m_LeftHand.IsNull());
    EXPECT_EQ(human.m_LeftHand->m_HandBoneIndex[14], -1);
    EXPECT_EQ(constant->m_HumanSkeletonReverseIndexArray.Get()[7], 7);
    // The constant sits in the block reserved to its stored size.
    EXPECT_EQ(copy.GetAllocator().GetBlockCount(), 1);
    EXPECT_EQ(copy.GetAllocator().GetBlockCapacity(0), 16384u);
    EXPECT_EQ(copy.StringFromID(Kinetra::crc32("Hips/Spine")), "Hips/Spine");
    EXPECT_EQ(copy.StringFromID(12345), "");
}

TEST_F(AvatarTest, EmptyAvatarReadsBackWithTheNewValues)
{
    Avatar& avatar = *NewObject<Avatar>();
    avatar.SetName("ab");
    avatar.GetTOS()[7] = "seven";
    avatar.GetTOS()[3] = "three";
    const std::vector<uint8_t> bytes = WriteStoredObject(avatar);
    // The name table is written in key order, each text padded to four.
    const uint8_t tail[] = {2, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0, 't', 'h', 'r', 'e', 'e', 0, 0, 0,
                            7, 0, 0, 0, 5, 0, 0, 0, 's', 'e', 'v', 'e', 'n', 0, 0, 0};
    ASSERT_GE(bytes.size(), sizeof(tail));
    EXPECT_EQ(0, std::memcmp(bytes.data() + bytes.size() - sizeof(tail), tail, sizeof(tail)));

    Avatar& copy = ReadBack(bytes);
    const AvatarConstant* constant = copy.GetAsset();
    ASSERT_NE(constant, nullptr);
    EXPECT_FALSE(copy.IsHuman());
    ASSERT_FALSE(constant->m_AvatarSkeleton.IsNull());
    EXPECT_EQ(constant->m_AvatarSkeleton->m_Count, 0u);
    EXPECT_EQ(constant->m_DefaultPose->m_Count, 0u);
    ASSERT_FALSE(constant->m_Human.IsNull());
    EXPECT_EQ(constant->m_Human->m_ArmTwist, Kinetra::human::Human().m_ArmTwist);
    EXPECT_EQ(constant->m_Human->m_HumanBoneMass[0], Kinetra::human::Human().m_HumanBoneMass[0]);
    EXPECT_EQ(constant->m_RootMotionBoneIndex, -1);
    EXPECT_EQ(constant->m_RootMotionBoneX, math::xform());
    EXPECT_EQ(copy.StringFromID(3), "three");
    EXPECT_EQ(console.Count("is damaged"), 0);
}

TEST_F(AvatarTest, DamagedAvatarsLoadEmptyWithAMessage)
{
    struct Case
    {
        const char* name;
        std::function<void(AvatarConstant&)> damageConstant;
        std::function<void(std::vector<uint8_t>&)> damageBytes;
        const char* message;
    };
    const Case cases[] = {
        {"parent after its node", [](AvatarConstant& c) { c.m_AvatarSkeleton->m_Node.Get()[3].m_ParentId = 9; },
         nullptr, "parent does not come before it"},
        {"axes", [](AvatarConstant& c) { c.m_AvatarSkeleton->m_Node.Get()[2].m_AxesId = 40; }, nullptr,
         "axes outside the skeleton"},
        {"short pose", [](AvatarConstant& c) { c.m_DefaultPose->m_Count = 3; }, nullptr, "another node count"},
        {"human bone", [](AvatarConstant& c) { c.m_Human->m_HumanBoneIndex[5] = 20; }, nullptr,
         "human bone outside"},
        {"node map", [](AvatarConstant& c) { c.m_HumanSkeletonIndexArray.Get()[2] = 77; }, nullptr,
         "human node map outside"},
        {"root motion bone", [](AvatarConstant& c) { c.m_RootMotionBoneIndex = 20; }, nullptr,
         "root-motion bone outside"},
        // One id fewer than nodes (the last id and the count after the 20
        // nodes of 8 bytes): the skeleton keeps 19 nodes, its poses 20.
        {"ids short of the nodes", nullptr,
         [](std::vector<uint8_t>& bytes) {
             const size_t idCount = 16 + 4 + 20 * 8;
             const int32_t ids = 19;
             std::memcpy(bytes.data() + idCount, &ids, 4);
             const auto last = bytes.begin() + std::ptrdiff_t(idCount + 4 + 19 * 4);
             bytes.erase(last, last + 4);
         },
         "a pose of another node count"},
        {"truncated", nullptr, [](std::vector<uint8_t>& bytes) { bytes.resize(bytes.size() / 2); },
         "counts beyond the stored bytes"},
        // The avatar skeleton's node count, after the name (count, six
        // letters, two alignment bytes) and the size hint.
        {"huge node count", nullptr,
         [](std::vector<uint8_t>& bytes) {
             const int32_t huge = 0x3FFFFFFF;
             std::memcpy(bytes.data() + 16, &huge, 4);
         },
         "counts beyond the stored bytes"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        console.lines.clear();
        std::vector<uint8_t> bytes = WriteStoredObject(Generated(c.damageConstant));
        if (c.damageBytes)
            c.damageBytes(bytes);
        Avatar& copy = ReadBack(bytes);
        ASSERT_NE(copy.GetAsset(), nullptr);
        EXPECT_FALSE(copy.IsHuman());
        EXPECT_TRUE(copy.GetAsset()->m_AvatarSkeleton.IsNull());
        EXPECT_TRUE(copy.GetTOS().empty());
        EXPECT_EQ(1, console.Count("Avatar 'Jockey' is damaged")) << ::testing::PrintToString(console.Lines());
        EXPECT_EQ(1, console.Count(c.message)) << ::testing::PrintToString(console.Lines());
        // The avatar read next is whole.
        Avatar& good = ReadBack(WriteStoredObject(Generated()));
        EXPECT_TRUE(good.IsHuman());
    }
    // A hand bone past the human skeleton, written through the hand.
    console.lines.clear();
    Avatar& handed = Generated();
    Kinetra::hand::Hand* hand = handed.GetAllocator().Construct<Kinetra::hand::Hand>(4);
    hand->m_HandBoneIndex[3] = 25;
    handed.GetAsset()->m_Human->m_RightHand = hand;
    EXPECT_FALSE(ReadBack(WriteStoredObject(handed)).IsHuman());
    EXPECT_EQ(1, console.Count("hand bone outside the human skeleton"));
    // A size hint far beyond the stored bytes reserves nothing of its own.
    console.lines.clear();
    Avatar& huge = Generated();
    huge.SetAvatarSize(0x7FFFFFFF);
    Avatar& copy = ReadBack(WriteStoredObject(huge));
    EXPECT_TRUE(copy.IsHuman());
    EXPECT_LT(copy.GetAllocator().GetBlockCapacity(0), 1u << 20);
}

TEST_F(AvatarTest, OlderFieldNamesAreAccepted)
{
    const bool ownsRegistry = GetAllowNameConversions() == nullptr;
    if (ownsRegistry)
        InitializeGlobalNameConversion();
    AvatarConstant::InitializeClass();
    const AllowNameConversions::OldNames* skeleton =
        GetAllowNameConversions()->Find("AvatarConstant", "m_AvatarSkeleton");
    const AllowNameConversions::OldNames* pose =
        GetAllowNameConversions()->Find("AvatarConstant", "m_AvatarSkeletonPose");
    EXPECT_TRUE(skeleton != nullptr && skeleton->count("m_Skeleton") == 1);
    EXPECT_TRUE(pose != nullptr && pose->count("m_SkeletonPose") == 1);
    if (ownsRegistry)
        CleanupGlobalNameConversion();
}

TEST_F(AvatarTest, ConsistencyRebuildsTheNodeMapOnlyWhenItsCountIsOff)
{
    Avatar& avatar = Generated();
    AvatarConstant& constant = *avatar.GetAsset();
    // Wrong entries of the right count stay.
    constant.m_HumanSkeletonIndexArray.Get()[5] = 2;
    avatar.CheckConsistency();
    EXPECT_EQ(constant.m_HumanSkeletonIndexArray.Get()[5], 2);
    // Any other count is rebuilt whole from the node ids.
    constant.m_HumanSkeletonIndexCount = 4;
    avatar.CheckConsistency();
    ASSERT_EQ(constant.m_HumanSkeletonIndexCount, HumanoidBuilder::kNodeCount);
    for (uint32_t i = 0; i < HumanoidBuilder::kNodeCount; ++i)
        EXPECT_EQ(constant.m_HumanSkeletonIndexArray.Get()[i], int32_t(i));
    // A human skeleton without nodes is not human: nothing to repair.
    constant.m_HumanSkeletonIndexCount = 4;
    constant.m_Human->m_Skeleton->m_Count = 0;
    EXPECT_FALSE(avatar.IsHuman());
    avatar.CheckConsistency();
    EXPECT_EQ(constant.m_HumanSkeletonIndexCount, 4u);
}

TEST_F(AvatarTest, AnimatorsFindTheirAvatarRootAndHearOfItsEnd)
{
    Avatar& avatar = Generated();
    // Rider - Holder - Hips ...: the skeleton starts below Holder.
    Transform& rider = NewRoot("Rider");
    Transform& holder = AddChild(rider, "Holder");
    AddHumanoid(holder);
    Animator& first = AddAnimator(rider, &avatar);
    Transform& other = NewRoot("Other");
    AddHumanoid(other);
    Animator& second = AddAnimator(other, &avatar);
    EXPECT_EQ(first.GetAvatarRoot(), &holder);
    EXPECT_EQ(second.GetAvatarRoot(), &other);
    EXPECT_EQ(avatar.GetUsers().GetSize(), 2u);
    // Awoken again, the users drop their data and leave the list.
    avatar.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(avatar.GetUsers().GetSize(), 0u);
    EXPECT_EQ(first.GetAvatarRoot(), &rider);

    first.AwakeFromLoad(kDefaultAwakeFromLoad);
    second.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(first.GetAvatarRoot(), &holder);
    ASSERT_EQ(avatar.GetUsers().GetSize(), 2u);
    // Both hear of its end while they walk out of the list.
    DestroySingleObject(&avatar);
    EXPECT_EQ(first.GetAvatarRoot(), &rider);
    EXPECT_EQ(second.GetAvatarRoot(), &other);
    // Nothing left to find: its own transform.
    first.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(first.GetAvatarRoot(), &rider);
}

TEST_F(AvatarTest, HumanTraitNamesTheBonesAndMuscles)
{
    ASSERT_NE(HumanTrait::m_BoneName, nullptr);
    ASSERT_NE(HumanTrait::m_MuscleName, nullptr);
    const std::vector<std::string>& bones = *HumanTrait::m_BoneName;
    const std::vector<std::string>& muscles = *HumanTrait::m_MuscleName;
    ASSERT_EQ(bones.size(), 54u);
    ASSERT_EQ(muscles.size(), 92u);
    struct Entry
    {
        const std::vector<std::string>* list;
        size_t index;
        const char* name;
    };
    const Entry entries[] = {
        {&bones, 0, "Hips"},
        {&bones, 23, "Jaw"},
        {&bones, 24, "Left Thumb Proximal"},
        {&bones, 38, "Left Little Distal"},
        {&bones, 39, "Right Thumb Proximal"},
        {&bones, 53, "Right Little Distal"},
        {&muscles, 0, "Spine Front-Back"},
        {&muscles, 51, "Right Hand In-Out"},
        {&muscles, 52, "Left Thumb 1 Stretched"},
        {&muscles, 53, "Left Thumb Spread"},
        {&muscles, 71, "Left Little 3 Stretched"},
        {&muscles, 72, "Right Thumb 1 Stretched"},
        {&muscles, 91, "Right Little 3 Stretched"},
    };
    for (const Entry& e : entries)
        EXPECT_EQ((*e.list)[e.index], e.name) << e.index;
    // Indices outside the hand give the side alone.
    EXPECT_EQ(HumanTrait::GetFingerName(15, true), "Left ");
    EXPECT_EQ(HumanTrait::GetFingerName(-1, false), "Right ");
    EXPECT_EQ(HumanTrait::GetFingerMuscleName(20, false), "Right ");
    EXPECT_EQ(HumanTrait::GetFingerMuscleName(19, false), "Right Little 3 Stretched");
}

// Root, Hips, Hips/Spine.
struct SmallSkeleton
{
    Kinetra::skeleton::Node nodes[3] = {{-1, -1}, {0, -1}, {1, -1}};
    uint32_t ids[3] = {0, Kinetra::crc32("Hips"), Kinetra::crc32("Hips/Spine")};
    Kinetra::skeleton::Skeleton skeleton;
    SmallSkeleton()
    {
        skeleton.m_Count = 3;
        skeleton.m_Node = nodes;
        skeleton.m_ID = ids;
    }
};

TEST_F(AvatarTest, RootSearchFindsTheBestMatchEarliestFirst)
{
    EXPECT_EQ(~AppendPathToHash(kEmptyPathHash, "Hips"), Kinetra::crc32("Hips"));
    EXPECT_EQ(~AppendPathToHash(AppendPathToHash(kEmptyPathHash, "Hips"), "Spine"), Kinetra::crc32("Hips/Spine"));

    SmallSkeleton small;
    // A - B - Hips - Spine: B's name does not start the path, B scores 2.
    Transform& a = NewRoot("A");
    Transform& b = AddChild(a, "B");
    Transform& hips = AddChild(b, "Hips");
    AddChild(hips, "Spine");
    EXPECT_EQ(HiearchyMatches(a, small.skeleton, 0, kEmptyPathHash), 0);
    EXPECT_EQ(HiearchyMatches(b, small.skeleton, 0, kEmptyPathHash), 2);
    EXPECT_EQ(FindAvatarRoot(small.skeleton, nullptr, 0, a, true), &b);

    // Two siblings that both reproduce it: the earlier wins.
    Transform& c = NewRoot("C");
    Transform& first = AddChild(c, "First");
    Transform& second = AddChild(c, "Second");
    AddChild(AddChild(first, "Hips"), "Spine");
    AddChild(AddChild(second, "Hips"), "Spine");
    EXPECT_EQ(FindAvatarRoot(small.skeleton, nullptr, 0, c, true), &first);

    // A missing node stops its own subtree only.
    HumanoidBuilder::Proportions p;
    Kinetra::memory::ChainedAllocator alloc;
    const Kinetra::skeleton::Skeleton* humanoid = HumanoidBuilder::Skeleton(alloc, p);
    Transform& d = NewRoot("D");
    std::vector<Transform*> made;
    AddHumanoid(d, &made);
    EXPECT_EQ(HiearchyMatches(d, *humanoid, 0, kEmptyPathHash), int(HumanoidBuilder::kNodeCount) - 1);
    Vexel::DestroyObjectHighLevel(&made[2]->GetGameObject()); // LeftUpperLeg with its leg
    EXPECT_EQ(HiearchyMatches(d, *humanoid, 0, kEmptyPathHash), int(HumanoidBuilder::kNodeCount) - 4);

    // Nothing matching: none.
    Transform& e = NewRoot("E");
    AddChild(e, "Tail");
    EXPECT_EQ(FindAvatarRoot(small.skeleton, nullptr, 0, e, true), nullptr);
    // A skeleton of its root alone matches nothing.
    Kinetra::skeleton::Skeleton rootOnly = small.skeleton;
    rootOnly.m_Count = 1;
    EXPECT_EQ(FindAvatarRoot(rootOnly, nullptr, 0, a, true), nullptr);
}

TEST_F(AvatarTest, RootSearchWithoutAHierarchyComparesChildNames)
{
    SmallSkeleton small;
    const uint32_t names[3] = {Kinetra::crc32("Hips"), Kinetra::crc32("Spine"), Kinetra::crc32("Chest")};
    Transform& root = NewRoot("Root");
    Transform& flat = AddChild(root, "Flat");
    AddChild(flat, "Hips");
    AddChild(flat, "Spine");
    AddChild(flat, "Tail");
    EXPECT_EQ(HiearchyMatchesOpt(flat, small.skeleton, names, 3), 2);
    EXPECT_EQ(FindAvatarRoot(small.skeleton, names, 3, root, false), &flat);
    // Only as many ids as the skeleton has nodes, and as were stored.
    Kinetra::skeleton::Skeleton one = small.skeleton;
    one.m_Count = 1;
    EXPECT_EQ(HiearchyMatchesOpt(flat, one, names, 3), 1);
    EXPECT_EQ(HiearchyMatchesOpt(flat, small.skeleton, names, 1), 1);
    EXPECT_EQ(HiearchyMatchesOpt(flat, small.skeleton, nullptr, 3), 0);
}
}
