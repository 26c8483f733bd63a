// Selectable's sprite swap and animation transitions under scripted mouse
// input: which sprite the target image shows in each state, the image's
// own sprite back when the state is normal or the selectable is cleared,
// and the transitions that have nothing to act on.
#include <string>
#include <vector>

#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptAPI/VexelEngine/Sprite.h"
#include "Tests/UI/UIEventTestSupport.h"
#include "UI/Controls/Image.h"
#include "UI/Controls/Selectable.h"
#include "UI/Controls/SetPropertyUtility.h"

namespace UIEventTests
{
namespace UIC = VexelEngine::UI;

namespace
{
// An image that tells which sprite a swap put over its own.
class SwappedImage : public UIC::Image
{
    VX_SCRIPT_CLASS(SwappedImage, UIC::Image)

    const vx::Ref<VE::Sprite>& swapped() const { return m_OverrideSprite; }
};
}
VX_REGISTER_CLASS(SwappedImage, "UIEventTests", "UILibraryTests.dll") {}

namespace
{
class UISelectableTransitionTest : public UIEventTest
{
protected:
    void RegisterTestClasses() override
    {
        UIEventTest::RegisterTestClasses();
        RegisterInitializeClassCallback(::Sprite::kClassID, &::Sprite::RegisterClass, nullptr, nullptr, nullptr);
    }
    void SetUp() override
    {
        UIEventTest::SetUp();
        highlighted = NewSprite();
        pressed = NewSprite();
        disabled = NewSprite();
    }
    // A sprite of the engine, so that the engine's object equality tells
    // one from another.
    vx::Ref<VE::Sprite> NewSprite()
    {
        return vx::RefCast<VE::Sprite>(Scripting::ScriptingWrapperFor(NewObject<::Sprite>()));
    }
    void TearDown() override
    {
        UIC::CanvasUpdateRegistry::get_instance()->PerformUpdate();
        UIC::Selectable::allSelectables().clear();
        selectable = nullptr;
        image = nullptr;
        highlighted = pressed = disabled = nullptr;
        UIEventTest::TearDown();
    }
    // A selectable at (50, 50) with its image, the mouse resting away.
    void MakeSelectable(UIC::Transition transition)
    {
        vx::Ref<VE::GameObject> go = Make("Control");
        go->get_transform()->set_position(VE::Vector3(50, 50, 0));
        image = go->AddComponent<SwappedImage>();
        selectable = go->AddComponent<UIC::Selectable>();
        selectable->set_targetGraphic(image);
        UIC::SpriteState sprites;
        sprites.set_highlightedSprite(highlighted);
        sprites.set_pressedSprite(pressed);
        sprites.set_disabledSprite(disabled);
        selectable->set_spriteState(sprites);
        selectable->set_transition(transition);
        MakeEventSystem<ES::StandaloneInputModule>();
        Place(go, 50, 50, 0, 10);
        for (float x : {0.0f, 0.5f, 1.0f})
        {
            input.mouse = VE::Vector2(x, 0);
            Frame();
        }
    }
    std::string Shown() const
    {
        const vx::Ref<VE::Sprite>& s = image->swapped();
        if (s.IsNull())
            return "own";
        return s.Get() == highlighted.Get() ? "highlighted"
               : s.Get() == pressed.Get()   ? "pressed"
               : s.Get() == disabled.Get()  ? "disabled"
                                            : "other";
    }

public:
    void MoveTo(float x, float y)
    {
        input.mouse = VE::Vector2(x, y);
        Frame();
    }
    void Press()
    {
        input.Press(0);
        Frame();
    }
    void Release()
    {
        input.Release(0);
        Frame();
    }
    void Deselect() { eventSystem->SetSelectedGameObject(nullptr); }

