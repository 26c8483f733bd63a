// Class registration, declaration order, the method search and lookups by name.
#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/Delegate.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/SystemType.h"

namespace RegistryTest
{
// Gives the searches below something to choose between: two overloads of Speak, a static method
// beside instance ones, and a static field beside an instance one.
class Animal : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Animal, vx::ScriptObject)
    void Speak() {}
    void Speak(int32_t times) { (void)times; }
    static void Census() {}
    void Feed(float amount) { (void)amount; }
    void Sleep() {}

    int32_t legs = 4;
    static inline int32_t population = 0;
};

class Horse final : public Animal
{
    VX_SCRIPT_CLASS(Horse, Animal)
    // Hides Animal.Speak(int) by name and arity.
    void Speak(int32_t times) { (void)times; }
    // Takes a parameter where Animal.Census takes none, so by name and arity it does not hide the
    // base method.
    static void Census(int32_t herd) { (void)herd; }

    vx::String name;
    float speed = 0;
};

// The pure virtual method keeps it from being constructed, so its registered class has the
// abstract flag and no factory.
class Shape : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Shape, vx::ScriptObject)
    virtual float Area() const = 0;
};

struct Point
{
    VX_SCRIPT_STRUCT(Point)
    float x = 0;
    float y = 0;
};

VX_REGISTER_CLASS(Animal, "Zoo", "RegistryTests.dll")
{
    // An overloaded name needs the signature to pick one function. The order of these lines
    // becomes the order of methods, and so decides which overload wins when both match.
    VX_OVERLOAD(Speak, void (Animal::*)());
    VX_OVERLOAD(Speak, void (Animal::*)(int32_t));
    VX_METHOD(Census);
    VX_METHOD(Feed);
    VX_METHOD(Sleep);
    VX_FIELD(legs);
    VX_FIELD(population);
}

VX_REGISTER_CLASS(Horse, "Zoo", "RegistryTests.dll")
{
    VX_METHOD(Speak);
    VX_METHOD(Census);
    VX_FIELD(name);
    VX_FIELD(speed, vx::kFieldPrivate);
}

VX_REGISTER_CLASS(Shape, "Zoo", "RegistryTests.dll")
{
    VX_METHOD(Area);
}

