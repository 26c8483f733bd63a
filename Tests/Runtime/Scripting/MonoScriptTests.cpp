// Script assets: names, initialisation from a class, their method cache
// (built on waking, shared by the scripts of one class), the run-time
// script set and its searches, and the stored form.
#include "Tests/Runtime/Scripting/ScriptManagerTestSupport.h"

#include "External/MurmurHash/MurmurHash2.h"
#include "Tests/Runtime/Serialize/RedirectRoundTripSupport.h"

namespace ScriptManagerTest
{
namespace
{
// Checks script assets from naming through waking to storage. A script becomes ready by one of two
// routes: Init followed by AwakeFromLoad, bundled in the helper, or
// CreateMonoScriptFromScriptingType, which also enters it in the manager's run-time set. Both
// routes end at a cache that the manager keeps under a key hashed from assembly, namespace and
// class, so scripts of one class meet at the same cache. The tests read this shared state straight
// from the fixture's manager, and their order of calls matters wherever references or set entries
// are counted.
class MonoScriptTest : public ScriptManagerFixture
{
protected:
    // A script asset as loading makes it: names set, then woken.
    MonoScript* LoadedScript(const char* className, const char* nameSpace, const char* assembly,
                             AwakeFromLoadMode mode = kDidLoadFromDisk)
    {
        // Init has to come before waking, because waking looks the class up by the names that Init
        // stores. The text is left empty and the editor flag false.
        MonoScript* script = NewObject<MonoScript>();
        script->Init("", className, nameSpace, assembly, false);
        script->AwakeFromLoad(mode);
        return script;
    }
};

TEST_F(MonoScriptTest, FullClassNameJoinsANonEmptyNamespaceWithAPoint)
{
    struct Case
    {
        const char* className;
        const char* nameSpace;
        const char* fullName;
    };
    const Case cases[] = {{"PubF", "", "PubF"}, {"Walker", "Tests", "Tests.Walker"}, {"Bar", "A.B", "A.B.Bar"}};
    for (const Case& c : cases)
    {
        MonoScript* script = NewObject<MonoScript>();
        script->Init("", c.className, c.nameSpace, "Game.dll", false);
        EXPECT_EQ(c.fullName, script->GetScriptFullClassName());
        EXPECT_EQ(c.className, script->GetScriptClassName());
    }
}

TEST_F(MonoScriptTest, ClassIdTextsNameAssemblyNamespaceAndClass)
{
    // An empty namespace still keeps its place between the two colons, unlike in the full class
    // name, where its separator disappears.
    EXPECT_EQ("Assembly-CSharp.dll::PubF", BuildScriptClassId("Assembly-CSharp.dll", "", "PubF"));
    EXPECT_EQ("ScriptingTests.dll:Tests:Walker", BuildScriptClassId(&Walker::StaticScriptClass()));
    const std::string text = "ScriptingTests.dll:Tests:Walker";
    // The key is the hash of the id text under a fixed seed, taken over its 31 characters without
    // a terminator. A change to the id's format, the seed or the length would therefore change the
    // key.
    EXPECT_EQ(MurmurHash2A(text.data(), text.size(), 0xd00dd00du), ScriptClassKey(&Walker::StaticScriptClass()));
    // A null class has a key too: the 13 characters of ClassNotFound are hashed in place of an id.
    EXPECT_EQ(MurmurHash2A("ClassNotFound", 13, 0xd00dd00du), ScriptClassKey(nullptr));
    EXPECT_NE(ScriptClassKey(&Walker::StaticScriptClass()), ScriptClassKey(&Sprinter::StaticScriptClass()));
}

TEST_F(MonoScriptTest, WakingFindsTheClassAndItsScriptType)
{
    struct Case
    {
        const char* className;
        ScriptingClassPtr klass;
        int scriptType;
    };
    // The last two rows differ in kind: NotAScript is found but has an unsuitable base, while
    // Missing is not found, so its class is null and its type says that nothing is assigned.
    const Case cases[] = {
        {"Walker", &Walker::StaticScriptClass(), kScriptTypeMonoBehaviourDerived},
        {"Settings", &Settings::StaticScriptClass(), kScriptTypeScriptableObjectDerived},
        {"NotAScript", &NotAScript::StaticScriptClass(), kScriptTypeClassNotDerivedFromMonoBehaviour},
        {"Missing", nullptr, kScriptTypeNothingAssigned},
    };
    for (const Case& c : cases)
    {
        MonoScript* script = LoadedScript(c.className, "Tests", "ScriptingTests.dll");
        // A cache is built even when no class is found, so having a cache does not prove that
        // there is a class; GetClass must be tested for that.
        ASSERT_NE(nullptr, script->GetScriptCache()) << c.className;
        EXPECT_EQ(c.klass, script->GetClass()) << c.className;
        EXPECT_EQ(c.scriptType, script->GetScriptType()) << c.className;
    }
}

// In threaded mode AwakeFromLoad leaves the building of the cache to AwakeFromLoadThreaded. The
// helper calls only the former, so the script stays without a cache until the second call is made
// explicitly.
TEST_F(MonoScriptTest, AScriptWokenOnTheLoadingThreadIsNotRebuiltOnTheMainThread)
{
    MonoScript* script = LoadedScript("Walker", "Tests", "ScriptingTests.dll", kDidLoadThreaded);
    EXPECT_EQ(nullptr, script->GetScriptCache());
    // Both getters can be called before the cache exists: the type then reads -1 and the class
    // null.
    EXPECT_EQ(-1, script->GetScriptType());
    EXPECT_EQ(nullptr, script->GetClass());
    script->AwakeFromLoadThreaded();
    EXPECT_EQ(&Walker::StaticScriptClass(), script->GetClass());
}

// One call does the work of Init and waking, with the names taken from the class, and registers
// the script besides. The text stays empty, the hash and execution order are 0, and the editor
// flag is false.
TEST_F(MonoScriptTest, CreatingFromAClassInitialisesRegistersAndBuildsTheCache)
{
    MonoScript* script = CreateMonoScriptFromScriptingType(&Walker::StaticScriptClass());
    EXPECT_NE(0, script->GetInstanceID());
    EXPECT_EQ("Walker", script->GetScriptClassName());
    EXPECT_EQ("Tests", script->GetNameSpace());
    EXPECT_EQ("ScriptingTests.dll", script->GetAssemblyName());
    EXPECT_EQ("", script->GetScriptText());
    EXPECT_EQ(0u, script->GetPropertiesHash());
    EXPECT_EQ(0, script->GetExecutionOrder());
    EXPECT_FALSE(script->IsEditorScript());
    EXPECT_EQ(&Walker::StaticScriptClass(), script->GetClass());
    EXPECT_EQ(1u, manager->m_Scripts.count(PPtr<MonoScript>(script)));
    EXPECT_EQ(script, MonoScriptManager::FindRuntimeScript(&Walker::StaticScriptClass()));
}

TEST_F(MonoScriptTest, ScriptsOfOneClassShareOneCacheThatDiesWithTheLast)
{
    MonoScript* first = CreateMonoScriptFromScriptingType(&Walker::StaticScriptClass());
    // This script takes the other route, through names and waking, and must still arrive at the
    // same cache.
    MonoScript* second = LoadedScript("Walker", "Tests", "ScriptingTests.dll");
    MonoScriptCache* cache = first->GetScriptCache();
    ASSERT_EQ(cache, second->GetScriptCache());
    EXPECT_EQ(3, cache->RefCount());  // the registry and the two scripts
    EXPECT_EQ(cache, manager->GetMonoScriptCache(cache->key));

    // The key is copied while the cache is alive, because the last lookup happens after the cache
    // has gone.
    const uint32_t key = cache->key;
    DestroySingleObject(first);
    EXPECT_EQ(cache, manager->GetMonoScriptCache(key));
    // One less than the 3 before. The class and its methods stay usable for the remaining script.
    EXPECT_EQ(2, cache->RefCount());
    EXPECT_EQ(&Walker::StaticScriptClass(), second->GetClass());
    EXPECT_FALSE(cache->GetMethod(MonoScriptCache::kUpdate).IsNull());

    // This takes the count from 2 to the registry's own 1. The registry's reference alone does not
    // keep a cache, so its entry goes as well.
    DestroySingleObject(second);
    EXPECT_EQ(nullptr, manager->GetMonoScriptCache(key));
}

TEST_F(MonoScriptTest, RebuildingSwapsTheCacheAndReleasesTheOldOne)
{
    MonoScript* script = LoadedScript("Walker", "Tests", "ScriptingTests.dll");
    const uint32_t walkerKey = script->GetScriptCache()->key;
    script->Rebuild(&Runner::StaticScriptClass());
    EXPECT_EQ(&Runner::StaticScriptClass(), script->GetClass());
    // Apart from the registry, this script was the only holder of the Walker cache, so the swap
    // must also clear the entry under the old key.
    EXPECT_EQ(nullptr, manager->GetMonoScriptCache(walkerKey));
    // One reference for the registry and one for the script. A 3 here would mean that rebuilding
    // took a reference too many.
    EXPECT_EQ(2, script->GetScriptCache()->RefCount());
}

TEST_F(MonoScriptTest, RuntimeScriptsAreFoundByNameOrClassInInstanceIDOrder)
{
    MonoScript* walker = CreateMonoScriptFromScriptingType(&Walker::StaticScriptClass());
    MonoScript* runner = CreateMonoScriptFromScriptingType(&Runner::StaticScriptClass());
    MonoScript* secondWalker = CreateMonoScriptFromScriptingType(&Walker::StaticScriptClass());
    // Ids count down from -12, so the later script comes first in the set.
    ASSERT_LT(secondWalker->GetInstanceID(), walker->GetInstanceID());
    // Two entries match and the search returns the first. The set runs in ascending id order, so
    // that is the script created last.
    EXPECT_EQ(secondWalker, MonoScriptManager::FindRuntimeScript("Walker"));
    EXPECT_EQ(runner, MonoScriptManager::FindRuntimeScript("Runner"));
    // Names are compared with regard to case.
    EXPECT_EQ(nullptr, MonoScriptManager::FindRuntimeScript("walker"));
    EXPECT_EQ(nullptr, MonoScriptManager::FindRuntimeScript("Nobody"));
    EXPECT_EQ(runner, MonoScriptManager::FindRuntimeScript(&Runner::StaticScriptClass()));
    // The search by class is exact: Sprinter derives from Walker, yet the Walker scripts do not
    // answer for it.
    EXPECT_EQ(nullptr, MonoScriptManager::FindRuntimeScript(&Sprinter::StaticScriptClass()));
    EXPECT_EQ(nullptr, MonoScriptManager::FindRuntimeScript(ScriptingClassPtr()));
}

TEST_F(MonoScriptTest, SearchesDropScriptsThatNoLongerExist)
{
    MonoScript* walker = CreateMonoScriptFromScriptingType(&Walker::StaticScriptClass());
    MonoScript* runner = CreateMonoScriptFromScriptingType(&Runner::StaticScriptClass());
    // Taken while the script lives, so that it can still serve as a key into the set after the
    // destruction.
    const PPtr<MonoScript> walkerPointer(walker);
    DestroySingleObject(walker);
    // Destroying a script does not touch the set, so the dead entry is still counted until a
    // search comes across it.
    ASSERT_EQ(2u, manager->m_Scripts.size());
    // The search itself erases the dead entry it meets, taking the set from 2 entries to 1. A
    // lookup can therefore change the size of m_Scripts.
    EXPECT_EQ(nullptr, MonoScriptManager::FindRuntimeScript("Walker"));
    EXPECT_EQ(0u, manager->m_Scripts.count(walkerPointer));
    EXPECT_EQ(1u, manager->m_Scripts.size());
    EXPECT_EQ(runner, MonoScriptManager::FindRuntimeScript("Runner"));
}

TEST_F(MonoScriptTest, RegisteringAScriptTwiceKeepsOneEntry)
{
    MonoScript* script = CreateMonoScriptFromScriptingType(&Walker::StaticScriptClass());
    // Creation has already registered the script, and the set holds one entry per script, so this
    // call adds nothing.
    MonoScriptManager::RegisterRuntimeScript(*script);
    EXPECT_EQ(1u, manager->m_Scripts.size());
}

TEST_F(MonoScriptTest, StoredFormHoldsTheNamesButNotTheText)
{
    MonoScript* source = NewObject<MonoScript>();
    source->SetName("Walker");
    source->Init("class Walker {}", "Walker", "Tests", "ScriptingTests.dll", true);
    MonoScript* copy = NewObject<MonoScript>();
    // A string takes a four-byte length, its characters and padding to a multiple of four: Tests
    // takes 4 + 5 + 3 = 12 and ScriptingTests.dll 4 + 18 + 2 = 24. The whole comes to 69 bytes, an
    // odd number because nothing is padded after the closing bool.
    const std::vector<uint8_t> bytes = WriteThenRead(*source, *copy);
    EXPECT_EQ("Walker", std::string(copy->GetName()));
    EXPECT_EQ("Walker", copy->GetScriptClassName());
    EXPECT_EQ("Tests", copy->GetNameSpace());
    EXPECT_EQ("ScriptingTests.dll", copy->GetAssemblyName());
    EXPECT_TRUE(copy->IsEditorScript());
    EXPECT_EQ("", copy->GetScriptText());
    // name (4 + 6 + 2 padding), order, hash, three names each padded, bool.
    EXPECT_EQ(12u + 4 + 4 + (4 + 8) + (4 + 8) + (4 + 20) + 1, bytes.size());
}

TEST_F(MonoScriptTest, IsATextAssetWhoseClassNameIsTheScriptsOwn)
{
    EXPECT_EQ(TextAsset::kClassID, Object::GetSuperClassID(MonoScript::kClassID));
    EXPECT_TRUE(Object::IsDerivedFromClassID(MonoScript::kClassID, TextAsset::kClassID));
    MonoScript* script = NewObject<MonoScript>();
    script->Init("class Walker {}", "Walker", "Tests", "ScriptingTests.dll", false);
    // Calls through the base reference must reach the script's own data: the class name is the one
    // given to Init, and text set through the base is what GetScriptText returns.
    TextAsset& asset = *script;
    EXPECT_EQ("class Walker {}", asset.GetScript());
    EXPECT_EQ("Walker", asset.GetScriptClassName());
    EXPECT_TRUE(asset.SetScript("class Runner {}"));
    EXPECT_EQ("class Runner {}", script->GetScriptText());
    // A plain text asset names no class.
    EXPECT_EQ("", NewObject<TextAsset>()->GetScriptClassName());
}

TEST_F(MonoScriptTest, TypeTreeHasVersionFourAndHiddenFields)
{
    MonoScript* script = NewObject<MonoScript>();
    const TypeTree tree = GenerateRootedTypeTree(*script, "MonoScript");
    EXPECT_EQ(4, tree.m_Version);
    struct Case
    {
        const char* path;
        const char* type;
        uint32_t metaFlag;
    };
    const Case cases[] = {
        {"m_ExecutionOrder", "int", 16},     {"m_PropertiesHash", "unsigned int", 16},
        {"m_ClassName", "string", 16},       {"m_Namespace", "string", 16},
        {"m_AssemblyName", "string", 16},    {"m_IsEditorScript", "bool", 1},
    };
    for (const Case& c : cases)
    {
        const TypeTree* node = FindAttributeInTypeTreeNoArrays(tree, c.path);
        // Stops the test here, as the node is dereferenced in the checks below.
        ASSERT_NE(nullptr, node) << c.path;
        EXPECT_EQ(c.type, node->m_Type) << c.path;
        // The mask keeps only the expected bit, so a node may carry other flags without failing
        // the row.
        EXPECT_EQ(c.metaFlag, node->m_MetaFlag & c.metaFlag) << c.path;
    }
    // The inherited name is part of the tree but the inherited text is not, which agrees with the
    // stored form leaving the text out.
    EXPECT_EQ("string", TypeAt(tree, "m_Name"));
    EXPECT_EQ("<missing>", TypeAt(tree, "m_Script"));
}
}
}
