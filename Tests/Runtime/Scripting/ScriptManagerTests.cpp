// The script manager: its context slot, the assemblies and class lookup,
// the common script classes with the errors for missing entries, the
// class-id tables and wrappers by class id, the stack-trace log
// preprocessor, and its stored form.
#include "Tests/Runtime/Scripting/ScriptManagerTestSupport.h"

#include <cstring>

#include "Platform/ScriptRuntime/Delegate.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/BoneWeight.h"
#include "ScriptAPI/VexelEngine/CacheIndex.h"
#include "ScriptAPI/VexelEngine/Color.h"
#include "ScriptAPI/VexelEngine/GradientKey.h"
#include "ScriptAPI/VexelEngine/LayerMask.h"
#include "ScriptAPI/VexelEngine/Matrix4x4.h"
#include "ScriptAPI/VexelEngine/Particle.h"
#include "ScriptAPI/VexelEngine/Physics.h"
#include "ScriptAPI/VexelEngine/Physics2D.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "ScriptAPI/VexelEngine/SocialPlatforms.h"
#include "Tests/Runtime/Scripting/ScriptingTestSupport.h"
#include "Tests/Runtime/Serialize/RedirectRoundTripSupport.h"

namespace ScriptManagerTest
{
namespace
{
class ScriptManagerTest : public ScriptManagerFixture
{
};

TEST_F(ScriptManagerTest, TheManagerSitsInItsContextSlotUntilDestroyed)
{
    EXPECT_EQ(manager, GetMonoManagerPtr());
    EXPECT_EQ(manager, &GetScriptingManager());
    EXPECT_EQ(116, MonoManager::kClassID);
    EXPECT_TRUE(Object::IsDerivedFromClassID(116, GlobalGameManager::kClassID));
    // TearDown does not use the manager, so a test may destroy it early. The fixture's pointer
    // keeps its old value and must not be followed afterwards.
    DestroySingleObject(manager);
    EXPECT_EQ(nullptr, GetMonoManagerPtr());
}

TEST_F(ScriptManagerTest, AssembliesOpenByNameAndMissingOnesStayNull)
{
    // An empty name and an unknown one sit in the middle of the list on purpose, to show that
    // neither shifts the entries after it.
    manager->m_AssemblyNames = {"VexelEngine.dll", "", "Missing.dll", "ScriptingTests.dll"};
    // Assigning the names opens nothing by itself; the images follow them once they are loaded
    // again.
    manager->LoadAssemblies();
    ASSERT_EQ(4, manager->GetAssemblyCount());
    ASSERT_NE(nullptr, manager->GetImageFromAssemblyIndex(0));
    EXPECT_EQ("VexelEngine.dll", manager->GetImageFromAssemblyIndex(0)->name);
    EXPECT_EQ(nullptr, manager->GetImageFromAssemblyIndex(1));
    EXPECT_EQ(nullptr, manager->GetImageFromAssemblyIndex(2));
    // The index is the position in the name list, counting the entries that did not open: 3 here,
    // not 1.
    EXPECT_EQ(3, manager->GetAssemblyIndexFromImage(Walker::StaticScriptClass().image));
    // The core library is searched by class lookups without being in the list, so it has no index.
    EXPECT_EQ(-1, manager->GetAssemblyIndexFromImage(vx::ClassRegistry::GetCoreLibrary()));
}

TEST_F(ScriptManagerTest, ClassLookupSearchesTheCoreLibraryThenTheLoadedAssemblies)
{
    // The first argument plays no part: "ignored" names no assembly, yet the classes are found.
    // System.Object comes from the core library, which the name list does not mention.
    EXPECT_EQ(&vx::ScriptObject::StaticScriptClass(), manager->GetScriptingClass("ignored", "System", "Object"));
    EXPECT_EQ(&Walker::StaticScriptClass(), manager->GetScriptingClass("ignored", "Tests", "Walker"));
    EXPECT_EQ(&ScriptRoot::StaticScriptClass(), manager->GetScriptingClass("", "VexelEngine", "Object"));
    EXPECT_EQ(nullptr, manager->GetScriptingClass("", "Tests", "Nobody"));
    // The backend's lookup by full name is this search.
    EXPECT_EQ(&Walker::StaticScriptClass(), scripting_class_from_fullname("ignored", "Tests", "Walker"));

    // Without the test assembly in the list its classes are not found.
    manager->m_AssemblyNames = {"VexelEngine.dll"};
    manager->LoadAssemblies();
    // Passing the right assembly name does not help once that assembly is out of the list, even
    // though its classes are still registered in the program.
    EXPECT_EQ(nullptr, manager->GetScriptingClass("ScriptingTests.dll", "Tests", "Walker"));
    EXPECT_EQ(nullptr, scripting_class_from_fullname("ScriptingTests.dll", "Tests", "Walker"));
    EXPECT_EQ(&ScriptRoot::StaticScriptClass(), scripting_class_from_fullname("", "VexelEngine", "Object"));
}

// Lookups by name answer with the first class of that name in an image, so
// a second registration of a name would silently hide one of the two
// classes (which one depends on the order of static initialisation).
TEST_F(ScriptManagerTest, EveryRegisteredClassIsTheOneItsNameFinds)
{
    // Covers each image linked into the program, not just the two the manager opens. If two
    // classes shared a name, the lookup would return the first for both, and the comparison would
    // fail when the loop reaches the second.
    for (const vx::ScriptImage* image : vx::ClassRegistry::GetImages())
        for (const vx::ScriptClass* klass : image->classes)
            EXPECT_EQ(klass, vx::ClassRegistry::FindClass(*image, klass->nameSpace, klass->name))
                << image->name << ": " << klass->nameSpace << "." << klass->name << " is registered twice";
}

TEST_F(ScriptManagerTest, BuiltinClassesComeFromTheEngineAssemblyOnly)
{
    EXPECT_EQ(&ScriptTransform::StaticScriptClass(), GetBuiltinScriptingClass("Transform", false));
    // Waking the manager has already logged its missing entries; they are dropped so that the next
    // check sees this lookup alone.
    entries.clear();
    // The flag marks the class as optional: a miss is silent with true and logged with false.
    // Walker exists, but in the test assembly and in another namespace, so it counts as missing
    // here.
    EXPECT_EQ(nullptr, GetBuiltinScriptingClass("Walker", true));
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(nullptr, GetBuiltinScriptingClass("Walker", false));
    // One message for two failed lookups, because the first was optional.
    EXPECT_EQ(1, CountMessage("Mono Class Walker couldn't be found! This might lead to random crashes later on!"));
}

TEST_F(ScriptManagerTest, CommonClassesAreFoundWhereTheyExist)
{
    // The table was filled while SetUp woke the manager, so nothing has to be loaded here. Entries
    // are compared by address: each must be the registered class object itself, not just one of
    // the same name.
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    EXPECT_EQ(&ScriptMonoBehaviour::StaticScriptClass(), common.monoBehaviour);
    EXPECT_EQ(&ScriptComponent::StaticScriptClass(), common.component);
    EXPECT_EQ(&ScriptScriptableObject::StaticScriptClass(), common.scriptableObject);
    EXPECT_EQ(&ScriptRenderTexture::StaticScriptClass(), common.renderTexture);
    EXPECT_EQ(&ScriptRoot::StaticScriptClass(), common.engineObject);
    EXPECT_EQ(&ScriptCollision::StaticScriptClass(), common.collision);
    EXPECT_EQ(&vx::ScriptObject::StaticScriptClass(), common.systemObject);
    EXPECT_EQ(&vx::Int32Class(), common.int32);
    EXPECT_EQ(&vx::BooleanClass(), common.boolean);
    EXPECT_EQ(&vx::SingleClass(), common.floatSingle);
    EXPECT_EQ(&vx::IEnumeratorClass(), common.iEnumerator);
    ASSERT_NE(nullptr, common.floatSingleArray);
    // The array class is compared by address too, which works only because arrayClass() gives the
    // same object on each call.
    EXPECT_EQ(&vx::SingleClass().arrayClass(), common.floatSingleArray);
    // Method entries are wrapped pointers, so those that matter are checked by the name of the
    // method they lead to, and others below only for being set.
    EXPECT_EQ("InvokeMember", common.setupCoroutine_InvokeMember.method->name);
    EXPECT_EQ("InvokeStatic", common.setupCoroutine_InvokeStatic.method->name);
    EXPECT_FALSE(common.stackTraceUtility_PostprocessStacktrace.IsNull());
    EXPECT_FALSE(common.stackTraceUtility_SetProjectFolder.IsNull());
    EXPECT_FALSE(common.stackTraceUtility_ExtractStringFromExceptionInternal.IsNull());
    // The attribute classes and the helper that reads them.
    EXPECT_EQ(&VexelEngine::SerializeField::StaticScriptClass(), common.serializeField);
    EXPECT_EQ(&VexelEngine::HideInInspector::StaticScriptClass(), common.hideInInspector);
    EXPECT_EQ(&VexelEngine::SerializePrivateVariables::StaticScriptClass(), common.serializePrivateVariables);
    EXPECT_EQ(&VexelEngine::FormerlySerializedAsAttribute::StaticScriptClass(), common.formerlySerializedAsAttribute);
    EXPECT_EQ("GetRequiredComponents", common.attributeHelperEngine_GetRequiredComponents.method->name);
    EXPECT_EQ("GetParentTypeDisallowingMultipleInclusion",
              common.attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion.method->name);
    EXPECT_EQ("CheckIsEditorScript", common.attributeHelperEngine_CheckIsEditorScript.method->name);
    // The engine's value types and the core library's small classes.
    EXPECT_EQ(&VexelEngine::Vector2::StaticScriptClass(), common.vector2);
    EXPECT_EQ(&VexelEngine::Matrix4x4::StaticScriptClass(), common.matrix4x4);
    EXPECT_EQ(&VexelEngine::Color32::StaticScriptClass(), common.color32);
    EXPECT_EQ(&VexelEngine::LayerMask::StaticScriptClass(), common.layerMask);
    EXPECT_EQ(&VexelEngine::Resolution::StaticScriptClass(), common.resolution);
    EXPECT_EQ(&vx::EnumClass(), common.enumClass);
    EXPECT_EQ(&vx::MulticastDelegate::StaticScriptClass(), common.multicastDelegate);
    EXPECT_EQ(&vx::ByteClass(), common.byteClass);
    EXPECT_EQ(&vx::IntPtrClass(), common.intPtr);
    EXPECT_EQ("Dispose", common.iDisposable_Dispose.method->name);
    // Missing entries stay null: the GUI's event class is not linked here.
    EXPECT_EQ(nullptr, common.event);
    // The second entry for the same missing class. The two together account for the count of 2
    // expected for VexelEngine.Event in the next test.
    EXPECT_EQ(nullptr, common.guiEvent);
    // The scene value types of the engine assembly.
    EXPECT_EQ(&VexelEngine::Particle::StaticScriptClass(), common.particle);
    EXPECT_EQ(&VexelEngine::BoneWeight::StaticScriptClass(), common.boneWeight);
    EXPECT_EQ(&VexelEngine::CacheIndex::StaticScriptClass(), common.cacheIndex);
    EXPECT_EQ(&VexelEngine::GradientColorKey::StaticScriptClass(), common.gradientColorKey);
    EXPECT_EQ(&VexelEngine::GradientAlphaKey::StaticScriptClass(), common.gradientAlphaKey);
    EXPECT_EQ(&VexelEngine::RaycastHit::StaticScriptClass(), common.raycastHit);
    EXPECT_EQ(&VexelEngine::RaycastHit2D::StaticScriptClass(), common.raycastHit2D);
    EXPECT_EQ(&VexelEngine::SocialPlatforms::GameCenter::GcScoreData::StaticScriptClass(), common.gcScoreData);
    EXPECT_EQ("InvokeTextureRebuilt_Internal", common.font_InvokeTextureRebuilt_Internal.method->name);
}

TEST_F(ScriptManagerTest, MissingCommonEntriesAreLoggedOnceAsTheirLookupSays)
{
    struct Case
    {
        const char* message;
        int count;
    };
    // Messages are compared whole, so a name that begins another one, such as RaycastHit and
    // RaycastHit2D, is not counted for it. The zeros cover two situations: the entry was found, or
    // it is missing but optional.
    const Case cases[] = {
        // A required class missing (the GUI's event class is not linked
        // here); it is listed twice.
        {"Unable to find type [VexelEngine.dll]VexelEngine.Event", 2},
        {"Unable to find type [VexelEngine.dll]VexelEngine.Particle", 0},
        {"Unable to find type [VexelEngine.dll]VexelEngine.BoneWeight", 0},
        {"Unable to find type [VexelEngine.dll]VexelEngine.CacheIndex", 0},
        {"Unable to find type [VexelEngine.dll]VexelEngine.GradientColorKey", 0},
        {"Unable to find type [VexelEngine.dll]VexelEngine.GradientAlphaKey", 0},
        // Optional classes are silent.
        {"Unable to find type [VexelEngine.dll]VexelEngine.RaycastHit", 0},
        {"Unable to find type [VexelEngine.dll]VexelEngine.BitStream", 0},
        // Found classes log nothing.
        {"Unable to find type [VexelEngine.dll]VexelEngine.MonoBehaviour", 0},
        {"Unable to find type [VexelCoreLibrary.dll]System.Int32", 0},
        {"Unable to find type [VexelCoreLibrary.dll]System.Enum", 0},
        {"Unable to find type [VexelEngine.dll]VexelEngine.Vector2", 0},
        {"Unable to find type [VexelEngine.dll]VexelEngine.SocialPlatforms.GameCenter.GcScoreData", 0},
        // Required and optional methods.
        {"Unable to find method CallWindowDelegate in [VexelEngine.dll]VexelEngine.GUI", 1},
        {"Unable to find method InvokeTextureRebuilt_Internal in [VexelEngine.dll]VexelEngine.Font", 0},
        {"Unable to find method MoveNext in [VexelCoreLibrary.dll]System.Collections.IEnumerator", 0},
        {"Unable to find method Dispose in [VexelCoreLibrary.dll]System.IDisposable", 0},
        {"Unable to find method FireBannerWasClicked in [VexelEngine.dll]VexelEngine.ADBannerView", 0},
        {"Unable to find method InvokeMember in [VexelEngine.dll]VexelEngine.SetupCoroutine", 0},
        // Engine classes found in the engine assembly log nothing.
        {"Mono Class HideInInspector couldn't be found! This might lead to random crashes later on!", 0},
        {"Mono Class SerializePrivateVariables couldn't be found! This might lead to random crashes later on!", 0},
        {"Unable to find type [VexelEngine.dll]VexelEngine.SerializeField", 0},
        {"Unable to find method GetRequiredComponents in [VexelEngine.dll]VexelEngine.AttributeHelperEngine", 0},
    };
    // The body looks nothing up and must not clear the entries first: what it counts was recorded
    // while SetUp woke the manager.
    for (const Case& c : cases)
        EXPECT_EQ(c.count, CountMessage(c.message)) << c.message;
    // Applies to whatever else was logged as well: a message of another type during waking fails
    // the test even if no case above names it.
    for (const LoggedEntry& entry : entries)
        EXPECT_EQ(LogType_Error, entry.type) << entry.message;
}

TEST_F(ScriptManagerTest, MissingEngineClassesOfTheCommonTableAreLoggedUnlessOptional)
{
    // Engine classes come from the first assembly only: with the test
    // assembly first, none of them is found.
    manager->m_AssemblyNames = {"ScriptingTests.dll", "VexelEngine.dll"};
    manager->LoadAssemblies();
    // Without this the errors from waking in SetUp would mix with those of the fill below.
    entries.clear();
    // Filled separately from the manager's own table, so its entries reflect the new assembly
    // order and not what waking stored.
    CommonScriptingClasses table;
    FillCommonScriptingClasses(table);
    EXPECT_EQ(nullptr, table.hideInInspector);
    // Missing like hideInInspector, but optional: the last check expects no message for it.
    EXPECT_EQ(nullptr, table.formerlySerializedAsAttribute);
    // Still found, since this entry is looked up by assembly, namespace and name, as its own error
    // text shows, and that search does not depend on which assembly comes first.
    EXPECT_EQ(&VexelEngine::SerializeField::StaticScriptClass(), table.serializeField);
    const char* kSuffix = " couldn't be found! This might lead to random crashes later on!";
    EXPECT_EQ(1, CountMessage(std::string("Mono Class HideInInspector") + kSuffix));
    EXPECT_EQ(1, CountMessage(std::string("Mono Class SerializePrivateVariables") + kSuffix));
    EXPECT_EQ(0, CountMessage(std::string("Mono Class FormerlySerializedAsAttribute") + kSuffix));
}

TEST_F(ScriptManagerTest, EngineClassesMapToTheirOwnScriptClassOrTheirNearestBase)
{
    struct Case
    {
        int classID;
        ScriptingClassPtr expected;
    };
    // Each case gives an engine class and the script class it should be bound to. A class without
    // a usable one climbs its engine bases until one has it. TagManager finds a script class of
    // its own name, rejects it for not deriving from Object, and ends at the root.
    const Case cases[] = {
        {Object::kClassID, &ScriptRoot::StaticScriptClass()},
        {Vexel::GameObject::kClassID, &ScriptGameObject::StaticScriptClass()},
        {Vexel::Component::kClassID, &ScriptComponent::StaticScriptClass()},
        {Transform::kClassID, &ScriptTransform::StaticScriptClass()},
        {Behaviour::kClassID, &ScriptBehaviour::StaticScriptClass()},
        // Found in the audio namespace.
        {AudioProbe::kClassID, &ScriptAudioProbe::StaticScriptClass()},
        // No script class of their own: the nearest base's.
        {LevelGameManager::kClassID, &ScriptRoot::StaticScriptClass()},
        {NamedObject::kClassID, &ScriptRoot::StaticScriptClass()},
        // A same-named script class not derived from Object is not taken.
        {TagManager::kClassID, &ScriptRoot::StaticScriptClass()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, manager->ClassIDToScriptingClass(c.classID)) << c.classID;
}

// The way back is narrower than the way there. LevelGameManager, NamedObject and TagManager all
// lead to the root script class, but the root leads back to Object alone, so a borrowed binding
// must never overwrite the owner's id.
TEST_F(ScriptManagerTest, OnlyOwnScriptClassesMapBackToClassIDs)
{
    struct Case
    {
        ScriptingClassPtr klass;
        int classID;
    };
    // The answer for no engine class is -1. Walker gets it although it derives from engine script
    // classes, because this direction does not climb to a base. A null class is accepted and gets
    // -1 as well.
    const Case cases[] = {
        {&ScriptRoot::StaticScriptClass(), Object::kClassID},
        {&ScriptTransform::StaticScriptClass(), Transform::kClassID},
        {&ScriptAudioProbe::StaticScriptClass(), AudioProbe::kClassID},
        {&ScriptGameObject::StaticScriptClass(), Vexel::GameObject::kClassID},
        {&ScriptTagManager::StaticScriptClass(), -1},
        {&ScriptCollision::StaticScriptClass(), -1},
        {&Walker::StaticScriptClass(), -1},
        {nullptr, -1},
    };
    // The last case has a null class, so the failure text must test it before reading the name.
    for (const Case& c : cases)
        EXPECT_EQ(c.classID, manager->ClassIDForScriptingClass(c.klass)) << (c.klass ? c.klass->name : "null");
}

TEST_F(ScriptManagerTest, WithoutTheScriptRootNoEngineClassHasAScriptClass)
{
    // Leaves out the assembly that holds the root class Object, on which the other bindings
    // depend.
    manager->m_AssemblyNames = {"ScriptingTests.dll"};
    manager->LoadAssemblies();
    // The class-id tables were built from the earlier list, so the test rebuilds them after
    // loading the new one.
    manager->RebuildClassIDToScriptingClass();
    EXPECT_EQ(nullptr, manager->ClassIDToScriptingClass(Transform::kClassID));
    // The root itself is unbound, so there is no base left for any other engine class to fall back
    // on.
    EXPECT_EQ(nullptr, manager->ClassIDToScriptingClass(Object::kClassID));
    // The script class is still registered in the program, but the reverse table goes by what the
    // manager has opened.
    EXPECT_EQ(-1, manager->ClassIDForScriptingClass(&ScriptTransform::StaticScriptClass()));
    // With no class bound the call gives an empty reference, so callers have to test the result.
    EXPECT_FALSE(Scripting::InstantiateScriptingWrapperForClassID(Transform::kClassID));
}

TEST_F(ScriptManagerTest, WrappersForClassIDsAreUnconstructedInstancesOfTheBoundClass)
{
    vx::Ref<vx::ScriptObject> transform = Scripting::InstantiateScriptingWrapperForClassID(Transform::kClassID);
    ASSERT_TRUE(transform);
    EXPECT_EQ(&ScriptTransform::StaticScriptClass(), &transform->GetScriptClass());
    // The wrapper follows the class-id table: TagManager is bound to the root, so its wrapper is a
    // plain Object and not the script class that shares its name.
    vx::Ref<vx::ScriptObject> tags = Scripting::InstantiateScriptingWrapperForClassID(TagManager::kClassID);
    ASSERT_TRUE(tags);
    EXPECT_EQ(&ScriptRoot::StaticScriptClass(), &tags->GetScriptClass());
    EXPECT_EQ(&ScriptRoot::StaticScriptClass(), &manager->CreateInstance(&ScriptRoot::StaticScriptClass())->GetScriptClass());
    // A null class gives an empty reference, which lets the result of a failed class lookup be
    // passed straight on.
    EXPECT_FALSE(manager->CreateInstance(nullptr));
    // Has to come after the uses of manager above. The free function looks the manager up by
    // itself and gives an empty reference when there is none.
    DestroySingleObject(manager);
    EXPECT_FALSE(Scripting::InstantiateScriptingWrapperForClassID(Transform::kClassID));
}

TEST_F(ScriptManagerTest, TheLogPreprocessorAddsScriptStackTracesWhileTheManagerLives)
{
    // The second argument is the parameter count. The method is static, so the calls below pass
    // null for the instance.
    const vx::MethodInfo* shout = Shouter::StaticScriptClass().FindMethod("Shout", 0);
    ASSERT_NE(nullptr, shout);
    // Drops the messages from waking, so that entry 0 is the one the script logs.
    entries.clear();
    // Goes through the registered method and not a plain C++ call, so that the runtime sees a
    // script call in progress when the message is logged.
    shout->invoke(*shout, nullptr, vx::InvokeArguments());
    ASSERT_EQ(1u, entries.size());
    // Looks only for the frame's text, leaving open what stands before and after it in the trace.
    EXPECT_NE(std::string::npos, entries[0].stackTrace.find("Shouter:Shout()")) << entries[0].stackTrace;

    DestroySingleObject(manager);
    entries.clear();
    // The method entry belongs to the registered class and not to the manager, so it can still be
    // invoked after the manager is gone.
    shout->invoke(*shout, nullptr, vx::InvokeArguments());
    ASSERT_EQ(1u, entries.size());
    // The message itself still arrives, only without a trace: the preprocessor leaves with the
    // manager and logging goes on.
    EXPECT_EQ("", entries[0].stackTrace);
}

TEST_F(ScriptManagerTest, StoredFormKeepsTheScriptSetAndAssemblyNames)
{
    // Inserted out of order and with 40 given twice. The set keeps two entries, ordered by id, and
    // this is what gets written.
    manager->m_Scripts.insert(PPtr<MonoScript>(40));
    manager->m_Scripts.insert(PPtr<MonoScript>(-12));
    manager->m_Scripts.insert(PPtr<MonoScript>(40));
    manager->m_AssemblyNames = {"VexelEngine.dll", "Assembly-CSharp.dll"};
    const std::vector<uint8_t> bytes = WriteObject(*manager);

    // The first manager goes before the second is made, so that the two never exist side by side.
    DestroySingleObject(manager);
    // The copy is read but never woken, so Assembly-CSharp.dll only has to survive as a name and
    // need not exist.
    MonoManager& copy = *NewObject<MonoManager>();
    copy.m_Scripts.insert(PPtr<MonoScript>(8));  // replaced by the read
    // The read has to use up exactly the bytes that were written; a field read with the wrong size
    // or left out would show here.
    EXPECT_EQ(bytes.size(), ReadObject(bytes, copy));
    std::vector<int> ids;
    for (const PPtr<MonoScript>& script : copy.m_Scripts)
        ids.push_back(script.GetInstanceID());
    // The 8 that was in the copy is gone: reading replaces the set and does not add to it.
    EXPECT_EQ((std::vector<int>{-12, 40}), ids);
    EXPECT_EQ((std::vector<std::string>{"VexelEngine.dll", "Assembly-CSharp.dll"}), copy.m_AssemblyNames);
    // Count, then the two ids in set order, then the names.
    int32_t count = 0;
    // Copied out because the data is a plain byte buffer with no promise of alignment for an
    // int32_t.
    std::memcpy(&count, bytes.data(), 4);
    // 2 and not 3: the repeated 40 was dropped on insertion, before anything was written.
    EXPECT_EQ(2, count);
}

// Maps every id to its negative, which reverses the order of the set.
class NegatingFunctor : public GenerateIDFunctor
{
public:
    int GenerateInstanceID(int oldInstanceID, TransferMetaFlags) override { return -oldInstanceID; }
};

TEST_F(ScriptManagerTest, RemappingRewritesEveryScriptAndKeepsTheSetOrdered)
{
    for (int id : {-20, 4, 10})
        manager->m_Scripts.insert(PPtr<MonoScript>(id));
    // The transfer is given a pointer to the functor, so the functor is declared first and
    // outlives it.
    NegatingFunctor functor;
    RemapPPtrTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&functor);
    manager->VirtualRedirectTransfer(transfer);
    std::vector<int> ids;
    for (const PPtr<MonoScript>& script : manager->m_Scripts)
        ids.push_back(script.GetInstanceID());
    // -20, 4 and 10 become 20, -4 and -10. Changing the ids in place would leave them in that
    // order and break the set, so the remapped entries have to be inserted anew, which gives -10,
    // -4, 20.
    EXPECT_EQ((std::vector<int>{-10, -4, 20}), ids);
    // The lookup relies on the set's order, so it checks that the set can still be searched, which
    // walking through it would not show.
    EXPECT_EQ(1u, manager->m_Scripts.count(PPtr<MonoScript>(-4)));
}

TEST_F(ScriptManagerTest, TypeTreeDescribesTheStoredFields)
{
    const TypeTree tree = GenerateRootedTypeTree(*manager, "MonoManager");
    // The version is part of the stored description, so a change to it or to a field name or type
    // below changes the stored form.
    EXPECT_EQ(2, tree.m_Version);
    EXPECT_EQ("set", TypeAt(tree, "m_Scripts"));
    // Containers describe their elements through an inner Array node with a data child, hence the
    // longer paths for the element types.
    EXPECT_EQ("PPtr<MonoScript>", TypeAt(tree, "m_Scripts.Array.data"));
    EXPECT_EQ("vector", TypeAt(tree, "m_AssemblyNames"));
    EXPECT_EQ("string", TypeAt(tree, "m_AssemblyNames.Array.data"));
}
}
}
