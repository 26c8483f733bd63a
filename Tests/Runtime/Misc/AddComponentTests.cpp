// Adding components: the dependency-first plan, the refusals with their
// texts, unchecked additions, and creating game objects by component names.
#include "Tests/Runtime/Misc/GameObjectUtilityTestSupport.h"

using Vexel::AddComponent;
using Vexel::AddComponentUnchecked;
using Vexel::GameObject;
// Component names in slot order. Comparing whole vectors checks the position of a component as
// well as its presence.
typedef std::vector<std::string> Names;

TEST_F(GameObjectUtilityTest, RequirementsAreAddedDependencyFirstAndTheRequestedComponentIsReturned)
{
    GameObject& go = MakeEmpty("Eye");
    std::string error;
    // The holder starts without a Transform. FlareLayer needs a Camera and a Camera needs a
    // Transform, so one request grows into three additions, made in the reverse of the order in
    // which they were discovered.
    Vexel::Component* added = AddComponent(go, FlareLayer::kClassID, nullptr, &error);
    EXPECT_EQ("", error);
    // Asserted, not merely expected, because the next lines dereference the pointer.
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(FlareLayer::kClassID, added->GetClassID());
    EXPECT_EQ(&go, added->GetGameObjectPtr());
    EXPECT_EQ((Names{"Transform", "Camera", "FlareLayer"}), ComponentNames(go));
}

TEST_F(GameObjectUtilityTest, RequirementsAlreadyPresentOrAlreadyPlannedAreNotAddedAgain)
{
    GameObject& withCamera = MakeNode("Eye");
    // MakeNode already supplied the Transform, so this adds the Camera alone. The FlareLayer
    // request after it then finds its whole chain present and must add one component, not three.
    AddComponent(withCamera, Camera::kClassID, nullptr, nullptr);
    ASSERT_NE(nullptr, AddComponent(withCamera, FlareLayer::kClassID, nullptr, nullptr));
    EXPECT_EQ((Names{"Transform", "Camera", "FlareLayer"}), ComponentNames(withCamera));

    // The text mesh and its mesh renderer both need a transform: one is added.
    GameObject& text = MakeEmpty("Label");
    ASSERT_NE(nullptr, AddComponent(text, TextMesh::kClassID, nullptr, nullptr));
    EXPECT_EQ((Names{"Transform", "MeshRenderer", "TextMesh"}), ComponentNames(text));
}

// One refused addition to a game object named Holder that already carries a Camera. A fresh holder
// is made for each row, so rows do not affect each other.
struct RefusalCase
{
    const char* label;
    int classID;
    // Compared as the whole text, so punctuation and spacing count.
    const char* expected;
    int alsoPresent;  // beside a camera; 0 for none
};

TEST_F(GameObjectUtilityTest, RefusalsGiveTheirReasonAndAddNothing)
{
    // The refused class is not always the one the text names. In the pending conflict row the
    // request is PendingConflictTest, but the clash is between two classes of its plan,
    // SpriteRenderer and MeshFilter. In the last row no concrete class can be offered, so the
    // place for the names stays empty between two spaces.
    const RefusalCase cases[] = {
        {"not a component", GameObject::kClassID, "Can't add component because 'GameObject' is not derived from Component.", 0},
        {"second camera", Camera::kClassID,
         "Can't add component 'Camera' to Holder because such a component is already added to the game object!", 0},
        {"existing conflict", MeshFilter::kClassID,
         "Can't add component 'MeshFilter' to Holder because it conflicts with the existing 'SpriteRenderer' derived "
         "component!",
         SpriteRenderer::kClassID},
        {"pending conflict", PendingConflictTest::kClassID,
         "Can't add component 'SpriteRenderer' to Holder because it conflicts with the 'MeshFilter' derived "
         "component!",
         0},
        {"abstract", Renderer::kClassID,
         "Cannot add component of type 'Renderer' because it is abstract. Add component of type that is derived "
         "from 'Renderer' instead.", 0},
        {"required abstract", AudioLowPassFilter::kClassID,
         "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the game "
         "object 'Holder' first.", 0},
        // Transform is planned first, then the abstract requirement with no
        // concrete class fails the whole plan.
        {"required abstract without concrete class", ClothRenderer::kClassID,
         "Adding component failed. Add required component of type  to the game object 'Holder' first.", 0},
    };
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        GameObject& go = MakeEmpty("Holder");
        // The unchecked call adds the Camera without its Transform, so the holder starts as
        // {"Camera"}. A Transform left behind by a plan that failed halfway would therefore show
        // up in the comparison below.
        AddComponentUnchecked(go, Camera::kClassID, nullptr, nullptr);
        // SpriteRenderer also goes in unchecked, so that no requirement of its own changes the
        // starting list.
        if (c.alsoPresent != 0)
            AddComponentUnchecked(go, c.alsoPresent, nullptr, nullptr);
        const Names before = ComponentNames(go);
        std::string error;
        EXPECT_EQ(nullptr, AddComponent(go, c.classID, nullptr, &error));
        EXPECT_EQ(c.expected, error);
        // A refusal is all or nothing: requirements planned before the failing step must not
        // remain.
        EXPECT_EQ(before, ComponentNames(go));
        // Without a text the refusal is the same, and silent.
        ScopedLogCapture log;
        // The same holder can be asked again because the first refusal changed nothing.
        EXPECT_EQ(nullptr, AddComponent(go, c.classID, nullptr, nullptr));
        EXPECT_TRUE(log.lines.empty());
    }
}

