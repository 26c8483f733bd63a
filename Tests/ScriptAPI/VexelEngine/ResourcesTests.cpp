// Resources and asset bundles as scripts see them: lookups by path and
// script type through the registered native functions, the letter-case
// rule, the component fallback for game objects, dependency preloads, and
// the null and argument errors.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "ScriptAPI/VexelEngine/AssetBundleCreateOperation.h"
#include "ScriptAPI/VexelEngine/AssetRequests.h"
#include "ScriptAPI/VexelEngine/EngineObjectReference.h"
#include "ScriptAPI/VexelEngine/Resources.h"
#include "ScriptAPI/VexelEngine/ResourceLookups.h"
#include "Tests/ScriptAPI/VexelEngine/AssetBundleTestCalls.h"
#include "Tests/Runtime/Resources/ResourcesTestSupport.h"
#include "Tests/Runtime/Serialize/RedirectRoundTripSupport.h"
#include "Tests/ScriptAPI/VexelEngine/EventTestClasses.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"

using eventtest::EngineObject;
using VexelEngine::Resources;
using namespace resources_test;

namespace resourcestest
{
// Script classes standing for the engine classes of the test assets.
class ScriptGameObject : public EngineObject
{
    VX_SCRIPT_CLASS(ScriptGameObject, EngineObject)
    using EngineObject::EngineObject;
};
class ScriptMeshFilter : public EngineObject
{
    VX_SCRIPT_CLASS(ScriptMeshFilter, EngineObject)
    using EngineObject::EngineObject;
};
class ScriptBundle : public EngineObject
{
    VX_SCRIPT_CLASS(ScriptBundle, EngineObject)
    using EngineObject::EngineObject;
};
// The registration bodies are empty because the tests call no script methods on these classes.
// What counts is that each has its own script class object, which the lookups compare, with
// EngineObject as its base.
VX_REGISTER_CLASS(ScriptGameObject, "ResourcesTests", "ResourcesTests.dll") {}
VX_REGISTER_CLASS(ScriptMeshFilter, "ResourcesTests", "ResourcesTests.dll") {}
VX_REGISTER_CLASS(ScriptBundle, "ResourcesTests", "ResourcesTests.dll") {}
}

using resourcestest::ScriptBundle;
using resourcestest::ScriptGameObject;
using resourcestest::ScriptMeshFilter;
using Texture = eventtest::Texture;

namespace
{
// The script bridge as these tests see it: one wrapper per engine object,
// of the script class of its engine class; fonts have none.
std::map<int, vx::Ref<vx::ScriptObject>> gWrappers;

// Wrappers are cached by instance ID, so asking twice for the same object gives the same script
// object. The pointer comparison at the end of the first Load test rests on this.
vx::Ref<vx::ScriptObject> FakeWrapperFor(Object& object)
{
    // The reference points into the map, so assigning to it below stores the new wrapper. For a
    // class without a script class the entry stays null, and the next call goes through the switch
    // again.
    vx::Ref<vx::ScriptObject>& wrapper = gWrappers[object.GetInstanceID()];
    if (!wrapper)
    {
        const std::string name = std::to_string(object.GetInstanceID());
        vx::Ref<EngineObject> made;
        switch (object.GetClassID())
        {
        case Texture2D::kClassID: made = vx::New<Texture>(name); break;
        case Vexel::GameObject::kClassID: made = vx::New<ScriptGameObject>(name); break;
        case MeshFilter::kClassID: made = vx::New<ScriptMeshFilter>(name); break;
        case AssetBundle::kClassID: made = vx::New<ScriptBundle>(name); break;
        // A Font ends up here. The null return tells the caller that the object has no script
        // side, which is different from having a wrapper of the wrong type.
        default: return nullptr;
        }
        // The wrapper is bound by both ID and pointer. IDOf reads the ID back, so the tests can
        // compare a loaded script object with the engine object they made.
        made->m_VexelRuntimeReferenceData = {object.GetInstanceID(), &object};
        wrapper = made;
    }
    return wrapper;
}

// Returns the first match in component order. A component without a wrapper is passed over instead
// of ending the search. The tests ask for ScriptMeshFilter and expect a component of exactly that
// class, so IsSubclassOf has to accept the class itself as well as its descendants.
vx::Ref<vx::ScriptObject> FakeComponentOfType(Vexel::GameObject& gameObject, const vx::ScriptClass& type)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        vx::Ref<vx::ScriptObject> component = FakeWrapperFor(gameObject.GetComponentAtIndex(i));
        if (component && component->GetScriptClass().IsSubclassOf(type))
            return component;
    }
    return nullptr;
}

