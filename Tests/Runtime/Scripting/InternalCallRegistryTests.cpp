// The engine's native-function registry: every registered name, every
// name the sources look up, the resolver with its fallback, the cache of a
// script-facing member, the bodies that are not built yet, the math bodies
// reached by name, and the pass over the engine modules.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Dynamics/DynamicsRegistration.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Navigation/NavigationRegistration.h"
#include "Runtime/Physics2D/Physics2DRegistration.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Terrain/TerrainRegistration.h"
#include "Runtime/UI/UIModule.h"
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

// ---- the names the sources look up ----------------------------------------

// The text with its comments blanked (newlines kept, so lines still count),
// string and character literals left as they are.
std::string WithoutComments(const std::string& text)
{
    std::string out = text;
    size_t i = 0;
    while (i < out.size())
    {
        const char c = out[i];
        if (c == '"' || c == '\'')
        {
            for (++i; i < out.size() && out[i] != c; ++i)
                if (out[i] == '\\')
                    ++i;
            ++i;
        }
        else if (c == '/' && i + 1 < out.size() && out[i + 1] == '/')
        {
            for (; i < out.size() && out[i] != '\n'; ++i)
                out[i] = ' ';
        }
        else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*')
        {
            const size_t end = out.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? out.size() : end + 2;
            for (; i < stop; ++i)
                if (out[i] != '\n')
                    out[i] = ' ';
        }
        else
            ++i;
    }
    return out;
}

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Blanks and the backslash-newlines of a macro's continued lines.
size_t SkipBlanks(const std::string& text, size_t i)
{
    while (i < text.size() && (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == '\\'))
        ++i;
    return i;
}

// The string an expression of literals spells ("a" "b"), where a macro's
// parameters may stand among them: "#p" is the text bound to p, and p
// itself the string its bound text spells. False when anything else is
// there (a variable, a call) or a parameter is not bound.
bool Spell(const std::string& expression, const std::map<std::string, std::string>& bound, std::string& value)
{
    value.clear();
    size_t i = SkipBlanks(expression, 0);
    while (i < expression.size())
    {
        if (expression[i] == '"')
        {
            for (++i; i < expression.size() && expression[i] != '"'; ++i)
            {
                if (expression[i] == '\\')
                    ++i;
                value += expression[i];
            }
            i = SkipBlanks(expression, i + 1);
            continue;
        }
        const bool stringified = expression[i] == '#';
        if (stringified)
            i = SkipBlanks(expression, i + 1);
        size_t end = i;
        while (end < expression.size() && IsNameChar(expression[end]))
            ++end;
        const auto parameter = bound.find(expression.substr(i, end - i));
        if (end == i || parameter == bound.end())
            return false;
        std::string spelled;
        if (stringified)
            value += parameter->second;
        else if (Spell(parameter->second, {}, spelled))
            value += spelled;
        else
            return false;
        i = SkipBlanks(expression, end);
    }
    return true;
}

// The arguments of the call whose "(" is at open, split at the commas
// outside brackets and literals, each trimmed.
std::vector<std::string> Arguments(const std::string& text, size_t open)
{
    std::vector<std::string> arguments(1);
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '"' || c == '\'')
        {
            const size_t start = i;
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == '\\')
                    ++i;
            arguments.back() += text.substr(start, i - start + 1);
            continue;
        }
        if (c == '(' || c == '[' || c == '{')
            if (depth++ == 0)
                continue;
        if (c == ')' || c == ']' || c == '}')
            if (--depth == 0)
                break;
        if (c == ',' && depth == 1)
            arguments.emplace_back();
        else
            arguments.back() += c;
    }
    for (std::string& argument : arguments)
    {
        const size_t first = argument.find_first_not_of(" \t\r\n\\");
        const size_t last = argument.find_last_not_of(" \t\r\n\\");
        argument = first == std::string::npos ? "" : argument.substr(first, last - first + 1);
    }
    return arguments;
}