TEST_F(GameObjectUtilityTest, GeneratedPrefabsAreRefused)
{
    GameObject& go = MakeEmpty("Imported");
    go.SetIsPersistent(true);
    // The refusal is set up with both persistence and these hide flags. Clearing the flags further
    // down is enough to lift it while the object stays persistent, so persistence alone does not
    // make a game object refuse additions.
    go.SetHideFlags(8);
    std::string error;
    EXPECT_EQ(nullptr, AddComponent(go, MeshFilter::kClassID, nullptr, &error));
    EXPECT_EQ("Can't add component 'MeshFilter' to Imported because the game object is a generated prefab and can "
              "only be modified through an AssetPostprocessor.",
              error);
    go.SetHideFlags(0);
    EXPECT_NE(nullptr, AddComponent(go, MeshFilter::kClassID, nullptr, &error));
}

TEST_F(GameObjectUtilityTest, MultipleInclusionIsAllowedOnlyForListedClasses)
{
    GameObject& go = MakeNode("Speaker");
    ASSERT_NE(nullptr, AddComponent(go, AudioSource::kClassID, nullptr, nullptr));
    EXPECT_NE(nullptr, AddComponent(go, AudioSource::kClassID, nullptr, nullptr));
    // Confirms that the second call made a new component and did not hand back the first.
    EXPECT_EQ(2, go.CountDerivedComponents(AudioSource::kClassID));
    // Two sources are present by now and a third would still be accepted, so the rule is not a
    // limit of two.
    EXPECT_TRUE(Vexel::CanAddComponent(go, AudioSource::kClassID));
    EXPECT_TRUE(Vexel::CanAddComponent(go, Camera::kClassID));
    AddComponent(go, Camera::kClassID, nullptr, nullptr);
    // The same question was answered with true before the Camera was added; presence is what turns
    // it.
    EXPECT_FALSE(Vexel::CanAddComponent(go, Camera::kClassID));
    // The Transform came with MakeNode.
    EXPECT_FALSE(Vexel::CanAddComponent(go, Transform::kClassID));
}

TEST_F(GameObjectUtilityTest, AddingByNameTakesEngineClassesWithOrWithoutThePrefix)
{
    GameObject& go = MakeEmpty("Named");
    std::string error;
    // The prefix is dropped before the class is looked up, which is why the failure texts below
    // name 'NoSuchThing' and 'GameObject' without it.
    Vexel::Component* camera = AddComponent(go, "VexelEngine.Camera", &error);
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(Camera::kClassID, camera->GetClassID());
    // Additions by name go through the same plan as those by id: the Camera from the call above
    // satisfies FlareLayer, and the list below holds it once.
    EXPECT_NE(nullptr, AddComponent(go, "FlareLayer", &error));
    EXPECT_EQ((Names{"Transform", "Camera", "FlareLayer"}), ComponentNames(go));

    EXPECT_EQ(nullptr, AddComponent(go, "VexelEngine.NoSuchThing", &error));
    EXPECT_EQ("Can't add component because class 'NoSuchThing' doesn't exist!", error);
    // The class exists but is no component, so the text differs from that of an unknown name.
    EXPECT_EQ(nullptr, AddComponent(go, "VexelEngine.GameObject", &error));
    EXPECT_EQ("Can't add component because 'GameObject' is not derived from Component.", error);
}

