// The engine's native-function registry: every registered name, the
// resolver with its fallback, the cache of a script-facing member, the
// bodies that are not built yet, the math bodies reached by name, and the
// pass over the engine modules.
#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/MathBindings.h"
#include "Tests/Runtime/Scripting/ScriptingTestSupport.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Scripting_InternalCallRegistryTests
{
using namespace ScriptingTest;

namespace
{
// The classes of the registration list and their member counts, in list order.
const std::pair<const char*, int> kClassCounts[] = {
    {"VexelEngine.Animation", 8},
    {"VexelEngine.AnimationCurve", 2},
    {"VexelEngine.AnimationEvent", 19},
    {"VexelEngine.AnimationInfo", 1},
    {"VexelEngine.AnimationState", 2},
    {"VexelEngine.Animator", 4},
    {"VexelEngine.Application", 13},
    {"VexelEngine.AssetBundle", 1},
    {"VexelEngine.AssetBundleCreateRequest", 2},
    {"VexelEngine.AsyncOperation", 1},
    {"VexelEngine.AudioClip", 1},
    {"VexelEngine.AudioSource", 8},
    {"VexelEngine.Behaviour", 3},
    {"VexelEngine.Bounds", 3},
    {"VexelEngine.Camera", 18},
    {"VexelEngine.Canvas", 13},
    {"VexelEngine.CanvasGroup", 3},
    {"VexelEngine.CanvasRenderer", 8},
    {"VexelEngine.Collider", 1},
    {"VexelEngine.Collider2D", 1},
    {"VexelEngine.Component", 6},
    {"VexelEngine.Coroutine", 1},
    {"VexelEngine.Debug", 2},
    {"VexelEngine.Display", 5},
    {"VexelEngine.Event", 14},
    {"VexelEngine.Font", 4},
    {"VexelEngine.GameObject", 15},
    {"VexelEngine.Gradient", 2},
    {"VexelEngine.Graphics", 1},
    {"VexelEngine.GUI", 12},
    {"VexelEngine.GUIClip", 5},
    {"VexelEngine.GUILayer", 1},
    {"VexelEngine.GUILayoutUtility", 2},
    {"VexelEngine.GUIStyle", 30},
    {"VexelEngine.GUIStyleState", 5},
    {"VexelEngine.GUIUtility", 12},
    {"VexelEngine.Gyroscope", 2},
    {"VexelEngine.Input", 15},
    {"VexelEngine.iPhone", 1},
    {"VexelEngine.LayerMask", 2},
    {"VexelEngine.Material", 6},
    {"VexelEngine.Matrix4x4", 7},
    {"VexelEngine.MonoBehaviour", 4},
    {"VexelEngine.Object", 10},
    {"VexelEngine.Physics", 2},
    {"VexelEngine.Physics2D", 3},
    {"VexelEngine.PlayerPrefs", 6},
    {"VexelEngine.QualitySettings", 2},
    {"VexelEngine.Quaternion", 3},
    {"VexelEngine.Random", 2},
    {"VexelEngine.RectOffset", 13},
    {"VexelEngine.RectTransform", 11},
    {"VexelEngine.RectTransformUtility", 3},
    {"VexelEngine.Renderer", 7},
    {"VexelEngine.RenderTexture", 8},
    {"VexelEngine.Resources", 2},
    {"VexelEngine.Screen", 5},
    {"VexelEngine.ScriptableObject", 3},
    {"VexelEngine.Shader", 2},
    {"VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform", 18},
    {"VexelEngine.SocialPlatforms.GameCenter.GcLeaderboard", 4},
    {"VexelEngine.Sprite", 5},
    {"VexelEngine.Sprites.DataUtility", 4},
    {"VexelEngine.SystemInfo", 3},
    {"VexelEngine.Terrain", 49},
    {"VexelEngine.TerrainCollider", 1},
    {"VexelEngine.TerrainData", 1},
    {"VexelEngine.TextGenerator", 14},
    {"VexelEngine.Texture", 2},
    {"VexelEngine.Texture2D", 10},
    {"VexelEngine.Time", 4},
    {"VexelEngine.TouchScreenKeyboard", 9},
    {"VexelEngine.Transform", 20},
    {"VexelEngine.WWW", 8},
};

std::string ClassOf(const std::string& name)
{
    return name.substr(0, name.find("::"));
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::vector<EngineInternalCall> Rows()
{
    size_t count = 0;
    const EngineInternalCall* rows = GetEngineInternalCalls(count);
    return std::vector<EngineInternalCall>(rows, rows + count);
}

// Runs f and returns the message of the VexelException it raised; "" when
// it raised none.
template <class F>
std::string VexelExceptionMessage(F f)
{
    try
    {
        f();
    }
    catch (const vx::VexelException& thrown)
    {
        return thrown.GetMessage().ToUTF8();
    }
    return "";
}

int gFirstCalls = 0;
int gSecondCalls = 0;
int First() { return ++gFirstCalls; }
int Second() { return ++gSecondCalls; }

// A script class whose members call native functions by lookup string.
class IcallCaller : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(IcallCaller, vx::ScriptObject)
    static int32_t CachedCounter()
    {
        return VX_ICALL("Tests.IcallCaller::CachedCounter()", int (*)())();
    }
    static void Missing() { VX_ICALL("Tests.IcallCaller::Missing()", void (*)())(); }
};
}

VX_REGISTER_CLASS(IcallCaller, "Tests", "ScriptingTests.dll")
{
    VX_METHOD(CachedCounter);
    VX_METHOD(Missing);
}

class InternalCallRegistryTest : public ScriptingFixture
{
protected:
    static void SetUpTestSuite() { RegisterAllInternalCalls(); }
};

TEST_F(InternalCallRegistryTest, EveryNameIsUniqueAndResolvesByItsLookupString)
{
    std::set<std::string> names;
    std::set<std::string> bodies;
    for (const EngineInternalCall& row : Rows())
    {
        SCOPED_TRACE(row.name);
        const std::string name = row.name;
        EXPECT_TRUE(names.insert(name).second);
        EXPECT_TRUE(bodies.insert(row.bodyName).second);
        ASSERT_NE(nullptr, row.body);
        EXPECT_EQ(std::string::npos, name.find('('));
        EXPECT_EQ(row.body, FindInternalCall(row.name));
        EXPECT_EQ(row.body, ResolveInternalCall(row.name));
        EXPECT_EQ(row.body, ResolveInternalCall((name + "()").c_str()));
        EXPECT_EQ(row.body, ResolveInternalCall((name + "(System.String,VexelEngine.Vector3&)").c_str()));
        // Engine names carry no signature: the whole lookup text is not registered.
        EXPECT_EQ(nullptr, FindInternalCall((name + "()").c_str()));
    }
    EXPECT_EQ(500u, names.size());
}

TEST_F(InternalCallRegistryTest, ClassesAndCountsAreThoseOfTheList)
{
    std::vector<std::pair<std::string, int>> classes;
    for (const EngineInternalCall& row : Rows())
    {
        const std::string klass = ClassOf(row.name);
        if (classes.empty() || classes.back().first != klass)
            classes.push_back({klass, 0});
        ++classes.back().second;
    }
    std::vector<std::pair<std::string, int>> expected;
    for (const auto& [klass, count] : kClassCounts)
        expected.push_back({klass, count});
    // Each class once: its members are together.
    EXPECT_EQ(expected, classes);
    EXPECT_EQ(74u, classes.size());

    // Alphabetical ignoring case: "Graphics" before "GUI", "Input" before "iPhone".
    for (size_t i = 1; i < classes.size(); ++i)
        EXPECT_LT(Lower(classes[i - 1].first), Lower(classes[i].first)) << classes[i].first;
}

TEST_F(InternalCallRegistryTest, BodyNamesFollowTheMemberKind)
{
    int getters = 0, setters = 0, others = 0;
    for (const EngineInternalCall& row : Rows())
    {
        const std::string body = row.bodyName;
        getters += body.find("_Get_Custom_Prop") != std::string::npos;
        setters += body.find("_Set_Custom_Prop") != std::string::npos;
        others += body.find("_CUSTOM_") != std::string::npos;
    }
    EXPECT_EQ(128, getters);
    EXPECT_EQ(56, setters);
    EXPECT_EQ(316, others);

    const struct
    {
        const char* name;
        const char* body;
    } cases[] = {
        {"VexelEngine.iPhone::get_generation", "iPhone_Get_Custom_PropGeneration"},
        {"VexelEngine.AnimationEvent::set_data", "AnimationEvent_Set_Custom_PropData"},
        {"VexelEngine.Transform::INTERNAL_get_position", "Transform_CUSTOM_INTERNAL_get_position"},
        {"VexelEngine.MonoBehaviour::.ctor", "MonoBehaviour_CUSTOM_MonoBehaviour"},
        {"VexelEngine.Sprites.DataUtility::GetPadding", "DataUtility_CUSTOM_GetPadding"},
    };
    for (const auto& test : cases)
    {
        const std::vector<EngineInternalCall> rows = Rows();
        auto row = std::find_if(rows.begin(), rows.end(),
                                [&](const EngineInternalCall& r) { return std::string(r.name) == test.name; });
        ASSERT_NE(rows.end(), row) << test.name;
        EXPECT_STREQ(test.body, row->bodyName);
    }
}

TEST_F(InternalCallRegistryTest, ARegistrationFunctionRegistersItsOneName)
{
    const char* name = "VexelEngine.MonoBehaviour::.ctor";
    const void* body = FindInternalCall(name);
    ASSERT_NE(nullptr, body);
    const void* other = reinterpret_cast<const void*>(&First);
    mono_add_internal_call(name, other);
    EXPECT_EQ(other, FindInternalCall(name));  // a second registration replaces the first
    Register_VexelEngine_MonoBehaviour__ctor();
    EXPECT_EQ(body, FindInternalCall(name));

    mono_add_internal_call("VexelEngine.GameObject::Find", other);
    Register_VexelEngine_GameObject_Find();
    EXPECT_EQ(ResolveInternalCall("VexelEngine.GameObject::Find(System.String)"), FindInternalCall("VexelEngine.GameObject::Find"));
    EXPECT_NE(other, FindInternalCall("VexelEngine.GameObject::Find"));
}

TEST_F(InternalCallRegistryTest, ResolverTriesTheWholeTextThenTheTextBeforeTheBracket)
{
    EXPECT_EQ(FindInternalCall("VexelEngine.Transform::INTERNAL_get_position"),
              ResolveInternalCall("VexelEngine.Transform::INTERNAL_get_position(VexelEngine.Vector3&)"));
    EXPECT_EQ(FindInternalCall("VexelEngine.MonoBehaviour::.ctor"), ResolveInternalCall("VexelEngine.MonoBehaviour::.ctor()"));

    // Overloads registered with their signature, as the runtime's own functions are.
    const void* fromChars = reinterpret_cast<const void*>(&First);
    const void* bare = reinterpret_cast<const void*>(&Second);
    mono_add_internal_call("Tests.Text::.ctor(System.Char[])", fromChars);
    EXPECT_EQ(fromChars, ResolveInternalCall("Tests.Text::.ctor(System.Char[])"));
    EXPECT_EQ(nullptr, ResolveInternalCall("Tests.Text::.ctor(System.String)"));
    mono_add_internal_call("Tests.Text::.ctor", bare);
    EXPECT_EQ(bare, ResolveInternalCall("Tests.Text::.ctor(System.String)"));
    EXPECT_EQ(fromChars, ResolveInternalCall("Tests.Text::.ctor(System.Char[])"));

    EXPECT_EQ(nullptr, ResolveInternalCall("VexelEngine.Transform::NoSuchMember"));
    EXPECT_EQ(nullptr, ResolveInternalCall("VexelEngine.Transform::NoSuchMember()"));
    EXPECT_EQ(nullptr, ResolveInternalCall(""));
    EXPECT_EQ(nullptr, ResolveInternalCall("("));
    EXPECT_EQ(nullptr, ResolveInternalCall(nullptr));
    // The text is cut at its first bracket, not its last.
    mono_add_internal_call("Tests.Pair::Make(A)", fromChars);
    EXPECT_EQ(nullptr, ResolveInternalCall("Tests.Pair::Make(A)(B)"));
}

TEST_F(InternalCallRegistryTest, AMemberResolvesOnceAndKeepsItsFunction)
{
    mono_add_internal_call("Tests.IcallCaller::CachedCounter", reinterpret_cast<const void*>(&First));
    gFirstCalls = gSecondCalls = 0;
    EXPECT_EQ(1, IcallCaller::CachedCounter());
    mono_add_internal_call("Tests.IcallCaller::CachedCounter", reinterpret_cast<const void*>(&Second));
    EXPECT_EQ(2, IcallCaller::CachedCounter());
    EXPECT_EQ(0, gSecondCalls);
}

TEST_F(InternalCallRegistryTest, AMissingFunctionRaisesInsteadOfCallingNull)
{
    EXPECT_EQ("No native function is registered for Tests.IcallCaller::Missing()",
              VexelExceptionMessage([] { IcallCaller::Missing(); }));

    ScriptingInvocation invocation(&IcallCaller::StaticScriptClass(), "Missing");
    ScriptingExceptionPtr raised;
    invocation.Invoke(&raised);
    ASSERT_TRUE(raised);
    EXPECT_EQ(&vx::VexelException::StaticScriptClass(), &raised->GetScriptClass());
}

TEST_F(InternalCallRegistryTest, EveryUnbuiltBodyRaisesWithItsOwnName)
{
    int implemented = 0;
    for (const EngineInternalCall& row : Rows())
    {
        if (row.implemented)
        {
            ++implemented;
            continue;
        }
        auto body = reinterpret_cast<void (*)()>(const_cast<void*>(row.body));
        EXPECT_EQ(std::string("not implemented: ") + row.name, VexelExceptionMessage(body)) << row.name;
    }
    // The math value types' 13 bodies; Object, GameObject, Component and
    // Transform's 47; Time, Random, Input, Gyroscope and Debug's 25;
    // PlayerPrefs, Resources, AssetBundle and LayerMask's 11;
    // Application, SystemInfo, iPhone and Display's 15; Object's Destroy,
    // DestroyImmediate, DontDestroyOnLoad and FindObjectsOfType 4;
    // Behaviour, MonoBehaviour, Coroutine and AsyncOperation's 9;
    // QualitySettings, ScriptableObject and the bundle request's 7;
    // Gradient's 2; Screen, CaptureScreenshot, Display and TouchScreenKeyboard's 20;
    // Font and TextGenerator's 18; the immediate-mode GUI's 79 and the GUI
    // layer's hit test; Event's 14; Texture's width and height and
    // Graphics.DrawTexture, 3; the legacy animation classes' 32; AudioSource and
    // AudioClip's 9; Camera's 18, Material and Shader's 8, Renderer's 7,
    // Texture2D, RenderTexture, Sprite and DataUtility's 27; WWW's 8;
    // RectTransform's 11 and RectTransformUtility's 3;
    // CanvasGroup's 3; Terrain's 49 and TerrainData's 1; the Animator's 4;
    // GameCenterPlatform's 18 and GcLeaderboard's 4; Physics's 2, Collider's
    // 1 and TerrainCollider's 1; Canvas's 13 and CanvasRenderer's 8;
    // Physics2D's 3 and Collider2D's 1.
    EXPECT_EQ(13 + 47 + 25 + 11 + 15 + 4 + 9 + 7 + 1 + 2 + 20 + 18 + 79 + 1 + 14 + 3 + 32 + 9 + 18 + 8 + 7 + 27 + 8 +
                  11 + 3 + 3 + 49 + 1 + 4 + 18 + 4 + 2 + 1 + 1 + 13 + 8 + 3 + 1,
              implemented);
    // Every registered name has its body.
    EXPECT_EQ(Rows().size(), size_t(implemented));
}

TEST_F(InternalCallRegistryTest, MathBodiesAnswerThroughTheRegistry)
{
    const Quaternionf inverse =
        VX_ICALL("VexelEngine.Quaternion::INTERNAL_CALL_Inverse(VexelEngine.Quaternion&)", Quaternionf (*)(const Quaternionf&))(
            Quaternionf(0.5f, -0.25f, 1.0f, 0.75f));
    EXPECT_EQ(-0.5f, inverse.x);
    EXPECT_EQ(0.25f, inverse.y);
    EXPECT_EQ(-1.0f, inverse.z);
    EXPECT_EQ(0.75f, inverse.w);

    auto isIdentity = VX_ICALL("VexelEngine.Matrix4x4::get_isIdentity()", bool (*)(Matrix4x4f));
    Matrix4x4f matrix;
    matrix.SetIdentity();
    EXPECT_TRUE(isIdentity(matrix));
    matrix.Get(0, 3) = 2.0f;
    EXPECT_FALSE(isIdentity(matrix));

    auto contains = VX_ICALL("VexelEngine.Bounds::INTERNAL_CALL_Internal_Contains(VexelEngine.Bounds&,VexelEngine.Vector3&)",
                             bool (*)(const VexelEngine::Bounds&, const VexelEngine::Vector3&));
    const VexelEngine::Bounds box(VexelEngine::Vector3{0, 0, 0}, VexelEngine::Vector3{2, 2, 2});
    EXPECT_TRUE(contains(box, VexelEngine::Vector3{1, 0, 0}));
    EXPECT_FALSE(contains(box, VexelEngine::Vector3{1.5f, 0, 0}));
}

namespace
{
int gModuleIcallRuns = 0;
void CountModuleIcalls() { ++gModuleIcallRuns; }
}

TEST_F(InternalCallRegistryTest, TheModulePassDoesNotAddModulesTwice)
{
    RegisterModuleInfo({nullptr, CountModuleIcalls});
    const int modules = GetRegisteredModuleCount();
    gModuleIcallRuns = 0;
    RegisterAllAvailableModuleICalls();
    RegisterAllAvailableModuleICalls();
    EXPECT_EQ(modules, GetRegisteredModuleCount());
    EXPECT_EQ(2, gModuleIcallRuns);
}
}  // namespace file_Runtime_Scripting_InternalCallRegistryTests
