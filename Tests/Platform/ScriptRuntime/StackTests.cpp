// The core library's stack: order, count, clearing, the empty-stack error,
// growth, the class as scripts find it, and what a heap walk sees through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "Platform/ScriptRuntime/HeapWalk.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptStack.h"

namespace StackTest
{
// The class the heap walks below report.
class Token : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Token, vx::ScriptObject)
};
VX_REGISTER_CLASS(Token, "StackTest", "StackTests.dll") {}

std::vector<vx::Ref<Token>> MakeTokens(int count)
{
    std::vector<vx::Ref<Token>> tokens;
    for (int i = 0; i < count; ++i)
        tokens.push_back(vx::New<Token>());
    return tokens;
}

// The Tokens a walk from root reaches.
std::vector<vx::ScriptObject*> TokensReachedFrom(vx::ScriptObject* root)
{
    // These are bare pointers without references, so a caller must keep its tokens alive while
    // comparing addresses.
    std::vector<vx::ScriptObject*> reached;
    vx::HeapWalk walk(
        &Token::StaticScriptClass(), 16,
        [](vx::ScriptObject* const* objects, int count, void* out) {
            std::vector<vx::ScriptObject*>& list = *static_cast<std::vector<vx::ScriptObject*>*>(out);
            // Appends instead of assigning, so nothing is lost if the walk delivers its objects
            // over several calls.
            list.insert(list.end(), objects, objects + count);
        },
        &reached);
    walk.FromRoot(root);
    return reached;
}

// Calls a registered method by name, the way script code reaches it.
vx::Ref<vx::ScriptObject> CallByName(vx::Stack& stack, const char* name, std::vector<vx::ScriptObject*> objects = {})
{
    // The number of objects also selects the method: one object looks for a one-parameter Push,
    // none for a Pop without parameters.
    const vx::MethodInfo* method = stack.GetScriptClass().FindMethod(name, int(objects.size()));
    EXPECT_NE(nullptr, method) << name;
    if (method == nullptr)
        return nullptr;
    // The arguments structure only points at these two vectors, so both have to stay alive and
    // unchanged until invoke returns.
    std::vector<void*> pointers(objects.begin(), objects.end());
    // Every argument is tagged as an object, so this helper cannot pass numbers or strings under
    // their own tags.
    std::vector<int32_t> tags(objects.size(), vx::kArgumentObject);
    vx::InvokeArguments arguments;
    arguments.pointers = pointers.data();
    arguments.tags = tags.data();
    arguments.count = int(objects.size());
    return method->invoke(*method, &stack, arguments);
}
}

using StackTest::Token;

TEST(ScriptStack, PushPeekAndPopAreLastInFirstOut)
{
    vx::Stack stack;
    EXPECT_EQ(0, stack.Count());
    const std::vector<vx::Ref<Token>> tokens = StackTest::MakeTokens(3);
    for (const vx::Ref<Token>& token : tokens)
        stack.Push(token);
    EXPECT_EQ(3, stack.Count());

    EXPECT_EQ(tokens[2].Get(), stack.Peek().Get());
    EXPECT_EQ(3, stack.Count()) << "peeking removes nothing";
    // The Ref that Peek returned above died with its statement, so this counts just the tokens
    // vector and the stack's slot.
    const int heldBefore = tokens[2]->GetRefCount();
    EXPECT_EQ(tokens[2].Get(), stack.PeekObject());
    EXPECT_EQ(heldBefore, tokens[2]->GetRefCount()) << "looking at the top takes no reference";
    EXPECT_EQ(tokens[2].Get(), stack.Pop().Get());
    EXPECT_EQ(tokens[1].Get(), stack.Pop().Get());
    EXPECT_EQ(1, stack.Count());
    EXPECT_EQ(tokens[0].Get(), stack.Peek().Get());

    // A pushed null is an element like any other.
    stack.Push(nullptr);
    EXPECT_EQ(2, stack.Count());
    // Nothing but the count tells a popped null from a missing element, which is why an empty
    // stack has to throw and may not return null.
    EXPECT_EQ(nullptr, stack.Pop().Get());
    EXPECT_EQ(tokens[0].Get(), stack.Pop().Get());
    EXPECT_EQ(0, stack.Count());
}