TEST_F(GameObjectUtilityTest, UncheckedAdditionsRefuseASecondTransformAndUnproducibleClasses)
{
    GameObject& go = MakeNode("Plain");
    std::string error;
    EXPECT_EQ(nullptr, AddComponentUnchecked(go, Transform::kClassID, nullptr, &error));
    EXPECT_EQ("Can't add a Transform component because one is already added.", error);
    // Renderer is abstract. The checked path explains this with a longer text of its own; here the
    // addition fails at the point of producing the object.
    EXPECT_EQ(nullptr, AddComponentUnchecked(go, Renderer::kClassID, nullptr, &error));
    EXPECT_EQ("Can't add component because the component 'Renderer' can't be produced.", error);
    EXPECT_EQ((Names{"Transform"}), ComponentNames(go));

    // Unchecked means no requirement is added and no conflict stops it.
    error.clear();
    // FlareLayer goes in without the Camera that the checked path would have added first.
    EXPECT_NE(nullptr, AddComponentUnchecked(go, FlareLayer::kClassID, nullptr, &error));
    EXPECT_EQ("", error);
    EXPECT_EQ((Names{"Transform", "FlareLayer"}), ComponentNames(go));
}

TEST_F(GameObjectUtilityTest, AnAddedRectTransformLeavesExactlyOneTransformFirst)
{
    GameObject& go = MakeNode("Panel");
    AddComponent(go, MeshFilter::kClassID, nullptr, nullptr);
    ScopedLogCapture log;
    Vexel::Component* rect = AddComponent(go, RectTransform::kClassID, nullptr, nullptr);
    ASSERT_NE(nullptr, rect);
    // The RectTransform replaces the Transform in slot 0 although MeshFilter was there before it.
    // Appending it would have given {"MeshFilter", "RectTransform"}.
    EXPECT_EQ((Names{"RectTransform", "MeshFilter"}), ComponentNames(go));
    EXPECT_EQ(rect, go.QueryComponentTransform());
}

TEST_F(GameObjectUtilityTest, CreatedGameObjectsGetTheirComponentsAndLogFailedNames)
{
    ScopedLogCapture log;
    // The names are a variable argument list closed by nullptr. A name that fails is logged and
    // passed over: FlareLayer after it is still added, and brings its Camera along.
    GameObject& go = Vexel::CreateGameObject("Hero", "Transform", "NoSuchThing", "FlareLayer", nullptr);
    EXPECT_STREQ("Hero", go.GetName());
    EXPECT_TRUE(go.IsActive());
    EXPECT_LT(go.GetInstanceID(), 0);
    EXPECT_EQ((Names{"Transform", "Camera", "FlareLayer"}), ComponentNames(go));
    EXPECT_EQ(1, log.Count("Can't add component because class 'NoSuchThing' doesn't exist!"));

    // The arguments after the name are the active state and the hide flags, here inactive and 1.
    GameObject& hidden = Vexel::CreateGameObjectWithHideFlags("Hidden", false, 1, "Transform", nullptr);
    EXPECT_FALSE(hidden.IsActive());
    EXPECT_EQ(1, hidden.GetHideFlags());
    ASSERT_EQ(1, hidden.GetComponentCount());
    // The flags reach the components too, not just the game object.
    EXPECT_EQ(1, hidden.GetComponentAtIndex(0).GetHideFlags());

    // With an empty list not even a Transform is added.
    GameObject& bare = Vexel::CreateGameObject("Bare", nullptr);
    EXPECT_EQ(0, bare.GetComponentCount());
    EXPECT_TRUE(bare.IsActive());
}