// Where the macro definition that holds position i starts, or npos when i
// is on no "#define" line (continued lines count as the definition's).
size_t DefinitionStart(const std::string& text, size_t i)
{
    size_t line = text.rfind('\n', i);
    line = line == std::string::npos ? 0 : line + 1;
    for (;;)
    {
        const size_t first = text.find_first_not_of(" \t", line);
        if (first != std::string::npos && text.compare(first, 7, "#define") == 0)
            return first;
        if (line < 2 || text[line - 2] != '\\')
            return std::string::npos;
        const size_t previous = text.rfind('\n', line - 2);
        line = previous == std::string::npos ? 0 : previous + 1;
    }
}

int LineOf(const std::string& text, size_t i)
{
    return 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(i), '\n'));
}

// Positions of "name(" as a whole word, a macro's own definition left out.
std::vector<size_t> Uses(const std::string& text, const std::string& name)
{
    std::vector<size_t> opens;
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1))
    {
        if ((at > 0 && IsNameChar(text[at - 1])) ||
            (at + name.size() < text.size() && IsNameChar(text[at + name.size()])))
            continue;
        const size_t open = SkipBlanks(text, at + name.size());
        if (open >= text.size() || text[open] != '(')
            continue;
        const size_t definition = DefinitionStart(text, at);
        if (definition != std::string::npos)
        {
            const size_t defined = SkipBlanks(text, definition + 7);
            if (defined == at)
                continue;
        }
        opens.push_back(open);
    }
    return opens;
}

struct NativeLookups
{
    std::set<std::string> names;
    // "file:line" of each use whose name is no literal the scan can read.
    std::vector<std::string> unread;
};

// A lookup string a macro makes of its parameters.
struct MacroLookup
{
    std::string macro;
    std::vector<std::string> parameters;
    std::string expression;
};

// The macro whose definition holds position i, as its name and parameter
// list; false when i is in no definition of a macro with parameters.
bool EnclosingMacro(const std::string& text, size_t i, std::string& name, std::vector<std::string>& parameters)
{
    const size_t definition = DefinitionStart(text, i);
    if (definition == std::string::npos)
        return false;
    const size_t start = SkipBlanks(text, definition + 7);
    size_t end = start;
    while (end < text.size() && IsNameChar(text[end]))
        ++end;
    if (end >= text.size() || text[end] != '(')
        return false;
    name = text.substr(start, end - start);
    parameters = Arguments(text, end);
    return true;
}

// The lookup strings of the native functions the files name: the first
// argument of every VX_ICALL, a string of literals, or of literals and the
// parameters of the macro around it, spelled for each use of that macro.
NativeLookups FindNativeLookups(const std::vector<std::pair<std::string, std::string>>& files)
{
    NativeLookups found;
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& [name, text] : files)
        texts.emplace_back(name, WithoutComments(text));
    std::vector<MacroLookup> macros;
    for (const auto& [file, text] : texts)
    {
        for (size_t open : Uses(text, "VX_ICALL"))
        {
            const std::string expression = Arguments(text, open).front();
            std::string value;
            MacroLookup macro;
            if (Spell(expression, {}, value))
                found.names.insert(value);
            else if (EnclosingMacro(text, open, macro.macro, macro.parameters))
            {
                macro.expression = expression;
                macros.push_back(macro);
            }
            else
                found.unread.push_back(file + ":" + std::to_string(LineOf(text, open)));
        }
    }
    for (const MacroLookup& macro : macros)
    {
        for (const auto& [file, text] : texts)
        {
            for (size_t open : Uses(text, macro.macro))
            {
                const std::vector<std::string> arguments = Arguments(text, open);
                std::map<std::string, std::string> bound;
                for (size_t k = 0; k < macro.parameters.size() && k < arguments.size(); ++k)
                    bound[macro.parameters[k]] = arguments[k];
                std::string value;
                if (arguments.size() == macro.parameters.size() && Spell(macro.expression, bound, value))
                    found.names.insert(value);
                else
                    found.unread.push_back(file + ":" + std::to_string(LineOf(text, open)));
            }
        }
    }
    return found;
}

