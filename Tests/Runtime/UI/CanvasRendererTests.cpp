// The canvas renderer and the canvas's draw records: hierarchy order with
// mask ends and nested canvases, absolute depths, the lazy sync of dirty
// parts into the records, inactive renderers and renderers outside any
// canvas.
#include <gtest/gtest.h>

#include "Runtime/Misc/GameObjectUtility.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBindings.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tests/Runtime/UI/UITestSupport.h"

namespace
{
// r, g, b, a as one comparable value.
std::vector<float> Rgba(const ColorRGBAf& c) { return {c.r, c.g, c.b, c.a}; }

// Canvases here are built by hand on rect transform nodes, and the order rebuild and the copying
// of dirty parts can be run one by one. A test can therefore look at the flags between the two
// steps, which a whole UpdateBatch would hide.
class CanvasRendererTest : public UISceneTest
{
protected:
    // Reset fills the defaults before the component joins its object, and enabling comes last,
    // once the canvas has an object and a place in the hierarchy. No mode is set, so the canvas
    // keeps the default, which the natives test below reads back as world space.
    UI::Canvas& MakeCanvas(const char* name, UI::RectTransform* parent = nullptr)
    {
        UI::RectTransform& rect = RectNode(name, parent);
        UI::Canvas& canvas = *NewObject<UI::Canvas>();
        canvas.Reset();
        rect.GetGameObject().AddComponentInternal(&canvas);
        canvas.SetEnabled(true);
        return canvas;
    }
    UI::CanvasRenderer& MakeRenderer(const char* name, UI::RectTransform* parent)
    {
        UI::RectTransform& rect = RectNode(name, parent);
        UI::CanvasRenderer& renderer = *NewObject<UI::CanvasRenderer>();
        rect.GetGameObject().AddComponentInternal(&renderer);
        return renderer;
    }
    // The result of the query is dereferenced unchecked, so the component must sit on a node that
    // RectNode made.
    static UI::RectTransform& RectOf(Vexel::Component& component)
    {
        return *static_cast<UI::RectTransform*>(
            component.GetGameObject().QueryComponentExactTypeImplementation(UI::RectTransform::kClassID));
    }
    // Follows the primary handle into the canvas's record array. The handle has a record after the
    // first order rebuild, so Sync must come before this call. The reference points into the
    // array, which a later rebuild may lay out anew: read the record again after each Sync.
    static const UI::UIInstruction& RecordOf(const UI::CanvasRenderer& renderer)
    {
        const UI::CanvasHandle& handle = renderer.GetPrimaryHandle();
        return handle.canvasData->instructions[handle.instructionIndex];
    }
    // One quad from (x0, y0) to (x1, y1).
    static std::vector<UI::UIVertex> Quad(float x0, float y0, float x1, float y1)
    {
        // The corners run round the outline: (x0, y0), (x0, y1), (x1, y1), (x1, y0). Just the
        // positions are written, so colours and texture coordinates stay as the vertex type's
        // constructor leaves them.
        std::vector<UI::UIVertex> quad(4);
        quad[0].position = Vector3f(x0, y0, 0);
        quad[1].position = Vector3f(x0, y1, 0);
        quad[2].position = Vector3f(x1, y1, 0);
        quad[3].position = Vector3f(x1, y0, 0);
        return quad;
    }
    static void Sync(UI::Canvas& canvas)
    {
        // The order comes first because it lays out the records and sets the handles, and the
        // dirty parts are then written through those handles. The other way round, a renderer new
        // to the canvas would have no record to take its parts.
        canvas.UpdateBatchOrder();
        UI::GetCanvasManager()->UpdateDirtyRenderers(&canvas);
    }
};

TEST_F(CanvasRendererTest, RecordsFollowTheHierarchyWithAMaskEndAfterTheMasksLastDescendant)
{
    UI::Canvas& canvas = MakeCanvas("Canvas");
    UI::CanvasRenderer& a = MakeRenderer("A", &RectOf(canvas));
    // B sits below the mask A, so A's end has to wait for B and lands at index 2, not 1.
    UI::CanvasRenderer& b = MakeRenderer("B", &RectOf(a));
    UI::CanvasRenderer& c = MakeRenderer("C", &RectOf(canvas));
    UI::CanvasRenderer& d = MakeRenderer("D", &RectOf(canvas));
    a.SetIsMask(true);
    d.SetIsMask(true);
    Sync(canvas);
    const UI::CanvasData& data = canvas.GetCanvasData();
    // Four renderers give four records, and the two masks add one end each: A, B, end of A, C, D,
    // end of D.
    ASSERT_EQ(6u, data.instructions.size());
    EXPECT_FALSE(data.batchOrderDirty);
    // The rebuild clears its own flag but leaves this one set, as the new records still have to be
    // batched.
    EXPECT_TRUE(data.instructionsDirty);
    const UI::MaskMode modes[] = {UI::kMaskBegin, UI::kNoMask, UI::kMaskEnd, UI::kNoMask, UI::kMaskBegin,
                                  UI::kMaskEnd};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(modes[i], data.instructions[i].maskMode) << i;
    EXPECT_EQ(0, a.GetPrimaryHandle().instructionIndex);
    EXPECT_EQ(1, b.GetPrimaryHandle().instructionIndex);
    EXPECT_EQ(2, a.GetMaskEndHandle().instructionIndex);
    EXPECT_EQ(3, c.GetPrimaryHandle().instructionIndex);
    EXPECT_EQ(5, d.GetMaskEndHandle().instructionIndex);
    // A mask end carries its mask's order index.
    EXPECT_EQ(0, data.instructions[2].depth);
    // D begins at record 4 and ends at record 5, and both carry 4. An end without descendants
    // follows its mask at once.
    EXPECT_EQ(4, data.instructions[5].depth);

    // A second rebuild without a change does nothing.
    canvas.GetCanvasData().instructionsDirty = false;
    // The flag was cleared by hand just before, so a rebuild that did run would show by setting it
    // again.
    Sync(canvas);
    EXPECT_FALSE(canvas.GetCanvasData().instructionsDirty);
    EXPECT_EQ(6u, data.instructions.size());
}

TEST_F(CanvasRendererTest, AbsoluteDepthsRunThroughNestedCanvasesInDrawingOrder)
{
    UI::Canvas& root = MakeCanvas("Root");
    UI::CanvasRenderer& r1 = MakeRenderer("R1", &RectOf(root));
    UI::CanvasRenderer& r2 = MakeRenderer("R2", &RectOf(root));
    UI::Canvas& nested = MakeCanvas("N", &RectOf(root));
    UI::CanvasRenderer& n1 = MakeRenderer("N1", &RectOf(nested));
    UI::CanvasRenderer& n2 = MakeRenderer("N2", &RectOf(nested));
    UI::CanvasRenderer& r3 = MakeRenderer("R3", &RectOf(root));
    ASSERT_EQ(&root, nested.GetParentCanvas());
    // The nested canvas has records of its own and is rebuilt by its own call. In the root it
    // takes up a single record, whatever it holds.
    nested.UpdateBatchOrder();
    root.UpdateBatchOrder();
    const UI::CanvasData& data = root.GetCanvasData();
    // R1, R2, one record for the nested canvas, and R3.
    ASSERT_EQ(4u, data.instructions.size());
    EXPECT_TRUE(data.instructions[2].nestedCanvas);
    // This order is not the record index: the nested canvas stands at record 2, yet its order is
    // 0.
    EXPECT_EQ(0.0f, nested.GetNestedOrder());
    EXPECT_EQ(2u, nested.GetCanvasData().instructions.size());
    const UI::CanvasRenderer* order[] = {&r1, &r2, &n1, &n2, &r3};
    // A nested canvas counts for as many places as it has records. R3 is record 3 of the root, but
    // the two renderers of N stand where one record does, so its depth is 3 - 1 + 2 = 4.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(i, order[i]->GetAbsoluteDepth()) << i;

    // A renderer outside every canvas has none, and parenting it under the
    // root asks the root to rebuild its order.
    UI::CanvasRenderer& loose = MakeRenderer("Loose", nullptr);
    EXPECT_EQ(-1, loose.GetAbsoluteDepth());
    // The colour is set while there is no canvas to tell. The dirty bits stay on the renderer and
    // wait for one.
    loose.SetColor(ColorRGBAf(1, 0, 0, 1));
    EXPECT_NE(0, loose.GetDirtyFlags());
    RectOf(loose).SetParent(&RectOf(root), 0);
    EXPECT_TRUE(root.GetCanvasData().batchOrderDirty);
    Sync(root);
    // Loose arrives as the last child, after the depths 0 to 4 of the other five renderers.
    EXPECT_EQ(5, loose.GetAbsoluteDepth());
    // The colour was not set again after the move, so it must have come over with the first sync
    // in the new canvas.
    EXPECT_EQ(Rgba(ColorRGBAf(1, 0, 0, 1)), Rgba(RecordOf(loose).color));
}

TEST_F(CanvasRendererTest, SyncCopiesTheDirtyPartsIntoTheRecord)
{
    UI::Canvas& canvas = MakeCanvas("Canvas");
    UI::CanvasRenderer& renderer = MakeRenderer("R", &RectOf(canvas));
    RectOf(renderer).SetLocalPosition(Vector3f(10, 20, 0));
    const std::vector<UI::UIVertex> quad = Quad(-5, -5, 5, 15);
    renderer.SetVertices(quad.data(), 4);
    Sync(canvas);
    const UI::UIInstruction& record = RecordOf(renderer);
    // The record holds the renderer's own buffer, not a copy. The renderer must therefore outlive
    // the record's use of it, or clear its handle first.
    EXPECT_EQ(renderer.GetVertexBuffer(), record.vertices);
    EXPECT_EQ(4, record.vertexCount);
    // The bounds stay in the renderer's own space and ignore its position. The world rectangle
    // below is moved by (10, 20): x = -5 + 10 = 5 and y = -5 + 20 = 15, with the size 10 by 20
    // unchanged.
    EXPECT_EQ(Vector3f(-5, -5, 0), record.bounds.m_Min);
    EXPECT_EQ(Vector3f(5, 15, 0), record.bounds.m_Max);
    EXPECT_FLOAT_EQ(5, record.worldRect.x);
    EXPECT_FLOAT_EQ(15, record.worldRect.y);
    EXPECT_FLOAT_EQ(10, record.worldRect.width);
    EXPECT_FLOAT_EQ(20, record.worldRect.height);
    EXPECT_EQ(0, renderer.GetDirtyFlags());

    // The same colour twice still re-batches.
    canvas.GetCanvasData().instructionsDirty = false;
    // White is the colour a new renderer already has, so this shows that the setter marks the
    // colour dirty without comparing it with the old one.
    renderer.SetColor(ColorRGBAf(1, 1, 1, 1));
    Sync(canvas);
    EXPECT_TRUE(canvas.GetCanvasData().instructionsDirty);

    // The same count keeps the buffer; none leaves no buffer.
    const UI::UIVertex* buffer = renderer.GetVertexBuffer();
    const std::vector<UI::UIVertex> moved = Quad(0, 0, 1, 1);
    renderer.SetVertices(moved.data(), 4);
    // Checked before any sync: the new positions are written in place, so the pointer that the
    // record holds stays good in the meantime.
    EXPECT_EQ(buffer, renderer.GetVertexBuffer());
    renderer.SetVertices(nullptr, 0);
    Sync(canvas);
    EXPECT_EQ(nullptr, RecordOf(renderer).vertices);
    EXPECT_EQ(0, RecordOf(renderer).vertexCount);
    // A negative count from a caller is no count at all.
    renderer.SetVertices(quad.data(), -3);
    EXPECT_EQ(0, renderer.GetVertexCount());
}

TEST_F(CanvasRendererTest, AnInactiveRendererKeepsItsBitsUntilACleared)
{
    UI::Canvas& canvas = MakeCanvas("Canvas");
    UI::CanvasRenderer& renderer = MakeRenderer("R", &RectOf(canvas));
    Sync(canvas);
    renderer.GetGameObject().Deactivate(Vexel::kNormalDeactivate);
    renderer.SetColor(ColorRGBAf(0, 1, 0, 1));
    // Runs the second half of Sync alone, so the record laid out while the renderer was active is
    // still there to read.
    UI::GetCanvasManager()->UpdateDirtyRenderers(&canvas);
    EXPECT_NE(0, renderer.GetDirtyFlags());
    // The bits are kept and the record still shows the old white. Were the bits dropped here, the
    // green would be lost when the renderer became active again.
    EXPECT_EQ(Rgba(ColorRGBAf(1, 1, 1, 1)), Rgba(RecordOf(renderer).color));
    renderer.Clear();
    // A cleared renderer is synced even while its object is inactive, so that its record is
    // emptied. Clear also puts the colour back to white, and the green set before never reaches
    // the record.
    UI::GetCanvasManager()->UpdateDirtyRenderers(&canvas);
    EXPECT_EQ(0, renderer.GetDirtyFlags());
    EXPECT_EQ(Rgba(ColorRGBAf(1, 1, 1, 1)), Rgba(RecordOf(renderer).color));
    EXPECT_EQ(0, RecordOf(renderer).vertexCount);
}

TEST_F(CanvasRendererTest, CanvasGroupsBetweenTheRendererAndItsCanvasGiveTheInheritedAlpha)
{
    UI::Canvas& canvas = MakeCanvas("Canvas");
    UI::RectTransform& panel = RectNode("Panel", &RectOf(canvas));
    UI::CanvasRenderer& renderer = MakeRenderer("R", &panel);
    UI::CanvasGroup& group = *NewObject<UI::CanvasGroup>();
    group.Reset();
    panel.GetGameObject().AddComponentInternal(&group);
    group.SetEnabled(true);
    Sync(canvas);
    EXPECT_FLOAT_EQ(1, RecordOf(renderer).inheritedAlpha);
    // Switching the group off and on leaves the alpha at 1, yet the renderer below is marked,
    // because a group that comes or goes may change the product.
    group.SetEnabled(false);
    group.SetEnabled(true);
    // Tests this one bit, as other parts may be dirty too.
    EXPECT_NE(0, renderer.GetDirtyFlags() & UI::CanvasRenderer::kDirtyInheritedAlpha);
}

TEST_F(CanvasRendererTest, ADestroyedRendererLeavesNoHandleAndADestroyedCanvasNoStaleOwner)
{
    UI::Canvas& canvas = MakeCanvas("Canvas");
    UI::CanvasRenderer& first = MakeRenderer("A", &RectOf(canvas));
    UI::CanvasRenderer& second = MakeRenderer("B", &RectOf(canvas));
    Sync(canvas);
    // Leaves the renderer waiting in the dirty list, so that it is destroyed before any sync could
    // take it out.
    first.SetColor(ColorRGBAf(0, 0, 1, 1));
    Vexel::DestroyObjectHighLevel(&first.GetGameObject());
    // The slot is set to null in place and not removed, which keeps the indices of the other
    // handles right until the rebuild.
    EXPECT_EQ(nullptr, canvas.GetCanvasData().handles[0]);
    EXPECT_TRUE(canvas.GetCanvasData().batchOrderDirty);
    // The dirty list no longer names the destroyed renderer.
    Sync(canvas);
    EXPECT_EQ(1u, canvas.GetCanvasData().instructions.size());
    // The rebuild closes the gap: B moves from index 1 to 0.
    EXPECT_EQ(0, second.GetAbsoluteDepth());

    // The canvas component goes; the renderer's next change finds no canvas.
    Vexel::DestroyObjectHighLevel(&canvas);
    // Just the canvas component was destroyed. The objects below it live on, so the renderer must
    // have let go of the canvas and of its handle into the canvas's data.
    EXPECT_EQ(nullptr, second.GetCanvas());
    EXPECT_EQ(-1, second.GetAbsoluteDepth());
    RectOf(second).SetLocalPosition(Vector3f(1, 2, 3));
    second.SetColor(ColorRGBAf(1, 0, 0, 1));
    // With no canvas to sync into, the bits simply stay set.
    EXPECT_NE(0, second.GetDirtyFlags());
}
}  // namespace

