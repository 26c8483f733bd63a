// A script component's binary read binds the script it read: the component
// read from bytes that name a script asset runs that asset's class, with a
// new instance, also when it ran another script before; other visitors
// leave the binding alone.
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Tests/Runtime/Scripting/MonoBehaviourTestSupport.h"

namespace MonoBehaviourTest
{
namespace
{
class MonoBehaviourTransferTest : public MonoBehaviourFixture
{
protected:
    MonoScript& NewScriptAsset(ScriptingClassPtr klass)
    {
        MonoScript& script = *NewObject<MonoScript>();
        script.Init(klass);
        script.Rebuild(klass);
        return script;
    }

    // Writes the source with the engine's binary writer and reads the
    // bytes into the target with its binary reader.
    static void CopyThroughBytes(MonoBehaviour& source, MonoBehaviour& target)
    {
        BlockMemoryCacheWriter memory(kMemTempAlloc);
        StreamedBinaryWrite<false> writer;
        writer.Init(kNoTransferInstructionFlags, BuildTargetSelection{});
        writer.GetCachedWriter().InitWrite(memory);
        source.VirtualRedirectTransfer(writer);
        writer.GetCachedWriter().CompleteWriting();

        MemoryCacherReadBlocks blocks(memory.GetCacheBlocks(), static_cast<int>(memory.GetFileLength()),
                                      BlockMemoryCacheWriter::kBlockSize);
        StreamedBinaryRead<false> reader;
        reader.GetCachedReader().InitRead(blocks, 0, memory.GetFileLength(), kMemTempAlloc.label);
        target.VirtualRedirectTransfer(reader);
        reader.GetCachedReader().End();
    }
};

TEST_F(MonoBehaviourTransferTest, ABinaryReadBindsTheScriptItReadWithANewInstance)
{
    struct Case
    {
        const char* title;
        ScriptingClassPtr before;  // the class the reading component ran; null: none
    };
    const Case cases[] = {{"unbound component", nullptr},
                          {"component of another script", &Listener::StaticScriptClass()}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        MonoScript& script = NewScriptAsset(&Lifecycle::StaticScriptClass());
        MonoBehaviour& written = *NewObject<MonoBehaviour>();
        written.SetScript(PPtr<MonoScript>(&script));
        ScriptingObjectPtr writtenInstance = written.GetInstance();
        ASSERT_TRUE(writtenInstance);

        MonoBehaviour& read = *NewObject<MonoBehaviour>();
        if (c.before != nullptr)
            read.SetScript(PPtr<MonoScript>(&NewScriptAsset(c.before)));
        const ScriptingObjectPtr oldInstance = read.GetInstance();
        CopyThroughBytes(written, read);

        EXPECT_EQ(script.GetInstanceID(), read.GetScript().GetInstanceID());
        EXPECT_EQ(&Lifecycle::StaticScriptClass(), read.GetClass());
        ScriptingObjectPtr instance = read.GetInstance();
        ASSERT_TRUE(instance);
        EXPECT_EQ(&Lifecycle::StaticScriptClass(), &instance->GetScriptClass());
        EXPECT_NE(writtenInstance.Get(), instance.Get());
        if (oldInstance)
        {
            EXPECT_NE(oldInstance.Get(), instance.Get());
        }
        // Binding wakes nothing: the callbacks wait for the component's
        // own awakening.
        EXPECT_EQ("", TakeTrace());
        EXPECT_FALSE(read.DidAwake());
    }
}

TEST_F(MonoBehaviourTransferTest, AReadOfNoScriptLeavesTheComponentWithoutInstance)
{
    MonoBehaviour& written = *NewObject<MonoBehaviour>();
    MonoBehaviour& read = *NewObject<MonoBehaviour>();
    CopyThroughBytes(written, read);
    EXPECT_TRUE(read.GetScript().IsNull());
    EXPECT_EQ(nullptr, read.GetClass());
    EXPECT_FALSE(read.GetInstance());
}
}  // namespace
}  // namespace MonoBehaviourTest
