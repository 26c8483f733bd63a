// The engine's script attributes: AttributeHelperEngine's chain walks, the
// equality of DefaultValueAttribute, the text of TypeInferenceRuleAttribute,
// the attribute classes' fields, and the backend's attribute queries.
#include <gtest/gtest.h>

#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Tests/Runtime/Scripting/ScriptAttributeTestClasses.h"

namespace AttributeTest
{
namespace
{
using VexelEngine::AttributeHelperEngine;
using VexelEngine::DefaultValueAttribute;
using VexelEngine::TypeInferenceRuleAttribute;
using VexelEngine::TypeInferenceRules;

// Marks an empty slot in an expected list. ClassesOf turns a null entry into a null class, so
// lists are compared slot by slot and in length: {saddle, kNone, kNone} matches an array of three
// entries, not an array of one.
const vx::ScriptClass* const kNone = nullptr;

// A null class gives a null type object, so a nullptr in a table or list hands the helper a null
// type without needing a test of its own.
vx::Ref<vx::SystemType> TypeObject(const vx::ScriptClass* klass)
{
    return klass != nullptr ? vx::TypeObjectFor(*klass) : nullptr;
}

// The classes of an array of types (null entries kept).
std::vector<const vx::ScriptClass*> ClassesOf(const vx::Ref<AttributeHelperEngine::TypeArray>& types)
{
    // The array itself must not be null, since the loop dereferences it; the caller checks that
    // first. Classes are collected instead of type objects, so a comparison does not depend on
    // which type object stands for a class.
    std::vector<const vx::ScriptClass*> classes;
    for (const vx::Ref<vx::SystemType>& type : *types)
        classes.push_back(type ? type->GetClass() : nullptr);
    return classes;
}

// The result has two shapes. Rider and Navigator, each directly below MonoBehaviour with one
// attribute, get that attribute's three slots as they are, so Rider gives Saddle, null, null. In
// the other rows the types are gathered along the chain without nulls: Apprentice gives its own
// Bridle and then Rider's Saddle, two entries in all. Code that reads the array has to cope with
// null entries and with different lengths.
TEST(AttributeHelperEngineTest, RequiredComponentsFollowTheChainWithTheThreeEntryFormFirst)
{
    struct Case
    {
        const char* what;
        const vx::ScriptClass* klass;
        std::vector<const vx::ScriptClass*> expected;
    };
    const vx::ScriptClass* saddle = &Saddle::StaticScriptClass();
    const vx::ScriptClass* bridle = &Bridle::StaticScriptClass();
    // Vet's single attribute holds Saddle, null and Bridle, but Vet sits below Groom and not
    // directly below MonoBehaviour, so its array has two entries and no gap.
    const Case cases[] = {
        {"one type directly below MonoBehaviour: three entries", &Rider::StaticScriptClass(), {saddle, kNone, kNone}},
        {"derived class's type first, then its base's", &Apprentice::StaticScriptClass(), {bridle, saddle}},
        {"two attributes on one class, in order", &Trainer::StaticScriptClass(), {saddle, bridle}},
        {"below another class: null slots left out", &Vet::StaticScriptClass(), {saddle, bridle}},
        {"an engine type", &Navigator::StaticScriptClass(), {&ScriptManagerTest::ScriptTransform::StaticScriptClass(), kNone, kNone}},
        {"not a behaviour: the chain runs to the root", &Logbook::StaticScriptClass(), {saddle}},
    };
    for (const Case& c : cases)
    {
        const vx::Ref<AttributeHelperEngine::TypeArray> types = AttributeHelperEngine::GetRequiredComponents(TypeObject(c.klass));
        // A fatal check, because ClassesOf dereferences the array; a null result ends the test
        // here instead of crashing in the comparison.
        ASSERT_TRUE(types) << c.what;
        EXPECT_EQ(c.expected, ClassesOf(types)) << c.what;
    }
}

TEST(AttributeHelperEngineTest, NoRequireComponentInTheChainGivesNullNotAnEmptyArray)
{
    // Four ways to find nothing: a class whose base has no attribute either, a plain behaviour,
    // MonoBehaviour itself, and a null type. The answer is a null array each time, so a caller
    // must test for null before asking for a length.
    const vx::ScriptClass* classes[] = {&Stablehand::StaticScriptClass(), &Saddle::StaticScriptClass(),
                                        &ScriptMonoBehaviour::StaticScriptClass(), nullptr};
    for (const vx::ScriptClass* klass : classes)
        EXPECT_FALSE(AttributeHelperEngine::GetRequiredComponents(TypeObject(klass))) << (klass ? klass->name : "null");
}

// Going up from the queried class, the last class that declares the attribute is the answer, not
// the first one met. Mare declares it, yet the result is Steed; Stallion declares nothing and gets
// Steed as well.
TEST(AttributeHelperEngineTest, TheDisallowingClassIsTheOneNearestToMonoBehaviour)
{
    struct Case
    {
        const vx::ScriptClass* klass;
        const vx::ScriptClass* expected;
    };
    const vx::ScriptClass* steed = &Steed::StaticScriptClass();
    const Case cases[] = {
        // Both Mare and its base Steed declare it: the base wins.
        {&Mare::StaticScriptClass(), steed},
        {&Stallion::StaticScriptClass(), steed},
        {steed, steed},
        {&Saddle::StaticScriptClass(), nullptr},
        // The chain of MonoBehaviour itself is empty.
        {&ScriptMonoBehaviour::StaticScriptClass(), nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        // A null result is turned into a null class, so one comparison serves both the rows that
        // expect a class and those that expect none.
        const vx::Ref<vx::SystemType> found = AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeObject(c.klass));
        EXPECT_EQ(c.expected, found ? found->GetClass() : nullptr) << (c.klass ? c.klass->name : "null");
    }
}

TEST(AttributeHelperEngineTest, AnyClassOfTheChainInEditModeMakesAnEditorScript)
{
    EXPECT_TRUE(AttributeHelperEngine::CheckIsEditorScript(TypeObject(&Surveyor::StaticScriptClass())));
    // Assistant declares nothing itself; the answer comes from its base Surveyor.
    EXPECT_TRUE(AttributeHelperEngine::CheckIsEditorScript(TypeObject(&Assistant::StaticScriptClass())));
    EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(TypeObject(&Saddle::StaticScriptClass())));
    EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(TypeObject(&ScriptMonoBehaviour::StaticScriptClass())));
}