VX_REGISTER_CLASS(Point, "Zoo", "RegistryTests.dll")
{
    VX_FIELD(x);
    VX_FIELD(y);
}
}

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Platform_ScriptRuntime_ClassRegistryTests
{
using namespace RegistryTest;
using vx::MethodInfo;

namespace
{
// Writes each method as name and parameter count, so overloads stay apart: Speak() gives Speak/0
// and Speak(int32_t) gives Speak/1.
std::vector<std::string> MethodNames(const vx::ScriptClass& klass)
{
    std::vector<std::string> names;
    for (const MethodInfo& method : klass.methods)
        names.push_back(method.name + "/" + std::to_string(method.ParameterCount()));
    return names;
}
}

TEST(ScriptClassRegistry, KeepsIdentityAndDeclarationOrder)
{
    const vx::ScriptClass& horse = Horse::StaticScriptClass();
    EXPECT_EQ("Horse", horse.name);
    EXPECT_EQ("Zoo", horse.nameSpace);
    EXPECT_EQ("RegistryTests.dll", horse.AssemblyName());
    EXPECT_EQ(&Animal::StaticScriptClass(), horse.parent);
    EXPECT_EQ(&vx::ScriptObject::StaticScriptClass(), Animal::StaticScriptClass().parent);
    // Only methods the class itself registers are listed, in the order of registration.
    EXPECT_EQ((std::vector<std::string>{"Speak/0", "Speak/1", "Census/0", "Feed/1", "Sleep/0"}),
              MethodNames(Animal::StaticScriptClass()));
    // Horse's own two; legs and population stay with Animal.
    ASSERT_EQ(2u, horse.fields.size());
    EXPECT_EQ("name", horse.fields[0].name);
    EXPECT_EQ(vx::kTypeString, horse.fields[0].type.kind);
    EXPECT_EQ(vx::kFieldPrivate, horse.fields[1].flags);
    EXPECT_TRUE(Animal::StaticScriptClass().fields[1].IsStatic());
}

TEST(ScriptClassRegistry, FieldAddressesReachInstanceAndStaticStorage)
{
    // A Horse is used for Animal's field, so the address of legs must also be right inside a
    // derived object. The pointer is turned into a ScriptObject pointer first, since the accessor
    // takes an untyped one; the static field needs no object and is given null.
    vx::Ref<Horse> horse = vx::New<Horse>();
    const vx::FieldInfo* legs = Animal::StaticScriptClass().FindField("legs");
    const vx::FieldInfo* population = Animal::StaticScriptClass().FindField("population");
    ASSERT_NE(nullptr, legs);
    ASSERT_NE(nullptr, population);
    *static_cast<int32_t*>(legs->address(static_cast<vx::ScriptObject*>(horse.Get()))) = 3;
    *static_cast<int32_t*>(population->address(nullptr)) = 12;
    EXPECT_EQ(3, horse->legs);
    EXPECT_EQ(12, Animal::population);
}

// One search on Horse. An argumentCount of -1 accepts any arity; filter is a sum of bits, so 3
// asks for instance only and static only at once, which no method meets.
struct LookupCase
{
    const char* name;
    int argumentCount;
    int filter;
    // A function rather than a class reference, so that null can stand for no result.
    const vx::ScriptClass& (*expectedOwner)();  // null: nothing found
    int expectedParameters;
};

TEST(ScriptClassRegistry, MethodSearchFollowsFilterBitsAndHiding)
{
    const LookupCase cases[] = {
        {"Speak", 1, 0, &Horse::StaticScriptClass, 1},      // derived hides base of same arity
        {"Speak", 0, 0, &Animal::StaticScriptClass, 0},     // other arity found in base
        {"Speak", -1, 0, &Horse::StaticScriptClass, 1},     // any arity: the derived one first
        {"Speak", -1, 8, &Horse::StaticScriptClass, 1},
        {"Speak", 0, 8, nullptr, 0},                        // bit 8: no base search
        {"Speak", -1, 4, &Animal::StaticScriptClass, 0},    // bit 4: only without parameters
        {"Census", -1, 2, &Horse::StaticScriptClass, 1},    // bit 2: static only
        {"Census", -1, 1, nullptr, 0},                      // bit 1: instance only, both static
        {"Feed", -1, 3, nullptr, 0},                        // bits 1 and 2: nothing matches
        {"Feed", -1, 1, &Animal::StaticScriptClass, 1},
        {"Feed", 2, 0, nullptr, 0},
        {"feed", -1, 0, nullptr, 0},                        // names compare case-sensitively
    };
    for (const LookupCase& test : cases)
    {
        SCOPED_TRACE(std::string(test.name) + " count " + std::to_string(test.argumentCount) + " filter " +
                     std::to_string(test.filter));
        // Horse's methods are tried first, then Animal's unless bit 8 is set. Speak with -1 and
        // filter 4 passes over Horse.Speak(int32_t), which has a parameter, and ends at
        // Animal.Speak().
        const MethodInfo* found = Horse::StaticScriptClass().FindMethod(test.name, test.argumentCount, test.filter);
        // Leaves before expectedOwner is called, as a null function pointer can't be.
        if (test.expectedOwner == nullptr)
        {
            EXPECT_EQ(nullptr, found);
            continue;
        }
        ASSERT_NE(nullptr, found);
        // The owner tells Horse.Speak from Animal.Speak where name and arity are the same.
        EXPECT_EQ(&test.expectedOwner(), found->owner);
        EXPECT_EQ(test.expectedParameters, found->ParameterCount());
    }
}

TEST(ScriptClassRegistry, FirstDeclaredMethodWinsAmongEqualCandidates)
{
    // Both overloads match -1, so the result rests on registration order: methods[0] is Speak().
    const MethodInfo* found = Animal::StaticScriptClass().FindMethod("Speak", -1);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(&Animal::StaticScriptClass().methods[0], found);
}

TEST(ScriptClassRegistry, AllMethodsListsDerivedBeforeBase)
{
    std::vector<const MethodInfo*> methods;
    // Horse.Speak and Horse.Census each take one parameter and drop out, as do Animal.Feed and
    // Animal.Speak(int32_t), which leaves Animal's three methods without parameters.
    Horse::StaticScriptClass().AllMethods(methods, vx::kMethodNoParameters);
    std::vector<std::string> names;
    for (const MethodInfo* method : methods)
        names.push_back(method->owner->name + "." + method->name);
    EXPECT_EQ((std::vector<std::string>{"Animal.Speak", "Animal.Census", "Animal.Sleep"}), names);

    methods.clear();
    // Without the base search only Horse's own Speak and Census remain.
    Horse::StaticScriptClass().AllMethods(methods, vx::kMethodDontSearchBase);
    EXPECT_EQ(2u, methods.size());
}

TEST(ScriptClassRegistry, FindsClassesByNameAndImage)
{
    EXPECT_EQ(&Horse::StaticScriptClass(), vx::ClassRegistry::FindClassByFullName("Zoo", "Horse"));
    EXPECT_EQ(nullptr, vx::ClassRegistry::FindClassByFullName("", "Horse"));
    const vx::ScriptImage* image = vx::ClassRegistry::FindImage("RegistryTests.dll");
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(&Point::StaticScriptClass(), vx::ClassRegistry::FindClass(*image, "Zoo", "Point"));
    // The search is bound to the given image: System.String is registered, as the next check
    // shows, but not in this one.
    EXPECT_EQ(nullptr, vx::ClassRegistry::FindClass(*image, "System", "String"));
    EXPECT_EQ(&vx::StringObject::StaticScriptClass(), vx::ClassRegistry::FindClassByFullName("System", "String"));
    EXPECT_EQ(vx::ClassRegistry::GetCoreLibrary(), vx::ClassRegistry::GetImages().front());
}

TEST(ScriptClassRegistry, FlagsAndFactories)
{
    EXPECT_NE(0u, Shape::StaticScriptClass().flags & vx::kClassAbstract);
    EXPECT_EQ(nullptr, Shape::StaticScriptClass().factory);
    EXPECT_TRUE(Point::StaticScriptClass().IsValueType());
    EXPECT_EQ(vx::kTypeValueType, Point::StaticScriptClass().type.kind);

    // The factory returns a reference to the base type, so the checks ask the object for its class
    // and then read legs, whose 4 shows that the default initialisers ran.
    vx::Ref<vx::ScriptObject> made = Horse::StaticScriptClass().factory();
    ASSERT_TRUE(made);
    EXPECT_EQ(&Horse::StaticScriptClass(), &made->GetScriptClass());
    EXPECT_EQ(4, static_cast<Horse*>(made.Get())->legs);
}

TEST(ScriptClassRegistry, SubclassTestCoversBasesAndInterfaces)
{
    EXPECT_TRUE(Horse::StaticScriptClass().IsSubclassOf(Animal::StaticScriptClass()));
    EXPECT_TRUE(Horse::StaticScriptClass().IsSubclassOf(vx::ScriptObject::StaticScriptClass()));
    EXPECT_FALSE(Animal::StaticScriptClass().IsSubclassOf(Horse::StaticScriptClass()));
    EXPECT_TRUE(vx::EnumeratorObject::StaticScriptClass().IsSubclassOf(vx::IEnumeratorClass()));
}

TEST(ScriptClassRegistry, CoreLibraryHasTheSmallNumberTypesEnumAndDelegateBases)
{
    // Each row is checked twice: the lookup by name must give the very object that the C++
    // accessor returns, and its value type answer must agree.
    struct Case
    {
        const char* nameSpace;
        const char* name;
        const vx::ScriptClass* klass;
        bool valueType;
    };
    const Case cases[] = {
        {"System", "Byte", &vx::ByteClass(), true},
        {"System", "Int16", &vx::Int16Class(), true},
        {"System", "UInt16", &vx::UInt16Class(), true},
        {"System", "UInt32", &vx::UInt32Class(), true},
        {"System", "IntPtr", &vx::IntPtrClass(), true},
        {"System", "Enum", &vx::EnumClass(), false},
        {"System", "MulticastDelegate", &vx::MulticastDelegate::StaticScriptClass(), false},
        {"System", "IDisposable", &vx::IDisposableClass(), false},
    };
    const vx::ScriptImage* core = vx::ClassRegistry::GetCoreLibrary();
    ASSERT_NE(nullptr, core);
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.klass, vx::ClassRegistry::FindClass(*core, c.nameSpace, c.name)) << c.name;
        EXPECT_EQ(c.valueType, c.klass->IsValueType()) << c.name;
    }
    EXPECT_EQ(vx::kTypeByte, vx::TypeOf<uint8_t>().kind);
    EXPECT_EQ(vx::kTypeUInt32, vx::TypeOf<uint32_t>().kind);
    // The C++ type void* maps to System.IntPtr, just as uint8_t maps to the byte kind.
    EXPECT_EQ(&vx::IntPtrClass(), &vx::TypeOf<void*>().Class());
    EXPECT_NE(nullptr, vx::IDisposableClass().FindMethod("Dispose", 0));
    EXPECT_TRUE(vx::EnumeratorObject::StaticScriptClass().IsSubclassOf(vx::IDisposableClass()));
    // With the next line this gives the chain RuntimeDelegate, MulticastDelegate, Delegate.
    EXPECT_TRUE(vx::RuntimeDelegate::StaticScriptClass().IsSubclassOf(vx::MulticastDelegate::StaticScriptClass()));
    EXPECT_TRUE(vx::MulticastDelegate::StaticScriptClass().IsSubclassOf(vx::Delegate::StaticScriptClass()));
}