TEST(ScriptStack, PopAndPeekOnAnEmptyStackThrowAndChangeNothing)
{
    // Empty in each way a stack can become empty.
    const struct
    {
        const char* name;
        std::function<void(vx::Stack&)> empty;
    } states[] = {
        {"new", [](vx::Stack&) {}},
        {"popped to empty",
         [](vx::Stack& stack) {
             stack.Push(vx::New<Token>());
             stack.Pop();
         }},
        {"cleared",
         [](vx::Stack& stack) {
             stack.Push(vx::New<Token>());
             stack.Push(vx::New<Token>());
             stack.Clear();
         }},
    };
    const struct
    {
        const char* name;
        std::function<void(vx::Stack&)> call;
    } calls[] = {
        {"Pop", [](vx::Stack& stack) { stack.Pop(); }},
        {"Peek", [](vx::Stack& stack) { stack.Peek(); }},
        {"PeekObject", [](vx::Stack& stack) { stack.PeekObject(); }},
    };
    // Three states times three calls make nine cases, each on a fresh stack, so one failing case
    // cannot disturb the next.
    for (const auto& state : states)
        for (const auto& call : calls)
        {
            vx::Stack stack;
            state.empty(stack);
            // Caught by hand instead of with EXPECT_THROW so that the message can be compared too.
            try
            {
                call.call(stack);
                ADD_FAILURE() << call.name << " on a " << state.name << " stack did not throw";
            }
            catch (const vx::InvalidOperationException& error)
            {
                EXPECT_EQ("Stack empty.", error.GetMessage().ToUTF8()) << state.name << " " << call.name;
            }
            // A Pop that lowered the count before testing for empty would leave -1 here, and the
            // push below would then go to the wrong slot.
            EXPECT_EQ(0, stack.Count()) << state.name << " " << call.name;
            // Still usable afterwards.
            vx::Ref<Token> token = vx::New<Token>();
            stack.Push(token);
            EXPECT_EQ(1, stack.Count());
            EXPECT_EQ(token.Get(), stack.Peek().Get()) << state.name << " " << call.name;
        }
}

TEST(ScriptStack, GrowsPastItsInitialCapacityKeepingEveryElement)
{
    vx::Stack stack;
    EXPECT_EQ(vx::Stack::kDefaultCapacity, stack.Capacity());
    // If growth doubles the capacity C, then 2C is still too small for 3C + 1 elements, so the
    // array has to be moved more than once.
    const int count = 3 * vx::Stack::kDefaultCapacity + 1;
    const std::vector<vx::Ref<Token>> tokens = StackTest::MakeTokens(count);
    for (const vx::Ref<Token>& token : tokens)
        stack.Push(token);
    EXPECT_EQ(count, stack.Count());
    EXPECT_GE(stack.Capacity(), count);
    // Popping runs backwards through tokens. ASSERT stops at the first mismatch, since after a
    // lost element all the following ones would be off as well.
    for (int i = count - 1; i >= 0; --i)
        ASSERT_EQ(tokens[size_t(i)].Get(), stack.Pop().Get()) << "element " << i;
    EXPECT_EQ(0, stack.Count());
}

TEST(ScriptStack, ClearAndPopLetGoOfTheirObjects)
{
    vx::Stack stack;
    vx::Ref<Token> popped = vx::New<Token>();
    vx::Ref<Token> cleared = vx::New<Token>();
    stack.Push(cleared);
    stack.Push(popped);
    // One reference is the local variable, the other the stack's slot.
    EXPECT_EQ(2, popped->GetRefCount());

    // The returned Ref is discarded and dies at the end of this statement, so any reference beyond
    // the local one must come from the slot.
    stack.Pop();
    EXPECT_EQ(1, popped->GetRefCount()) << "the popped slot still holds the object";
    EXPECT_EQ(2, cleared->GetRefCount());

    stack.Clear();
    EXPECT_EQ(0, stack.Count());
    EXPECT_EQ(1, cleared->GetRefCount()) << "a cleared slot still holds the object";
}

