// Attribute instances on classes and fields: declaration order, only what a
// class or field declares itself, matching by attribute class or a class
// derived from it, and instances made once, on first query.
#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/Attribute.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/SystemType.h"

namespace AttributeTest
{
class Note : public vx::Attribute
{
    VX_SCRIPT_CLASS(Note, vx::Attribute)
    Note() { ++made; }
    explicit Note(vx::String value) : text(std::move(value)) { ++made; }
    vx::String text;
    // Raised by both constructors, so a test can tell whether a query made new instances or gave
    // back kept ones.
    static inline int made = 0;
};

// Derived from Note with its constructors inherited, so a search for Note must find it while a
// search for LoudNote must not find a plain Note.
class LoudNote : public Note
{
    VX_SCRIPT_CLASS(LoudNote, Note)
    using Note::Note;
};

class Marker : public vx::Attribute
{
    VX_SCRIPT_CLASS(Marker, vx::Attribute)
};

class Names : public vx::Attribute
{
    VX_SCRIPT_CLASS(Names, vx::Attribute)
    Names() = default;
    explicit Names(vx::Ref<vx::SystemType> named) : type(std::move(named)) {}
    vx::Ref<vx::SystemType> type;
};

class Barn : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Barn, vx::ScriptObject)
    int32_t hay = 0;
    int32_t straw = 0;
};

// Inherits from Barn but declares only a Marker, to show that Barn's attributes don't pass down.
class Stable : public Barn
{
    VX_SCRIPT_CLASS(Stable, Barn)
    int32_t stalls = 0;
};

VX_REGISTER_CLASS(Note, "Attributes", "AttributeTests.dll")
{
    VX_FIELD(text);
}
VX_REGISTER_CLASS(LoudNote, "Attributes", "AttributeTests.dll") {}
VX_REGISTER_CLASS(Marker, "Attributes", "AttributeTests.dll") {}
VX_REGISTER_CLASS(Names, "Attributes", "AttributeTests.dll") {}

VX_REGISTER_CLASS(Barn, "Attributes", "AttributeTests.dll")
{
    // The order of these lines is the order that queries return: Note, Names, LoudNote.
    VX_ATTRIBUTE(Note, "first");
    // Names the class being registered: only possible because instances
    // are made on first query.
    VX_ATTRIBUTE(Names, vx::TypeObjectOf<Barn>());
    VX_ATTRIBUTE(LoudNote, "second");
    VX_FIELD(hay);
    // Applies to the field registered last, here hay. Moved below VX_FIELD(straw), it would land
    // on straw and break the field test.
    VX_FIELD_ATTRIBUTE(Marker);
    VX_FIELD_ATTRIBUTE(Note, "dry");
    VX_FIELD(straw);
}
VX_REGISTER_CLASS(Stable, "Attributes", "AttributeTests.dll")
{
    VX_ATTRIBUTE(Marker);
    VX_FIELD(stalls);
}