// The C and C++ files of the tree, but for the tests' own (which look up
// names nobody registers on purpose) and the build folders.
std::vector<std::pair<std::string, std::string>> SourceFiles(const std::filesystem::path& top)
{
    namespace fs = std::filesystem;
    std::vector<std::pair<std::string, std::string>> files;
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it)
    {
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        if (it->is_directory())
        {
            const fs::path relative = fs::relative(path, top);
            if (name.front() == '.' || name.rfind("build", 0) == 0 || relative == "Tests")
                it.disable_recursion_pending();
            continue;
        }
        const std::string extension = path.extension().string();
        if (extension != ".cpp" && extension != ".h" && extension != ".c" && extension != ".hpp")
            continue;
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        files.emplace_back(fs::relative(path, top).string(), text.str());
    }
    return files;
}

// The names no registered function answers.
std::vector<std::string> Unbound(const std::set<std::string>& names)
{
    std::vector<std::string> unbound;
    for (const std::string& name : names)
        if (ResolveInternalCall(name.c_str()) == nullptr)
            unbound.push_back(name);
    return unbound;
}

// The names whose parameter list is not the one script code asks with:
// "(", each parameter's full type name ("System.Int32", "VexelEngine.Rect&",
// "System.String[]", a nested type with "/") separated by "," without
// spaces, ")" at the end.
std::vector<std::string> MalformedSignatures(const std::set<std::string>& names)
{
    auto isTypeName = [](const std::string& type) {
        std::string name = type;
        if (!name.empty() && name.back() == '&')
            name.pop_back();
        if (name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0)
            name.resize(name.size() - 2);
        const size_t point = name.find('.');
        if (point == std::string::npos || point == 0 || name.back() == '.' || name.back() == '/')
            return false;
        return std::all_of(name.begin(), name.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '/' || c == '`';
        });
    };
    std::vector<std::string> malformed;
    for (const std::string& name : names)
    {
        const size_t open = name.find('(');
        bool ok = open != std::string::npos && name.back() == ')' && name.find('(', open + 1) == std::string::npos;
        if (ok && name.size() - open > 2)
        {
            std::stringstream list(name.substr(open + 1, name.size() - open - 2));
            std::string parameter;
            while (ok && std::getline(list, parameter, ','))
                ok = isTypeName(parameter);
            ok = ok && name[name.size() - 2] != ',';
        }
        if (!ok)
            malformed.push_back(name);
    }
    return malformed;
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
}

// A script-facing member finds its native function on its first call: a
// name that nothing registers would raise there, in whatever game path
// first reaches it. Every name the sources look up resolves now.
TEST_F(InternalCallRegistryTest, EveryNameTheSourcesLookUpResolves)
{
    const char* top = std::getenv("VEXEL_SOURCE_TREE");
    ASSERT_NE(nullptr, top) << "VEXEL_SOURCE_TREE names the source tree (the test's CMake list sets it)";
    const NativeLookups lookups = FindNativeLookups(SourceFiles(top));
    EXPECT_EQ(std::vector<std::string>(), lookups.unread) << "uses whose lookup string the scan cannot read";
    // The scan finds the registered names the script API reaches; a scan
    // that found nothing would prove nothing.
    ASSERT_FALSE(lookups.names.empty());
    EXPECT_EQ(1u, lookups.names.count("VexelEngine.Transform::INTERNAL_get_position(VexelEngine.Vector3&)"));
    EXPECT_EQ(std::vector<std::string>(), Unbound(lookups.names));
    EXPECT_EQ(std::vector<std::string>(), MalformedSignatures(lookups.names));
}

TEST_F(InternalCallRegistryTest, ASignatureListsFullTypeNames)
{
    EXPECT_EQ((std::vector<std::string>{"A::B", "A::B(System.Int32", "A::B(System.Int32, System.Single)",
                                        "A::B(System.Int32,)", "A::B(int)", "A::B(string,System.Type)"}),
              MalformedSignatures({"A::B()", "A::B(System.Int32)", "A::B(VexelEngine.Vector3&)",
                                   "A::B(System.String[],VexelEngine.GUI/WindowFunction)", "A::B", "A::B(int)",
                                   "A::B(string,System.Type)", "A::B(System.Int32,)", "A::B(System.Int32",
                                   "A::B(System.Int32, System.Single)"}));
}