// Script classes are compared by address, so a subclass of Texture would not map to Texture2D.
// Everything but the two known classes gives -1, including EngineObject and ScriptGameObject; the
// built-in resource test uses that for its type without an engine class.
int FakeClassIDOf(const vx::ScriptClass& type)
{
    if (&type == &Texture::StaticScriptClass())
        return Texture2D::kClassID;
    if (&type == &ScriptMeshFilter::StaticScriptClass())
        return MeshFilter::kClassID;
    return -1;
}

vx::Ref<vx::SystemType> TypeOf(const vx::ScriptClass& klass) { return vx::TypeObjectFor(klass); }

// Gives 0 for a null wrapper and for a script object that is not an EngineObject, since the cast
// then yields null. That is why the case tables can write 0 for "nothing found".
int IDOf(const vx::Ref<vx::ScriptObject>& wrapper)
{
    const auto* engineObject = dynamic_cast<const EngineObject*>(wrapper.Get());
    return engineObject != nullptr ? engineObject->m_VexelRuntimeReferenceData.instanceID : 0;
}

class ScriptResourcesTest : public ObjectModelTest
{
protected:
    // GoogleTest calls this once per test suite, and ScriptRequestsTest inherits it. A run of both
    // suites therefore registers the calls twice in one process, which the registration has to
    // bear.
    static void SetUpTestSuite() { RegisterAllStrippedInternalCalls(); }
    void RegisterTestClasses() override { RegisterTestAssets(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        BuiltinResourceManager::StaticInitialize();
        VexelEngine::SetEngineObjectScriptClass(&EngineObject::StaticScriptClass());
        SetResourceScriptingLookups({&FakeWrapperFor, &FakeComponentOfType, &FakeClassIDOf});
    }
    void TearDown() override
    {
        // The script lookups are taken out first, before the managers and wrappers they work with
        // go away.
        SetResourceScriptingLookups({});
        VexelEngine::SetEngineObjectScriptClass(nullptr);
        // The context holds a plain pointer to the table a test installed. It is cleared before
        // the base fixture is torn down, so the next test does not start with this test's table.
        SetManagerPtrInContext(ManagerContext::kResourceManager, nullptr);
        BuiltinResourceManager::StaticDestroy();
        // The wrappers hold raw engine pointers and are keyed by instance ID. If they outlived the
        // test, a later object with the same ID would get a wrapper bound to an object of an
        // earlier test.
        gWrappers.clear();
        ObjectModelTest::TearDown();
    }

    // A resource table read from its stored form: (path, object) entries
    // and (object, dependencies) records.
    void InstallTable(const std::vector<std::pair<std::string, int>>& entries,
                      const std::vector<std::pair<int, std::vector<int>>>& dependencies)
    {
        // The layout is a count followed by path and pointer pairs, then a count of dependency
        // records, each an object, its own count and that many pointers. The preload test below
        // writes 1, "horses/bay.png", texture, 2, texture, 1, dependency, dependency, 1, nested.
        StreamBuilder stream;
        stream.Int(int32_t(entries.size()));
        for (const auto& entry : entries)
            stream.String(entry.first).Ptr(entry.second);
        stream.Int(int32_t(dependencies.size()));
        for (const auto& record : dependencies)
        {
            stream.Ptr(record.first).Int(int32_t(record.second.size()));
            for (int id : record.second)
                stream.Ptr(id);
        }
        ResourceManager& table = *NewObject<ResourceManager>();
        // Comparing the byte counts catches a layout that has drifted from what the reader
        // expects. Without it, a misread table would show up later as a puzzling lookup failure.
        EXPECT_EQ(stream.bytes.size(), ReadObject(stream.bytes, table));
        // Calling InstallTable again makes a fresh table and points the context at it, so the new
        // entries replace the old ones and are not added to them. The resource request test relies
        // on this.
        SetManagerPtrInContext(ManagerContext::kResourceManager, &table);
    }

    // A bundle read from its stored form, with these (path, object)
    // entries and nothing to preload.
    AssetBundle& ReadBundle(const std::vector<std::pair<std::string, int>>& entries)
    {
        StreamBuilder stream;
        stream.String("horses").Int(0);
        stream.Int(int32_t(entries.size()));
        for (const auto& entry : entries)
            stream.String(entry.first).Int(0).Int(0).Ptr(entry.second);
        // These trailing fields have to match the bundle's reader in order and width. The size
        // check below fails if one is missing or too many.
        stream.Int(0).Int(0).Ptr(0).Int(0).Int(0).UInt(1);
        AssetBundle& bundle = *NewObject<AssetBundle>();
        EXPECT_EQ(stream.bytes.size(), ReadObject(stream.bytes, bundle));
        return bundle;
    }

    // Hands back two objects, the game object as the result and its filter through the pointer,
    // which is written without a check and so must not be null. Tests need both IDs to tell a
    // direct match from the component fallback.
    Vexel::GameObject& GameObjectWithMeshFilter(MeshFilter** filter)
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        *filter = NewObject<MeshFilter>();
        Vexel::GameObject::AddComponentInternal(go, **filter);
        return go;
    }
};