    vx::Ref<VE::Sprite> highlighted;
    vx::Ref<VE::Sprite> pressed;
    vx::Ref<VE::Sprite> disabled;
    vx::Ref<UIC::Selectable> selectable;
    vx::Ref<SwappedImage> image;
};

TEST_F(UISelectableTransitionTest, SpriteStatesCompareTheirSpritesAsEngineObjects)
{
    UIC::SpriteState none;
    UIC::SpriteState withGone;
    vx::Ref<VE::Sprite> gone = NewSprite();
    withGone.set_pressedSprite(gone);
    EXPECT_FALSE(withGone == none);
    VE::Object::DestroyImmediate(vx::Ref<VE::Object>(gone));
    // A destroyed sprite is the same as none: storing none is no change.
    EXPECT_TRUE(withGone == none);
    EXPECT_FALSE(UIC::SetPropertyUtility::SetStruct(withGone, none));
    EXPECT_EQ(gone.Get(), withGone.get_pressedSprite().Get());
    // Live sprites still differ from one another.
    UIC::SpriteState first, second;
    first.set_highlightedSprite(highlighted);
    second.set_highlightedSprite(pressed);
    EXPECT_TRUE(UIC::SetPropertyUtility::SetStruct(first, second));
    EXPECT_EQ(pressed.Get(), first.get_highlightedSprite().Get());
}

TEST_F(UISelectableTransitionTest, ASpriteSwapShowsEachStatesSprite)
{
    MakeSelectable(UIC::Transition::SpriteSwap);
    EXPECT_EQ(UIC::Transition::SpriteSwap, selectable->get_transition());
    EXPECT_TRUE(selectable->get_image() == image);
    EXPECT_EQ("own", Shown());
    struct Step
    {
        const char* name;
        void (*act)(UISelectableTransitionTest&);
        const char* shown;
    };
    const Step steps[] = {
        {"the pointer enters", [](UISelectableTransitionTest& t) { t.MoveTo(50, 50); }, "highlighted"},
        {"a press", [](UISelectableTransitionTest& t) { t.Press(); }, "pressed"},
        {"the release", [](UISelectableTransitionTest& t) { t.Release(); }, "highlighted"},
        // The press selected it: selected, it stays highlighted.
        {"the pointer leaves", [](UISelectableTransitionTest& t) { t.MoveTo(0, 0); }, "highlighted"},
        {"not interactable", [](UISelectableTransitionTest& t) { t.selectable->set_interactable(false); },
         "disabled"},
        {"interactable again", [](UISelectableTransitionTest& t) { t.selectable->set_interactable(true); },
         "highlighted"},
        {"deselected", [](UISelectableTransitionTest& t) { t.Deselect(); }, "own"},
        {"a pressed sprite of none shows the image's own",
         [](UISelectableTransitionTest& t) {
             UIC::SpriteState sprites = t.selectable->get_spriteState();
             sprites.set_pressedSprite(nullptr);
             t.selectable->set_spriteState(sprites);
             t.MoveTo(50, 50);
             t.Press();
         },
         "own"},
        {"disabled: cleared to the image's own",
         [](UISelectableTransitionTest& t) {
             t.Release();
             t.selectable->set_enabled(false);
         },
         "own"},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        s.act(*this);
        EXPECT_EQ(s.shown, Shown());
    }
}

TEST_F(UISelectableTransitionTest, OnlyTheConfiguredKindRunsAndMissingPartsDoNothing)
{
    // A tint does not swap sprites.
    MakeSelectable(UIC::Transition::ColorTint);
    MoveTo(50, 50);
    EXPECT_EQ("own", Shown());
    // Animation without an animator: nothing, and no sprite either.
    selectable->set_transition(UIC::Transition::Animation);
    Press();
    Release();
    EXPECT_EQ("own", Shown());
    EXPECT_EQ(std::vector<std::string>{}, log.Lines());
    // A sprite swap whose target is not an image: nothing.
    selectable->set_targetGraphic(nullptr);
    selectable->set_transition(UIC::Transition::SpriteSwap);
    MoveTo(0, 0);
    MoveTo(50, 50);
    EXPECT_EQ("own", Shown());
    EXPECT_FALSE(selectable->get_image());

    // A new selectable's triggers, and setting the same ones again.
    vx::Ref<UIC::AnimationTriggers> triggers = selectable->get_animationTriggers();
    ASSERT_TRUE(triggers);
    EXPECT_EQ("Normal", triggers->get_normalTrigger().ToUTF8());
    EXPECT_EQ("Highlighted", triggers->get_highlightedTrigger().ToUTF8());
    EXPECT_EQ("Pressed", triggers->get_pressedTrigger().ToUTF8());
    EXPECT_EQ("Disabled", triggers->get_disabledTrigger().ToUTF8());
    selectable->set_animationTriggers(triggers);
    EXPECT_TRUE(selectable->get_animationTriggers() == triggers);
}
}
}