// The scan on made-up files: a direct lookup, one split over lines and
// literals, ones a macro makes of its parameters (passed, stringified),
// a comment's example left out; an unbound name among them is reported, and a lookup built at
// run time is named as unread.
TEST_F(InternalCallRegistryTest, TheLookupScanFindsAnUnboundName)
{
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Direct.cpp",
         "int a = VX_ICALL(\"VexelEngine.Transform::INTERNAL_get_position(VexelEngine.Vector3&)\", int (*)())();\n"
         "// VX_ICALL(\"VexelEngine.Commented::Out()\", void (*)())\n"
         "int b = VX_ICALL(\n    \"VexelEngine.Nowhere::\"\n    \"Unbound(System.Int32)\", int (*)(int))(1);\n"},
        {"Macro.cpp",
         "#define GETTER(type, name, lookup) \\\n"
         "    type name() { return VX_ICALL(lookup, type (*)())(); }\n"
         "GETTER(float, Width, \"VexelEngine.GUIStyle::get_fixedWidth()\")\n"
         "GETTER(float, Gone, \"VexelEngine.GUIStyle::INTERNAL_get_neverBound\")\n"
         "#define MEMBER(Member, Type) VX_ICALL(\"VexelEngine.Transform::INTERNAL_get_\" #Member \"(VexelEngine.\" "
         "Type \"&)\", int)\n"
         "int r = MEMBER(rotation, \"Quaternion\");\n"},
        {"Built.cpp", "void f(const char* lookup) { VX_ICALL(lookup, void (*)())(); }\n"},
    };
    const NativeLookups lookups = FindNativeLookups(files);
    EXPECT_EQ((std::set<std::string>{"VexelEngine.GUIStyle::get_fixedWidth()",
                                     "VexelEngine.GUIStyle::INTERNAL_get_neverBound",
                                     "VexelEngine.Nowhere::Unbound(System.Int32)",
                                     "VexelEngine.Transform::INTERNAL_get_position(VexelEngine.Vector3&)",
                                     "VexelEngine.Transform::INTERNAL_get_rotation(VexelEngine.Quaternion&)"}),
              lookups.names);
    EXPECT_EQ(std::vector<std::string>{"Built.cpp:1"}, lookups.unread);
    EXPECT_EQ((std::vector<std::string>{"VexelEngine.GUIStyle::INTERNAL_get_neverBound",
                                        "VexelEngine.Nowhere::Unbound(System.Int32)"}),
              Unbound(lookups.names));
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

// Whether the pass from an empty module table entered the seven modules in
// the order Navigation, Animation, Physics, Terrain, Physics2D, Audio, UI.
bool ModulesAreInModuleOrder()
{
    using Callback = void (*)();
    const Callback expected[] = {&RegisterNavmeshICallModule,   nullptr /* animation's own */,
                                 &RegisterPhysicsICallModule,   &RegisterTerrainICallModule,
                                 &RegisterPhysics2DICallModule, &RegisterAudioICallModule,
                                 &RegisterUIICallModule};
    if (GetRegisteredModuleCount() != 7)
        return false;
    for (int i = 0; i < 7; ++i)
    {
        const Callback registered = GetRegisteredModule(i).registerIcallsCallback;
        if (expected[i] != nullptr ? registered != expected[i]
                                   : registered == nullptr || std::find(std::begin(expected), std::end(expected),
                                                                        registered) != std::end(expected))
            return false;
    }
    return true;
}

// In a child process, which starts from an empty module table.
TEST(InternalCallRegistryDeathTest, TheModulePassFillsTheTableInModuleOrder)
{
    EXPECT_EXIT(
        {
            RegisterAllAvailableModuleICalls();
            exit(ModulesAreInModuleOrder() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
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
// In a process of its own (the table is never emptied): the first pass
// registers the seven linked modules, the second none again.
TEST(ModuleTableDeathTest, TheFirstPassRegistersTheSevenLinkedModulesOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const int before = GetRegisteredModuleCount();
            RegisterAllAvailableModuleICalls();
            const int first = GetRegisteredModuleCount();
            RegisterAllAvailableModuleICalls();
            std::exit(before == 0 && first == 7 && GetRegisteredModuleCount() == 7 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
}  // namespace file_Runtime_Scripting_InternalCallRegistryTests