TEST(ScriptClassRegistry, ArrayClassesNameTheirElement)
{
    const vx::ScriptClass& arrayClass = Horse::StaticScriptClass().arrayClass();
    EXPECT_EQ("Horse[]", arrayClass.name);
    ASSERT_NE(nullptr, arrayClass.elementType);
    EXPECT_EQ(&Horse::StaticScriptClass(), &arrayClass.elementType->Class());
    // Made through the element's class, without naming the array type in C++; comparing its class
    // with arrayClass by address shows that both ways lead to one class.
    vx::Ref<vx::ArrayObject> array = Horse::StaticScriptClass().newArray(3);
    EXPECT_EQ(3, array->Length());
    EXPECT_EQ(&arrayClass, &array->GetScriptClass());
}

TEST(ScriptClassRegistry, TypeObjectsAreOnePerClass)
{
    vx::Ref<vx::SystemType> first = vx::TypeObjectFor(Horse::StaticScriptClass());
    // Pointers are compared while first is still held, so an equal address can't come from a freed
    // object's reused memory.
    EXPECT_EQ(first.Get(), vx::TypeObjectFor(Horse::StaticScriptClass()).Get());
    EXPECT_EQ(&Horse::StaticScriptClass(), first->GetClass());
    EXPECT_EQ("Type", first->GetScriptClass().name);
}
}  // namespace file_Platform_ScriptRuntime_ClassRegistryTests