namespace
{
TEST_F(CanvasRendererTest, TheNativesReadTheTopCanvasAndRaiseForAMissingObject)
{
    UI::Canvas& root = MakeCanvas("Root");
    UI::Canvas& nested = MakeCanvas("Nested", &RectOf(root));
    UI::Canvas& own = MakeCanvas("Own", &RectOf(root));
    // Whether a canvas joins its parent's nested list or the manager's list depends on this flag,
    // so it is changed while the canvas is disabled and enabling then places it by the new value.
    own.SetEnabled(false);
    own.SetOverrideSortingFlag(true);
    own.SetEnabled(true);
    const ScriptingObjectPtr rootObject = Scripting::ScriptingWrapperFor(&root);
    const ScriptingObjectPtr nestedObject = Scripting::ScriptingWrapperFor(&nested);
    const ScriptingObjectPtr ownObject = Scripting::ScriptingWrapperFor(&own);
    EXPECT_TRUE(Canvas_Get_Custom_PropIsRootCanvas(rootObject));
    // Overriding the sorting does not make a root: the canvas still has a parent.
    EXPECT_FALSE(Canvas_Get_Custom_PropIsRootCanvas(ownObject));
    EXPECT_EQ(1, Canvas_Get_Custom_PropRenderOrder(ownObject));
    // The manager lists root and own, at 0 and 1. The nested canvas is not in that list and gets
    // the list's size, 2.
    EXPECT_EQ(2, Canvas_Get_Custom_PropRenderOrder(nestedObject));
    // The value set on the nested canvas goes to the top one, where 0 is raised to the least
    // factor. Both natives then read the top canvas, so they agree.
    Canvas_Set_Custom_PropScaleFactor(nestedObject, 0);
    EXPECT_EQ(0.0001f, Canvas_Get_Custom_PropScaleFactor(rootObject));
    EXPECT_EQ(0.0001f, Canvas_Get_Custom_PropScaleFactor(nestedObject));
    Canvas_Set_Custom_PropReferencePixelsPerUnit(nestedObject, 32);
    EXPECT_EQ(32.0f, Canvas_Get_Custom_PropReferencePixelsPerUnit(ownObject));
    EXPECT_EQ(UI::Canvas::kWorldSpace, Canvas_Get_Custom_PropRenderMode(nestedObject));
    EXPECT_EQ(ScriptingObjectPtr(), Canvas_Get_Custom_PropWorldCamera(nestedObject));
    EXPECT_THROW(Canvas_Get_Custom_PropRenderMode(ScriptingObjectPtr()), vx::NullReferenceException);

    UI::CanvasRenderer& renderer = MakeRenderer("R", &RectOf(root));
    const ScriptingObjectPtr rendererObject = Scripting::ScriptingWrapperFor(&renderer);
    // The renderer is inside a canvas but no rebuild has given it a record yet, so it has no
    // depth.
    EXPECT_EQ(-1, CanvasRenderer_Get_Custom_PropAbsoluteDepth(rendererObject));
    CanvasRenderer_CUSTOM_INTERNAL_CALL_SetColor(rendererObject, ColorRGBAf(0.5f, 0, 0, 1));
    EXPECT_EQ(Rgba(ColorRGBAf(0.5f, 0, 0, 1)), Rgba(CanvasRenderer_CUSTOM_GetColor(rendererObject)));
    CanvasRenderer_Set_Custom_PropIsMask(rendererObject, true);
    EXPECT_TRUE(renderer.GetIsMask());
    CanvasRenderer_CUSTOM_SetMaterial(rendererObject, ScriptingObjectPtr(), ScriptingObjectPtr());
    EXPECT_EQ(0, renderer.GetMaterialID());
    Sync(root);
    // The nested canvas comes before this renderer in the hierarchy, but it holds no records and
    // adds nothing to the depth.
    EXPECT_EQ(0, CanvasRenderer_Get_Custom_PropAbsoluteDepth(rendererObject));
    CanvasRenderer_CUSTOM_Clear(rendererObject);
    EXPECT_EQ(Rgba(ColorRGBAf(1, 1, 1, 1)), Rgba(renderer.GetColor()));
    EXPECT_THROW(CanvasRenderer_CUSTOM_Clear(ScriptingObjectPtr()), vx::NullReferenceException);
}
}  // namespace