// The exception type cannot be deduced and must be named by the caller. An exception of another
// type passes through and fails the test, while a run that throws nothing gives "no exception", so
// the comparison fails with a readable text.
template <class Exception>
std::string MessageOf(const std::function<void()>& run)
{
    try
    {
        run();
    }
    catch (const Exception& e)
    {
        return e.GetMessage().ToUTF8();
    }
    return "no exception";
}
}

TEST_F(ScriptResourcesTest, LoadFindsByLowerCasedPathAndScriptType)
{
    Font& font = *NewObject<Font>();
    Texture2D& texture = *NewObject<Texture2D>();
    Texture2D& upper = *NewObject<Texture2D>();
    MeshFilter* filter = nullptr;
    Vexel::GameObject& go = GameObjectWithMeshFilter(&filter);
    InstallTable({{"horses/bay.png", font.GetInstanceID()},  // no script object: skipped
                  {"horses/bay.png", texture.GetInstanceID()},
                  {"prefabs/stable", go.GetInstanceID()},
                  {"sounds/gone", 999},  // finds no object
                  {"UI/Logo.png", upper.GetInstanceID()}},
                 {});
    struct Case
    {
        const char* path;
        const vx::ScriptClass* type;
        int expected;  // 0: null
    };
    // The requested path is lower-cased, but the stored keys are compared as they are.
    // "HORSES/Bay.PNG" becomes "horses/bay.png" and matches; "UI/Logo.png" becomes "ui/logo.png"
    // and misses its own entry. For "prefabs/stable", ScriptGameObject and EngineObject fit the
    // game object itself, ScriptMeshFilter is met by its component, and Texture by neither.
    // Extensions are neither added nor dropped, and a backslash does not count as a slash.
    const Case cases[] = {
        {"horses/bay.png", &Texture::StaticScriptClass(), texture.GetInstanceID()},
        {"HORSES/Bay.PNG", &Texture::StaticScriptClass(), texture.GetInstanceID()},
        {"horses/bay.png", &EngineObject::StaticScriptClass(), texture.GetInstanceID()},
        {"horses/bay.png.png", &Texture::StaticScriptClass(), 0},
        {"horses/bay", &Texture::StaticScriptClass(), 0},
        {"horses\\bay.png", &Texture::StaticScriptClass(), 0},
        {"horses/bay.png", &ScriptMeshFilter::StaticScriptClass(), 0},
        {"prefabs/stable", &ScriptGameObject::StaticScriptClass(), go.GetInstanceID()},
        {"prefabs/stable", &ScriptMeshFilter::StaticScriptClass(), filter->GetInstanceID()},
        {"Prefabs/Stable", &EngineObject::StaticScriptClass(), go.GetInstanceID()},
        {"prefabs/stable", &Texture::StaticScriptClass(), 0},
        {"sounds/gone", &EngineObject::StaticScriptClass(), 0},
        {"UI/Logo.png", &Texture::StaticScriptClass(), 0},  // stored keys are lower case
        {"", &EngineObject::StaticScriptClass(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IDOf(Resources::Load(vx::String(c.path), TypeOf(*c.type))), c.expected) << c.path << " " << c.type->name;

    // Without a type: the engine's Object.
    EXPECT_EQ(IDOf(Resources::Load(vx::String("Horses/bay.png"))), texture.GetInstanceID());
    // Compares the script objects themselves, not their IDs: two spellings of a path must lead to
    // one and the same wrapper.
    EXPECT_EQ(Resources::Load(vx::String("HORSES/BAY.PNG")).Get(), Resources::Load(vx::String("horses/bay.png")).Get());
}

TEST_F(ScriptResourcesTest, LoadPreloadsTheDependenciesOfTheObjectItTakes)
{
    Texture2D& texture = *NewObject<Texture2D>();
    // Both dependencies are entries in a file and not live objects, so loading one shows up in
    // readCalls. The texture comes from NewObject and is already in memory, so it adds no read of
    // its own.
    const int dependency = persistentManager.AddFileObject("sharedassets0.assets", 5, Texture2D::kClassID);
    const int nested = persistentManager.AddFileObject("sharedassets0.assets", 6, Texture2D::kClassID);
    InstallTable({{"horses/bay.png", texture.GetInstanceID()}},
                 {{texture.GetInstanceID(), {dependency}}, {dependency, {nested}}});
    // The count is taken after the table is installed, so that just the reads caused by Load are
    // compared.
    const size_t before = persistentManager.readCalls.size();
    EXPECT_EQ(IDOf(Resources::Load(vx::String("horses/bay.png"), TypeOf(Texture::StaticScriptClass()))),
              texture.GetInstanceID());
    const std::vector<int> reads(persistentManager.readCalls.begin() + long(before), persistentManager.readCalls.end());
    // The nested object is listed under the dependency, not under the texture, so finding it here
    // shows that the records are followed from one to the next. The order matters too: the direct
    // dependency is read before the nested one.
    EXPECT_EQ(reads, (std::vector<int>{dependency, nested}));
}

TEST_F(ScriptResourcesTest, ANullTypeIsANullReferenceEvenForAMissingPath)
{
    // With an empty table, a lookup that ran before the type check would find nothing and return
    // null. The exception shows that the type is checked even when there is nothing to find.
    InstallTable({}, {});
    for (const char* path : {"missing", ""})
        EXPECT_EQ(MessageOf<vx::NullReferenceException>([&] { Resources::Load(vx::String(path), nullptr); }), "(null)")
            << path;
    EXPECT_EQ(MessageOf<vx::NullReferenceException>([] { Resources::GetBuiltinResource(nullptr, vx::String("Arial.ttf")); }),
              "(null)");
}

TEST_F(ScriptResourcesTest, BuiltinResourcesByTypeAndExactPath)
{
    // The stored object is a texture, and FakeClassIDOf maps the script Texture to Texture2D, so
    // asking for "Arial.ttf" as a Texture should give this ID.
    const int fontTexture = persistentManager.AddFileObject("Library/vexel default resources", 10103, Texture2D::kClassID);
    GetBuiltinResourceManager().InitializeResources();
    const auto get = [](const vx::ScriptClass& type, const char* path) {
        return Resources::GetBuiltinResource(TypeOf(type), vx::String(path));
    };
    EXPECT_EQ(IDOf(get(Texture::StaticScriptClass(), "Arial.ttf")), fontTexture);
    // Resources::Load would lower-case the path; here the case has to match, so "arial.ttf" does
    // not find "Arial.ttf".
    EXPECT_EQ(get(Texture::StaticScriptClass(), "arial.ttf").Get(), nullptr);
    EXPECT_EQ(get(Texture::StaticScriptClass(), "Nothing.png").Get(), nullptr);
    // The record is looked up by the type's own engine class only.
    EXPECT_EQ(get(ScriptMeshFilter::StaticScriptClass(), "Arial.ttf").Get(), nullptr);
    // A type without an engine class finds nothing, not the records of
    // classes the table does not know (Arial.ttf also has one).
    ScopedLogCapture log;
    EXPECT_EQ(get(EngineObject::StaticScriptClass(), "Arial.ttf").Get(), nullptr);
    // FakeClassIDOf gives -1 for EngineObject. The lookup must end quietly there, without logging
    // anything.
    EXPECT_TRUE(log.lines.empty());

    // The empty and the null string are refused alike. The cast gives both list elements the type
    // const char*; a bare nullptr would leave the loop's list without a common type to deduce.
    for (const char* path : {"", static_cast<const char*>(nullptr)})
        EXPECT_EQ(MessageOf<vx::ArgumentException>([&] {
                      Resources::GetBuiltinResource(TypeOf(Texture::StaticScriptClass()), vx::String(path));
                  }),
                  "Invalid path");
}

TEST_F(ScriptResourcesTest, BundleLoadsByLowerCasedNameAndScriptType)
{
    Texture2D& texture = *NewObject<Texture2D>();
    MeshFilter* filter = nullptr;
    Vexel::GameObject& go = GameObjectWithMeshFilter(&filter);
    AssetBundle& bundle =
        ReadBundle({{"horses/bay.png", texture.GetInstanceID()}, {"prefabs/stable", go.GetInstanceID()}});
    const vx::Ref<vx::ScriptObject> self = FakeWrapperFor(bundle);

    // The bundle's script object is passed as an ordinary argument, so the checks below can hand
    // in a null or an unbound one, which a member call could not do as plainly.
    const auto load = [](const vx::Ref<vx::ScriptObject>& bundleObject, const vx::String& name,
                         const vx::Ref<vx::SystemType>& type) {
        return resourcestest::CallAssetBundleLoad(bundleObject, name, type);
    };
    // The same rules as for Resources::Load hold inside a bundle: the name is lower-cased, a game
    // object can be answered by its component, and "horses/bay" without its extension finds
    // nothing.
    const struct
    {
        const char* name;
        const vx::ScriptClass* type;
        int expected;
    } cases[] = {
        {"Horses/BAY.png", &Texture::StaticScriptClass(), texture.GetInstanceID()},
        {"horses/bay.png", &EngineObject::StaticScriptClass(), texture.GetInstanceID()},
        {"horses/bay.png", &ScriptGameObject::StaticScriptClass(), 0},
        {"prefabs/stable", &ScriptMeshFilter::StaticScriptClass(), filter->GetInstanceID()},
        {"prefabs/stable", &ScriptGameObject::StaticScriptClass(), go.GetInstanceID()},
        {"horses/bay", &Texture::StaticScriptClass(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IDOf(load(self, vx::String(c.name), TypeOf(*c.type))), c.expected) << c.name;

    EXPECT_EQ(MessageOf<vx::NullReferenceException>([&] { load(self, vx::String("horses/bay.png"), nullptr); }),
              "(null)");
    // An unbound wrapper whose id finds nothing stands for a destroyed bundle.
    auto gone = vx::New<ScriptBundle>("gone");
    gone->m_VexelRuntimeReferenceData = {12345, nullptr};
    EXPECT_THROW(load(gone, vx::String("horses/bay.png"), TypeOf(Texture::StaticScriptClass())),
                 vx::NullReferenceException);
    EXPECT_THROW(load(nullptr, vx::String("horses/bay.png"), TypeOf(Texture::StaticScriptClass())),
                 vx::NullReferenceException);
}

namespace
{
// The script object of the bundle in the request tests: of the engine's
// script class AssetBundle, bound to the engine bundle.
vx::Ref<VexelEngine::AssetBundle> gScriptBundle;

// FakeWrapperFor would wrap a bundle as ScriptBundle, which is not the VexelEngine::AssetBundle
// that the requests hand out. The bound bundle is therefore recognised by its address and answered
// with gScriptBundle; other objects take the usual way.
vx::Ref<vx::ScriptObject> WrapperWithScriptBundle(Object& object)
{
    if (gScriptBundle && gScriptBundle->m_VexelRuntimeReferenceData.cachedPtr == &object)
        return gScriptBundle;
    return FakeWrapperFor(object);
}

// A finished bundle creation that made the given bundle.
class MadeBundle : public AssetBundleCreateOperation
{
public:
    // Both operations in the creation test report that they are done, even the one made with
    // nullptr. What sets the "unfinished" one apart is its missing bundle, not its progress.
    explicit MadeBundle(AssetBundle* bundle) { m_AssetBundle = bundle; }
    bool IsDone() override { return true; }
    float GetProgress() override { return 1.0f; }
};

class ScriptRequestsTest : public ScriptResourcesTest
{
protected:
    void SetUp() override
    {
        ScriptResourcesTest::SetUp();
        // This has to come after the base SetUp, which installs FakeWrapperFor and would otherwise
        // overwrite the bundle-aware lookup.
        SetResourceScriptingLookups({&WrapperWithScriptBundle, &FakeComponentOfType, &FakeClassIDOf});
    }
    void TearDown() override
    {
        // Dropped before the base teardown, because the script bundle holds a raw pointer to the
        // engine bundle.
        gScriptBundle = nullptr;
        ScriptResourcesTest::TearDown();
    }
    // One bundle can be bound at a time; a second call replaces the first, whose engine bundle
    // then gets a ScriptBundle wrapper again.
    vx::Ref<VexelEngine::AssetBundle> BindScriptBundle(AssetBundle& bundle)
    {
        gScriptBundle = vx::New<VexelEngine::AssetBundle>();
        gScriptBundle->m_VexelRuntimeReferenceData = {bundle.GetInstanceID(), &bundle};
        return gScriptBundle;
    }
};
}

TEST_F(ScriptRequestsTest, AResourceRequestLoadsItsAssetWhenTheAssetIsRead)
{
    auto request = vx::New<VexelEngine::ResourceRequest>();
    request->m_Path = vx::String("Horses/Bay.png");
    request->m_Type = TypeOf(Texture::StaticScriptClass());
    // The first read finds nothing in the empty table. The same request succeeds once a new table
    // is installed, so the lookup happens at each of these reads and the earlier null is not kept.
    InstallTable({}, {});
    EXPECT_FALSE(request->asset());

    Texture2D& texture = *NewObject<Texture2D>();
    InstallTable({{"horses/bay.png", texture.GetInstanceID()}}, {});
    EXPECT_EQ(IDOf(request->asset()), texture.GetInstanceID());
    request->m_Type = nullptr;
    EXPECT_THROW(request->asset(), vx::NullReferenceException);
}

TEST_F(ScriptRequestsTest, AnAssetBundleRequestLoadsFromItsBundleWhenTheAssetIsRead)
{
    Texture2D& texture = *NewObject<Texture2D>();
    AssetBundle& bundle = ReadBundle({{"horses/bay.png", texture.GetInstanceID()}});
    auto request = vx::New<VexelEngine::AssetBundleRequest>();
    request->m_Path = vx::String("HORSES/bay.png");
    request->m_Type = TypeOf(Texture::StaticScriptClass());
    // Without a bundle the request has nothing to read from.
    EXPECT_THROW(request->asset(), vx::NullReferenceException);

    request->m_AssetBundle = BindScriptBundle(bundle);
    EXPECT_EQ(IDOf(request->asset()), texture.GetInstanceID());
    EXPECT_EQ(IDOf(request->m_AssetBundle->Load(vx::String("horses/bay.png"), TypeOf(Texture::StaticScriptClass()))),
              texture.GetInstanceID());
    // The path is changed after a successful read, and the next read follows it to a missing
    // entry. A remembered asset would still be returned here.
    request->m_Path = vx::String("horses/grey.png");
    EXPECT_FALSE(request->asset());
}

TEST_F(ScriptRequestsTest, ABundleCreationRequestReadsItsOperation)
{
    AssetBundle& bundle = ReadBundle({});
    const vx::Ref<VexelEngine::AssetBundle> scriptBundle = BindScriptBundle(bundle);
    // The operations are passed on as raw pointers and must stay alive until the requests are
    // detached at the end. The checks in between use EXPECT, which lets the test reach that
    // cleanup after a failed one.
    MadeBundle* made = new MadeBundle(&bundle);
    MadeBundle* pending = new MadeBundle(nullptr);
    auto request = vx::New<VexelEngine::AssetBundleCreateRequest>(made);
    auto unfinished = vx::New<VexelEngine::AssetBundleCreateRequest>(pending);

    // The operation knows just the engine bundle; the script object comes from
    // WrapperWithScriptBundle, so BindScriptBundle has to run before this read.
    EXPECT_EQ(scriptBundle.Get(), request->assetBundle().Get());
    EXPECT_FALSE(unfinished->assetBundle());
    EXPECT_TRUE(made->GetEnableCompatibilityChecks());
    request->DisableCompatibilityChecks();
    EXPECT_FALSE(made->GetEnableCompatibilityChecks());
    // The switch belongs to one operation: turning the checks off through the first request leaves
    // the second operation as it was.
    EXPECT_TRUE(pending->GetEnableCompatibilityChecks());

    // A request without a bundle-creation operation behind it.
    const vx::Ref<VexelEngine::AssetBundleCreateRequest> empty = vx::New<VexelEngine::AssetBundleCreateRequest>();
    EXPECT_EQ(MessageOf<vx::NullReferenceException>([&] { empty->assetBundle(); }), "GetRef");
    EXPECT_EQ(MessageOf<vx::NullReferenceException>([&] { empty->DisableCompatibilityChecks(); }), "GetRef");

    // The test lets the operations go itself, not through the requests.
    request->m_Ptr = nullptr;
    unfinished->m_Ptr = nullptr;
    made->Release();
    pending->Release();
}