TEST(AttributeHelperEngineTest, TheMethodsAreCalledByNameLikeEveryScriptMethod)
{
    const vx::ScriptClass& helper = AttributeHelperEngine::StaticScriptClass();
    EXPECT_EQ(&helper, vx::ClassRegistry::FindClassByFullName("VexelEngine", "AttributeHelperEngine"));
    // The lookup takes the name and the parameter count, so renaming the method or changing its
    // parameters makes it return null and fails the assert below.
    ScriptingMethodPtr method = scripting_class_get_method_from_name(&helper, "GetParentTypeDisallowingMultipleInclusion", 1);
    ASSERT_TRUE(method);
    ScriptingArguments arguments;
    arguments.AddObject(TypeObject(&Stallion::StaticScriptClass()));
    ScriptingExceptionPtr exception;
    // The method is static, so the instance is null. The exception is checked before the result is
    // read, because a result means nothing after a script exception.
    const ScriptingObjectPtr result = scripting_method_invoke(method, nullptr, arguments, &exception);
    EXPECT_FALSE(exception);
    EXPECT_EQ(&Steed::StaticScriptClass(), scripting_class_from_systemtypeinstance(result));
}

// ---- DefaultValueAttribute ----

vx::Ref<DefaultValueAttribute> DefaultValue(const char* text)
{
    // Each call makes a new attribute, so equality and hash checks between two calls compare
    // values and not one object with itself. A null text is passed on as a default-built String.
    return vx::New<DefaultValueAttribute>(text != nullptr ? vx::String(text) : vx::String());
}