namespace
{
TEST_F(CanvasRendererTest, UpdateBatchRegeneratesOnlyWhenARecordChanged)
{
    UI::Canvas& canvas = MakeCanvas("Canvas");
    UI::CanvasRenderer& first = MakeRenderer("A", &RectOf(canvas));
    UI::CanvasRenderer& second = MakeRenderer("B", &RectOf(canvas));
    Vexel::Material& material = *NewObject<Vexel::Material>();
    const std::vector<UI::UIVertex> left = Quad(0, 0, 10, 10);
    const std::vector<UI::UIVertex> right = Quad(20, 0, 30, 10);
    first.SetVertices(left.data(), 4);
    second.SetVertices(right.data(), 4);
    // Nothing drawable yet: no material.
    EXPECT_FALSE(canvas.UpdateBatch());
    first.SetMaterial(&material, nullptr);
    second.SetMaterial(&material, nullptr);
    EXPECT_TRUE(canvas.UpdateBatch());
    // Both quads share one material and lie apart, so they are merged into one output with 4 + 4 =
    // 8 vertices.
    ASSERT_EQ(1u, canvas.GetBatchOutputs().size());
    const UI::BatchOutput& output = canvas.GetBatchOutputs().begin()->second;
    ASSERT_NE(nullptr, output.mesh);
    EXPECT_EQ(8, static_cast<int>(output.mesh->GetVertexCount()));
    // Taking the bounds stores them and clears the dirty flag. The quads span x from 0 to 10 and
    // from 20 to 30, hence 0 to 30.
    const AABB bounds = canvas.EncapsulateChildrenMeshBounds();
    EXPECT_FLOAT_EQ(0, bounds.GetMin().x);
    EXPECT_FLOAT_EQ(30, bounds.GetMax().x);
    EXPECT_FALSE(canvas.GetChildrenBoundsDirty());

    // Nothing changed: the records are not rebuilt, the bounds stay cached.
    EXPECT_TRUE(canvas.UpdateBatch());
    // The true returned just before means that there is something to draw, not that anything was
    // rebuilt. The clean bounds flag is what shows that no work was done.
    EXPECT_FALSE(canvas.GetChildrenBoundsDirty());
    // A colour change regenerates and dirties the bounds up the chain.
    second.SetColor(ColorRGBAf(1, 0, 0, 1));
    EXPECT_TRUE(canvas.UpdateBatch());
    EXPECT_TRUE(canvas.GetChildrenBoundsDirty());
}

TEST_F(CanvasRendererTest, AnEmptyCanvasHasAZeroBoxNotANaNOne)
{
    UI::Canvas& canvas = MakeCanvas("Canvas");
    EXPECT_FALSE(canvas.UpdateBatch());
    // A box grown from infinite limits that took in nothing would have infinity minus infinity in
    // its centre, which is not a number and spreads into whatever uses the box.
    const AABB bounds = canvas.EncapsulateChildrenMeshBounds();
    EXPECT_TRUE(std::isfinite(bounds.m_Center.x));
    EXPECT_TRUE(std::isfinite(bounds.m_Extent.x));
}
}  // namespace