namespace
{
// Expects each attribute to be a Note or derived from it, so callers pass only results filtered by
// such a class.
std::vector<std::string> NoteTexts(const std::vector<vx::Ref<vx::ScriptObject>>& attributes)
{
    std::vector<std::string> texts;
    for (const vx::Ref<vx::ScriptObject>& attribute : attributes)
        texts.push_back(vx::RefCast<Note>(attribute)->text.ToUTF8());
    return texts;
}

TEST(AttributeTest, ClassAttributesComeInDeclarationOrderMatchingDerivedAttributeClasses)
{
    const vx::ScriptClass& barn = Barn::StaticScriptClass();
    EXPECT_EQ((std::vector<std::string>{"first", "second"}),
              NoteTexts(vx::GetCustomAttributes(barn.attributes, Note::StaticScriptClass())));
    EXPECT_EQ((std::vector<std::string>{"second"}),
              NoteTexts(vx::GetCustomAttributes(barn.attributes, LoudNote::StaticScriptClass())));
    // All three class attributes derive from Attribute; those on the field hay are not counted.
    EXPECT_EQ(3u, vx::GetCustomAttributes(barn.attributes, vx::Attribute::StaticScriptClass()).size());
    EXPECT_TRUE(barn.HasAttribute(Note::StaticScriptClass()));
    // Marker sits on Barn's field hay, which does not make it an attribute of the class.
    EXPECT_FALSE(barn.HasAttribute(Marker::StaticScriptClass()));
}

TEST(AttributeTest, ArgumentsMayNameTheDeclaringClass)
{
    const auto names = vx::GetCustomAttributes(Barn::StaticScriptClass().attributes, Names::StaticScriptClass());
    ASSERT_EQ(1u, names.size());
    // Compares addresses: the type object named inside Barn's own registration must lead to the
    // one registered class, not to a copy.
    EXPECT_EQ(&Barn::StaticScriptClass(), vx::RefCast<Names>(names[0])->type->GetClass());
}

TEST(AttributeTest, AClassAnswersOnlyForWhatItDeclaresItself)
{
    const vx::ScriptClass& stable = Stable::StaticScriptClass();
    EXPECT_FALSE(stable.HasAttribute(Note::StaticScriptClass()));
    EXPECT_TRUE(vx::GetCustomAttributes(stable.attributes, Note::StaticScriptClass()).empty());
    EXPECT_TRUE(stable.HasAttribute(Marker::StaticScriptClass()));
    // The other direction: what the derived class declares doesn't reach its base.
    EXPECT_FALSE(Barn::StaticScriptClass().HasAttribute(Marker::StaticScriptClass()));
}

TEST(AttributeTest, FieldAttributesBelongToTheFieldDeclaredBeforeThem)
{
    const vx::ScriptClass& barn = Barn::StaticScriptClass();
    const vx::FieldInfo* hay = barn.FindField("hay");
    const vx::FieldInfo* straw = barn.FindField("straw");
    ASSERT_NE(nullptr, hay);
    ASSERT_NE(nullptr, straw);
    EXPECT_TRUE(hay->HasAttribute(Marker::StaticScriptClass()));
    EXPECT_EQ((std::vector<std::string>{"dry"}), NoteTexts(vx::GetCustomAttributes(hay->attributes, Note::StaticScriptClass())));
    // straw is registered after hay's attributes, so nothing carries over to the next field.
    EXPECT_TRUE(straw->attributes.empty());
    EXPECT_FALSE(straw->HasAttribute(Marker::StaticScriptClass()));
}

TEST(AttributeTest, EachInstanceIsMadeOnceAndKept)
{
    const vx::FieldInfo* hay = Barn::StaticScriptClass().FindField("hay");
    ASSERT_NE(nullptr, hay);
    const auto first = vx::GetCustomAttributes(hay->attributes, Note::StaticScriptClass());
    // Read after the first query, not assumed to be a fixed number, since other tests may already
    // have made instances.
    const int madeAfterFirst = Note::made;
    const auto second = vx::GetCustomAttributes(hay->attributes, Note::StaticScriptClass());
    ASSERT_EQ(1u, first.size());
    ASSERT_EQ(1u, second.size());
    EXPECT_EQ(first[0].Get(), second[0].Get());
    // The same pointer and an unchanged count together rule out a second instance made and thrown
    // away.
    EXPECT_EQ(madeAfterFirst, Note::made);
}

TEST(AttributeTest, TheAttributeBaseClassIsAnAbstractCoreLibraryClass)
{
    const vx::ScriptClass& attribute = vx::Attribute::StaticScriptClass();
    EXPECT_EQ(&attribute, vx::ClassRegistry::FindClassByFullName("System", "Attribute"));
    EXPECT_NE(0u, attribute.flags & vx::kClassAbstract);
    // Attributes of one class hash alike; the hash depends on the class.
    const vx::Ref<Marker> a = vx::New<Marker>();
    const vx::Ref<Marker> b = vx::New<Marker>();
    // Two separate objects without fields of their own; a hash taken from the address would most
    // likely differ.
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
    EXPECT_NE(a->GetHashCode(), vx::New<Names>()->GetHashCode());
}
}
}
