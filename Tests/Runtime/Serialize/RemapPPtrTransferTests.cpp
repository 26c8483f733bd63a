// The remap visitor: which pointers the functor sees, with which flags,
// whether answers are written back, and the strong-reference collection.
#include <gtest/gtest.h>

#include "Tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "Tests/Runtime/Serialize/TransferTestHelpers.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Serialize_RemapPPtrTransferTests
{
using namespace TransferTestHelpers;

namespace
{
struct Holder
{
    std::vector<PPtr<SerializeTestAsset>> pointers;
    int plain = 3;
    std::string text = "t";
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(plain, "plain");
        transfer.Transfer(text, "text");
        transfer.Transfer(pointers, "pointers", kStrongReference);
    }
};

class RemapPPtrTransferTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { SerializeTestAsset::RegisterClass(); }
};
}

TEST_F(RemapPPtrTransferTest, PointerInsideAnArrayPushedStrongGetsTheStrongFlag)
{
    Holder holder;
    holder.pointers = {PPtr<SerializeTestAsset>(2), PPtr<SerializeTestAsset>(0)};
    RecordingFunctor functor;
    RemapPPtrTransfer transfer(0, false);
    transfer.SetGenerateIDFunctor(&functor);
    transfer.Transfer(holder, "holder", 0x1);
    EXPECT_EQ(functor.calls, Calls({{2, 0x41u}, {0, 0x41u}}));
    // Write back off: nothing changes.
    EXPECT_EQ(holder.pointers[0].GetInstanceID(), 2);
    EXPECT_EQ(transfer.GetMetaFlags(), 0u);
}

TEST_F(RemapPPtrTransferTest, WriteBackStoresTheAnswers)
{
    SerializeTestAsset* asset = NewObject<SerializeTestAsset>();
    asset->m_Other = PPtr<SerializeTestAsset>(4);
    asset->m_Links = {PPtr<SerializeTestAsset>(6)};
    asset->m_Weak.SetInstanceID(8);
    RecordingFunctor functor;
    RemapPPtrTransfer transfer(kCloneTransfer, true);
    transfer.SetGenerateIDFunctor(&functor);
    asset->VirtualRedirectTransfer(transfer);
    EXPECT_EQ(functor.calls, Calls({{4, kStrongReference}, {6, 0u}, {8, 0u}}));
    EXPECT_EQ(asset->m_Other.GetInstanceID(), 1004);
    EXPECT_EQ(asset->m_Links[0].GetInstanceID(), 1006);
    // An unresolved immediate pointer: seen without bit 0, stored with it.
    EXPECT_FALSE(asset->m_Weak.IsResolved());
    EXPECT_EQ(asset->m_Weak.GetInstanceID(), 1008);
}

TEST_F(RemapPPtrTransferTest, MapKeysAndValuesAreVisitedInPlace)
{
    std::map<int, PPtr<SerializeTestAsset>> table = {{1, PPtr<SerializeTestAsset>(10)}};
    RecordingFunctor functor;
    RemapPPtrTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&functor);
    transfer.Transfer(table, "table");
    EXPECT_EQ(functor.calls, Calls({{10, 0u}}));
    EXPECT_EQ(table[1].GetInstanceID(), 1010);
}

TEST_F(RemapPPtrTransferTest, CollectingFollowsStrongReferencesOnceEach)
{
    SerializeTestAsset* a = NewObject<SerializeTestAsset>();
    SerializeTestAsset* b = NewObject<SerializeTestAsset>();
    SerializeTestAsset* weak = NewObject<SerializeTestAsset>();
    a->m_Other = b;
    b->m_Other = a;
    // Neither collected nor followed: no strong flag.
    a->m_Links = {PPtr<SerializeTestAsset>(weak)};
    std::set<int> ids;
    CollectPPtrs(*a, &ids);
    EXPECT_EQ(ids, std::set<int>({a->GetInstanceID(), b->GetInstanceID()}));
}

TEST_F(RemapPPtrTransferTest, NullAndMissingPointersAreNotCollected)
{
    SerializeTestAsset* a = NewObject<SerializeTestAsset>();
    a->m_Other = PPtr<SerializeTestAsset>(0);
    std::set<int> ids;
    CollectPPtrs(*a, &ids);
    EXPECT_EQ(ids, std::set<int>({a->GetInstanceID()}));

    a->m_Other = PPtr<SerializeTestAsset>(123456);
    ids.clear();
    CollectPPtrs(*a, &ids);
    EXPECT_EQ(ids, std::set<int>({a->GetInstanceID()}));
}

TEST_F(RemapPPtrTransferTest, CollectingLoadsAStronglyReferencedObjectThroughTheLoader)
{
    const int stored = persistentManager.AddFileObject("level.assets", 3, SerializeTestAsset::kClassID);
    SerializeTestAsset* a = NewObject<SerializeTestAsset>();
    a->m_Other = PPtr<SerializeTestAsset>(stored);
    std::set<int> ids;
    CollectPPtrs(*a, &ids);
    EXPECT_EQ(ids, std::set<int>({a->GetInstanceID(), stored}));
    EXPECT_EQ(persistentManager.readCalls, std::vector<int>({stored}));
}
}  // namespace file_Runtime_Serialize_RemapPPtrTransferTests