TEST(ScriptStack, ScriptsFindTheClassAndItsMembersByName)
{
    const vx::ScriptClass* klass = vx::ClassRegistry::FindClassByFullName("System.Collections", "Stack");
    // Compares addresses: the lookup must give the very class object that C++ code uses, not an
    // equal copy. It is an ASSERT because klass is dereferenced below.
    ASSERT_EQ(&vx::Stack::StaticScriptClass(), klass);
    EXPECT_EQ(vx::ClassRegistry::GetCoreLibrary(), klass->image);
    EXPECT_EQ(klass, vx::ClassRegistry::FindClass(*vx::ClassRegistry::GetCoreLibrary(), "System.Collections", "Stack"));
    EXPECT_EQ(&vx::ScriptObject::StaticScriptClass(), klass->parent);
    ASSERT_NE(nullptr, klass->factory);

    // A stack made by the runtime and driven through its registered methods.
    vx::Ref<vx::Stack> stack = vx::RefCast<vx::Stack>(klass->factory());
    // The factory returns a plain ScriptObject reference, so the cast is checked before the stack
    // is used.
    ASSERT_TRUE(stack);
    vx::Ref<Token> first = vx::New<Token>();
    vx::Ref<Token> second = vx::New<Token>();
    StackTest::CallByName(*stack, "Push", {first.Get()});
    StackTest::CallByName(*stack, "Push", {second.Get()});
    // The count is read through its getter's registered name and comes back as a boxed int32_t.
    vx::Ref<vx::ScriptObject> count = StackTest::CallByName(*stack, "get_Count");
    ASSERT_TRUE(vx::RefCast<vx::Boxed<int32_t>>(count));
    EXPECT_EQ(2, vx::RefCast<vx::Boxed<int32_t>>(count)->value);
    EXPECT_EQ(second.Get(), StackTest::CallByName(*stack, "Peek").Get());
    EXPECT_EQ(second.Get(), StackTest::CallByName(*stack, "Pop").Get());
    StackTest::CallByName(*stack, "Clear");
    EXPECT_EQ(0, stack->Count());
    // The exception passes through invoke with its own type, just as in a direct call of Pop.
    EXPECT_THROW(StackTest::CallByName(*stack, "Pop"), vx::InvalidOperationException);
}

TEST(ScriptStack, AHeapWalkReachesWhatTheStackHoldsAndNothingItLetGo)
{
    vx::Ref<vx::Stack> stack = vx::New<vx::Stack>();
    // Enough to have grown the element array once.
    std::vector<vx::Ref<Token>> tokens = StackTest::MakeTokens(vx::Stack::kDefaultCapacity + 2);
    for (const vx::Ref<Token>& token : tokens)
        stack->Push(token);
    std::vector<vx::ScriptObject*> reached = StackTest::TokensReachedFrom(stack.Get());
    // The equal size together with one hit for each token shows that the walk reported exactly
    // these tokens, none twice and no leftover from the old array.
    EXPECT_EQ(tokens.size(), reached.size());
    for (const vx::Ref<Token>& token : tokens)
        EXPECT_EQ(1, std::count(reached.begin(), reached.end(), token.Get()));

    // The tokens vector still owns the popped token, so it is missing from the next walk because
    // the stack let go of it, not because it was destroyed.
    stack->Pop();
    reached = StackTest::TokensReachedFrom(stack.Get());
    EXPECT_EQ(tokens.size() - 1, reached.size());
    EXPECT_EQ(0, std::count(reached.begin(), reached.end(), tokens.back().Get()));

    stack->Clear();
    // The stack itself is the root but not a Token, so the class filter keeps it out and the list
    // can be empty.
    EXPECT_TRUE(StackTest::TokensReachedFrom(stack.Get()).empty());
}