TEST(DefaultValueAttributeTest, EqualityFollowsTheValues)
{
    struct Case
    {
        const char* value;
        const char* other;
        bool equal;
    };
    // Equals runs on the first value with the second as its argument. The rows with one null come
    // both ways round, so a null value is tried on the receiving side and on the argument side.
    const Case cases[] = {
        {nullptr, nullptr, true},
        {nullptr, "1", false},
        {"1", nullptr, false},
        {"1", "1", true},  // two string objects with the same text
        {"1", "2", false},
        {"", nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.equal, DefaultValue(c.value)->Equals(DefaultValue(c.other)))
            << (c.value ? c.value : "null") << " / " << (c.other ? c.other : "null");
}

TEST(DefaultValueAttributeTest, OnlyAnotherDefaultValueAttributeCanBeEqual)
{
    // The receiver holds a null value, and still a null argument is not equal to it: an attribute
    // holding null differs from no attribute at all.
    EXPECT_FALSE(DefaultValue(nullptr)->Equals(nullptr));
    EXPECT_FALSE(DefaultValue(nullptr)->Equals(vx::New<VexelEngine::SerializeField>()));
    // The text matches the stored value, but a bare string is not an attribute, so the comparison
    // has to look at the argument's class before its value.
    EXPECT_FALSE(DefaultValue("1")->Equals(vx::String("1").Object()));
}

TEST(DefaultValueAttributeTest, HashIsTheBaseClassHashForNullElseTheValuesHash)
{
    const vx::Ref<DefaultValueAttribute> none = DefaultValue(nullptr);
    // The qualified call skips virtual dispatch and runs the base class's version on the same
    // object, which gives the hash expected for a null value.
    EXPECT_EQ(none->vx::Attribute::GetHashCode(), none->GetHashCode());
    // Two separate attributes with the same text are equal, so they must also hash alike.
    EXPECT_EQ(DefaultValue("7")->GetHashCode(), DefaultValue("7")->GetHashCode());
    const vx::Ref<DefaultValueAttribute> seven = DefaultValue("7");
    EXPECT_EQ(seven->DefaultValue, seven->Value());
    // Unequal values may share a hash in general; this line only relies on the string hash telling
    // these two texts apart.
    EXPECT_NE(DefaultValue("7")->GetHashCode(), DefaultValue("8")->GetHashCode());
}

// ---- TypeInferenceRuleAttribute ----

TEST(TypeInferenceRuleAttributeTest, ARuleValueIsStoredAsItsMemberName)
{
    struct Case
    {
        TypeInferenceRules rule;
        const char* text;
    };
    const Case cases[] = {
        {TypeInferenceRules::TypeReferencedByFirstArgument, "TypeReferencedByFirstArgument"},
        {TypeInferenceRules::TypeReferencedBySecondArgument, "TypeReferencedBySecondArgument"},
        {TypeInferenceRules::ArrayOfTypeReferencedByFirstArgument, "ArrayOfTypeReferencedByFirstArgument"},
        {TypeInferenceRules::TypeOfFirstArgument, "TypeOfFirstArgument"},
        // Not a member: its number, as the enumeration's text conversion gives it.
        {static_cast<TypeInferenceRules>(7), "7"},
    };
    for (const Case& c : cases)
    {
        const vx::Ref<TypeInferenceRuleAttribute> attribute = vx::New<TypeInferenceRuleAttribute>(c.rule);
        // The stored field and ToString are both checked, since the rule is converted to text
        // once, in the constructor, and ToString has to return that same text. The comparison is
        // by content, as ToUTF8 gives a std::string.
        EXPECT_EQ(c.text, attribute->_rule.ToUTF8());
        EXPECT_EQ(c.text, attribute->ToString().ToUTF8());
    }
    EXPECT_EQ("any rule", vx::New<TypeInferenceRuleAttribute>(vx::String("any rule"))->ToString().ToUTF8());
}

// ---- The attribute classes ----

TEST(ScriptAttributeClassesTest, ClassesSitInTheEngineNamespaceWithTheirFieldsInOrder)
{
    struct Case
    {
        // References and not copies: the test compares the addresses of these classes with what
        // the registry and the parent pointers hold, and a copy would have another address.
        const vx::ScriptClass& klass;
        const vx::ScriptClass& base;
        std::vector<std::string> fields;
    };
    const vx::ScriptClass& attribute = vx::Attribute::StaticScriptClass();
    const vx::ScriptClass& property = VexelEngine::PropertyAttribute::StaticScriptClass();
    // The field lists must match exactly, in order and in length, so a field added, renamed or
    // moved in an attribute class needs its row changed too. An empty list requires that the class
    // has no fields.
    const Case cases[] = {
        {VexelEngine::RequireComponent::StaticScriptClass(), attribute, {"m_Type0", "m_Type1", "m_Type2"}},
        {VexelEngine::AddComponentMenu::StaticScriptClass(), attribute, {"m_AddComponentMenu", "m_Ordering"}},
        {VexelEngine::FormerlySerializedAsAttribute::StaticScriptClass(), attribute, {"m_oldName"}},
        {VexelEngine::TooltipAttribute::StaticScriptClass(), property, {"tooltip"}},
        {VexelEngine::SpaceAttribute::StaticScriptClass(), property, {"height"}},
        {VexelEngine::RangeAttribute::StaticScriptClass(), property, {"min", "max"}},
        {VexelEngine::TextAreaAttribute::StaticScriptClass(), property, {"minLines", "maxLines"}},
        {DefaultValueAttribute::StaticScriptClass(), attribute, {"DefaultValue"}},
        {TypeInferenceRuleAttribute::StaticScriptClass(), attribute, {"_rule"}},
        {VexelEngine::DisallowMultipleComponent::StaticScriptClass(), attribute, {}},
        {VexelEngine::NotRenamedAttribute::StaticScriptClass(), attribute, {}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(&c.klass, vx::ClassRegistry::FindClassByFullName("VexelEngine", c.klass.name)) << c.klass.name;
        EXPECT_EQ(&c.base, c.klass.parent) << c.klass.name;
        std::vector<std::string> fields;
        for (const vx::FieldInfo& field : c.klass.fields)
            fields.push_back(field.name);
        EXPECT_EQ(c.fields, fields) << c.klass.name;
    }
}

TEST(ScriptAttributeClassesTest, ConstructorsStoreTheirArguments)
{
    const auto menu = vx::New<VexelEngine::AddComponentMenu>(vx::String("Horses/Saddle"));
    EXPECT_EQ("Horses/Saddle", menu->m_AddComponentMenu.ToUTF8());
    // The ordering was not given, so it is 0; the next line passes 5 and reads it back.
    EXPECT_EQ(0, menu->m_Ordering);
    EXPECT_EQ(5, vx::New<VexelEngine::AddComponentMenu>(vx::String("Horses/Bridle"), 5)->m_Ordering);
    const auto range = vx::New<VexelEngine::RangeAttribute>(-1.5f, 2.5f);
    // Both numbers are exact in binary floating point, so plain equality is enough here.
    EXPECT_EQ(-1.5f, range->min);
    EXPECT_EQ(2.5f, range->max);
    // The constructor with one type fills the first slot and leaves the other two null, which is
    // where the nulls in Rider's three-entry array come from.
    const auto require = vx::New<VexelEngine::RequireComponent>(vx::TypeObjectOf<Saddle>());
    EXPECT_EQ(&Saddle::StaticScriptClass(), require->m_Type0->GetClass());
    EXPECT_FALSE(require->m_Type1);
    EXPECT_FALSE(require->m_Type2);
}

// ---- The backend's attribute queries ----

TEST(ScriptAttributeQueryTest, ClassAndFieldQueriesAnswerFromTheDeclaredAttributes)
{
    ScriptingClassPtr tack = &Tack::StaticScriptClass();
    ScriptingClassPtr serializeField = &VexelEngine::SerializeField::StaticScriptClass();
    ScriptingClassPtr privateVariables = &VexelEngine::SerializePrivateVariables::StaticScriptClass();
    EXPECT_TRUE(scripting_class_has_attribute(tack, privateVariables));
    // Tack's field carries SerializeField, but that does not count for the class; further down,
    // the class's own attribute does not count for the field either.
    EXPECT_FALSE(scripting_class_has_attribute(tack, serializeField));
    EXPECT_FALSE(scripting_class_has_attribute(&Saddle::StaticScriptClass(), privateVariables));
    EXPECT_FALSE(scripting_class_has_attribute(tack, nullptr));
    // Only what a class declares itself.
    EXPECT_FALSE(scripting_class_has_attribute(&Mare::StaticScriptClass(), &VexelEngine::RequireComponent::StaticScriptClass()));
    // AttributeHelperEngine finds Steed for Stallion by following the chain, while this query
    // stays with the class it is given. Code that needs inherited attributes has to walk the
    // parents itself.
    EXPECT_FALSE(scripting_class_has_attribute(&Stallion::StaticScriptClass(),
                                               &VexelEngine::DisallowMultipleComponent::StaticScriptClass()));

    EXPECT_TRUE(scripting_field_has_attribute(tack, scripting_class_get_field_from_name(tack, "weight"), serializeField));
    EXPECT_FALSE(scripting_field_has_attribute(tack, scripting_class_get_field_from_name(tack, "size"), serializeField));
    EXPECT_FALSE(scripting_field_has_attribute(tack, scripting_class_get_field_from_name(tack, "weight"), privateVariables));
}

// ---- Through the script manager ----

class RequiredComponentsOfTest : public ScriptManagerTest::ScriptManagerFixture
{
};

TEST_F(RequiredComponentsOfTest, TheCommonMethodAnswersForTheClass)
{
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    // The owner shows that the cached method belongs to the helper class and not to another class
    // with a method of the same name.
    EXPECT_EQ(&AttributeHelperEngine::StaticScriptClass(), common.attributeHelperEngine_GetRequiredComponents.method->owner);

    const ScriptingArrayPtr rider = MonoBehaviour::RequiredComponentsOf(&Rider::StaticScriptClass());
    // Fatal, because the lines below read entries 0 and 1.
    ASSERT_EQ(3, GetScriptingArraySize(rider));
    EXPECT_EQ(&Saddle::StaticScriptClass(),
              scripting_class_from_systemtypeinstance(Scripting::GetScriptingArrayObjectElementNoRefImpl(rider, 0)));
    EXPECT_FALSE(Scripting::GetScriptingArrayObjectElementNoRefImpl(rider, 1));
    EXPECT_FALSE(MonoBehaviour::RequiredComponentsOf(&Saddle::StaticScriptClass()));
    EXPECT_FALSE(MonoBehaviour::RequiredComponentsOf(nullptr));
}

TEST_F(RequiredComponentsOfTest, WithoutTheScriptManagerNothingIsRequired)
{
    // The test destroys the fixture's manager itself and clears the pointer, so that nothing later
    // uses the freed object.
    DestroySingleObject(manager);
    manager = nullptr;
    EXPECT_FALSE(MonoBehaviour::RequiredComponentsOf(&Rider::StaticScriptClass()));
}
}
}
