// The canvas's place among its parents and the manager, the fitting of a
// root canvas's rect transform to the screen or its camera, and the
// settings scripts write.
#include "Runtime/UI/Canvas.h"

#include "Runtime/Graphics/Texture.h"

#include <algorithm>
#include <cmath>

#include "External/facetry/Library/CachedPropertyName.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Tags.h"
#include "External/facetry/Library/IntShader.h"
#include "External/facetry/Library/ShaderPass.h"
#include "External/facetry/Library/SubShader.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"

namespace UI
{
namespace
{
// Keeps canvases in a tree and turns each one's renderers into batches that are drawn as screen
// overlays or handed to a camera as world geometry. A canvas is listed either with the manager,
// when it is a root or overrides sorting, or in its parent's nested list, and the functions that
// change the parent or that flag move it between the two. Changes set dirty flags that UpdateBatch
// works off later: a dirty order rebuilds the instructions, and dirty instructions rebuild the
// meshes. RenderOverlays and EmitWorldGeometry then walk the batches and descend into a nested
// canvas where its placeholder batch stands.
constexpr int kPositionBit = 1;
constexpr int kRotationBit = 2;
constexpr int kScaleBit = 8;
// This bit and the sibling bit are read from incoming messages, while the three above are summed
// into the messages sent from here.
constexpr int kParentChangedBit = 32;
constexpr int kSiblingOrderBit = 128;
// Awake modes with any of these bits re-read the sorting layer.
constexpr int kSortingLayerAwakeBits = 1 | 4 | 8;

void OnCanvasTransformChanged(void* receiver, int, MessageData& data)
{
    // The receiver was passed as an Object pointer, so it goes back through Object before the
    // downcast.
    static_cast<Canvas*>(static_cast<Object*>(receiver))->TransformChanged(static_cast<int>(data.data));
}

void OnCanvasHierarchyChanged(void* receiver, int, MessageData&)
{
    Canvas* canvas = static_cast<Canvas*>(static_cast<Object*>(receiver));
    // A canvas outside the manager has no place among parents to keep up; AddToManager finds one
    // when it is added.
    if (canvas->IsAddedToManager())
        canvas->SyncTransformParent();
}

Transform* TransformOf(const Vexel::Component& component)
{
    Vexel::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentTransform()) : nullptr;
}

// Asks for the exact class, so a game object with a plain Transform gives null. Callers must
// expect that.
RectTransform* CanvasRectTransform(const Vexel::Component& component)
{
    Vexel::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<RectTransform*>(
                                       gameObject->QueryComponentExactTypeImplementation(RectTransform::kClassID))
                                 : nullptr;
}

bool SameQuaternion(const Quaternionf& a, const Quaternionf& b)
{
    // Compared component by component, so q and -q count as different although they turn alike.
    // The cost is one needless write.
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
}  // namespace

Canvas::~Canvas() = default;

// Registers the two messages through which a canvas learns of changes around it, and creates the
// manager that CleanupClass removes.
void Canvas::InitializeClass()
{
    Vexel::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &OnCanvasTransformChanged,
                                              kMessageParamInt);
    Vexel::GameObject::RegisterMessageHandler(kClassID, kCanvasHierarchyChanged, &OnCanvasHierarchyChanged, 0);
    InitializeCanvasManager();
}

void Canvas::CleanupClass() { CleanupCanvasManager(); }

// Goes by the parent link alone, so a canvas that overrides sorting still leads to the root above
// it.
const Canvas& Canvas::GetRootCanvas() const
{
    const Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

void Canvas::SetCamera(Camera* camera) { m_Camera = camera; }

Camera* Canvas::GetRootCamera() const { return GetRootCanvas().m_Camera; }

int Canvas::GetRenderMode() const
{
    // The root decides for the whole tree; a nested canvas's own mode is ignored.
    const Canvas& root = GetRootCanvas();
    // A camera canvas that lost its camera lives as an overlay everywhere.
    if (root.m_RenderMode == kScreenSpaceCamera && static_cast<Camera*>(root.m_Camera) == nullptr)
        return kScreenSpaceOverlay;
    return root.m_RenderMode;
}

bool Canvas::GetPixelPerfect() const
{
    const Canvas* canvas = this;
    // The nearest canvas that overrides the setting decides, or the root if none does.
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverridePixelPerfect)
        canvas = canvas->m_ParentCanvas;
    return canvas->m_PixelPerfect;
}

// Finds the nearest canvas above that is added to the manager, stepping over those that are not.
// Null makes this canvas a root.
Canvas* Canvas::FindParentCanvas() const
{
    Transform* own = TransformOf(*this);
    // Starting at the parent keeps the canvas from finding itself.
    Transform* start = own != nullptr ? own->GetParent() : nullptr;
    while (start != nullptr && start->GetGameObjectPtr() != nullptr)
    {
        Canvas* found = static_cast<Canvas*>(
            Vexel::FindAncestorComponentExactTypeImpl(start->GetGameObject(), kClassID));
        if (found == nullptr)
            return nullptr;
        if (found->IsAddedToManager())
            return found;
        Transform* foundTransform = TransformOf(*found);
        // This canvas is not added, so the search goes on above it.
        start = foundTransform != nullptr ? foundTransform->GetParent() : nullptr;
    }
    return nullptr;
}

// Moves the canvas from its place under the old parent to the one under the new parent. The old
// place must be left while m_ParentCanvas still names the old parent, as that decides which list
// holds the canvas. A root that comes under another canvas and does not override sorting leaves
// the manager's list and joins the parent's.
void Canvas::SyncTransformParent()
{
    Canvas* newParent = FindParentCanvas();
    if (newParent == m_ParentCanvas)
        return;
    if (m_ParentCanvas != nullptr)
    {
        // The cached boxes up the old chain may still include this canvas, and the new chain below
        // does not include it yet; both are marked.
        m_ChildrenBoundsDirty = true;
        for (Canvas* c = m_ParentCanvas; c != nullptr; c = c->m_ParentCanvas)
            c->m_ChildrenBoundsDirty = true;
    }
    for (Canvas* c = newParent; c != nullptr; c = c->m_ParentCanvas)
        c->m_ChildrenBoundsDirty = true;

    CanvasManager* manager = GetCanvasManager();
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
    {
        if (manager != nullptr)
            manager->RemoveCanvas(this);
    }
    else
    {
        std::vector<Canvas*>& siblings = m_ParentCanvas->m_NestedCanvases;
        auto found = std::find(siblings.begin(), siblings.end(), this);
        if (found != siblings.end())
        {
            siblings.erase(found);
            m_ParentCanvas->m_CanvasData.batchOrderDirty = true;
        }
    }
    // The render mode the manager inserts by is the new root's.
    m_ParentCanvas = newParent;
    // The same condition chose the list to leave above, and CheckConsistency and RemoveFromManager
    // rely on it too. Changing it in one place would leave canvases in the wrong list or in both.
    if (newParent == nullptr || m_OverrideSorting)
    {
        if (manager != nullptr)
            manager->AddCanvas(this);
    }
    else
    {
        newParent->m_NestedCanvases.push_back(this);
        newParent->m_CanvasData.batchOrderDirty = true;
    }
}

void Canvas::TransformChanged(int mask)
{
    if (!IsAddedToManager())
        return;
    // The parent comes first, so that the sibling bit below marks the new parent and not the old
    // one.
    if (mask & kParentChangedBit)
        SyncTransformParent();
    // The parent collects renderers in hierarchy order, so a moved sibling changes the place of
    // this canvas's record.
    if ((mask & kSiblingOrderBit) && m_ParentCanvas != nullptr)
        m_ParentCanvas->m_CanvasData.batchOrderDirty = true;
    // The renderers below moved along with the canvas and kept their place in it. Marking them
    // lets them tell this move from one of their own.
    SendIgnoreNextTransformChanged();
    UpdateCanvasInvMatrix();
}

void Canvas::SendIgnoreNextTransformChanged()
{
    if (Transform* transform = TransformOf(*this))
        SendIgnoreNextTransformChangedRecursive(*transform, *this);
}

// Marks the renderers from transform downwards, depth first.
void SendIgnoreNextTransformChangedRecursive(Transform& transform, const Canvas& canvas)
{
    Vexel::GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // The walk ends at another canvas, as what lies below belongs to that one.
    Object* own = gameObject->QueryComponentExactTypeImplementation(Canvas::kClassID);
    if (own != nullptr && own != &canvas)
        return;
    if (Object* renderer = gameObject->QueryComponentExactTypeImplementation(CanvasRenderer::kClassID))
        static_cast<CanvasRenderer*>(renderer)->SetNextTransformChangedTriggeredByCanvas();
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        SendIgnoreNextTransformChangedRecursive(*transform.GetChild(i), canvas);
}

// Rebuilds the instruction list in hierarchy order. Renderers attach themselves one by one, masks
// are attached a second time where their subtree ends, and a nested canvas gets one placeholder
// record where its first renderer is met.
void Canvas::UpdateBatchOrder()
{
    if (!m_CanvasData.batchOrderDirty)
        return;
    std::vector<Vexel::Component*> found;
    if (Vexel::GameObject* gameObject = GetGameObjectPtr())
        Vexel::GetComponentsInChildrenImpl(*gameObject, CanvasRenderer::kClassID, found);
    ClearCanvasData(m_CanvasData);
    // -1 means not met yet in this walk. It also keeps a second record from being added and sorts
    // canvases without renderers to the end.
    for (Canvas* nested : m_NestedCanvases)
        nested->m_NestedOrder = -1;

    // The masks whose subtrees the walk is still inside, innermost last.
    std::vector<CanvasRenderer*> masks;
    int nestedCount = 0;
    auto isProperAncestor = [](Transform* ancestor, Transform* t)
    {
        for (Transform* p = t != nullptr ? t->GetParent() : nullptr; p != nullptr; p = p->GetParent())
            if (p == ancestor)
                return true;
        return false;
    };
    for (Vexel::Component* component : found)
    {
        // Only the exact class draws: a derived component is not a renderer.
        if (component == nullptr || component->GetClassID() != CanvasRenderer::kClassID)
            continue;
        CanvasRenderer& renderer = *static_cast<CanvasRenderer*>(component);
        Transform* own = TransformOf(renderer);
        // Closes the masks this renderer is not below. For a mask M with child A and a later
        // sibling B the order is M begin, A, M end, B.
        while (!masks.empty())
        {
            if (isProperAncestor(TransformOf(*masks.back()), own))
                break;
            masks.back()->AttachToCanvas(this, kMaskEnd);
            masks.pop_back();
        }
        MaskMode mode = kNoMask;
        if (renderer.GetIsMask())
        {
            // Pushed after the loop above, so the mask is compared with its outer masks and not
            // with itself.
            masks.push_back(&renderer);
            mode = kMaskBegin;
        }
        // The search also returns renderers below nested canvases; the owner returned tells whose
        // this one is.
        Canvas* owner = renderer.AttachToCanvas(this, mode);
        if (owner != nullptr && owner != this)
        {
            Canvas* nested = owner;
            // Climbs to the direct child of this canvas. A renderer in C, nested in B, nested
            // here, leads to B, and C is recorded when B is updated.
            while (nested->m_ParentCanvas != nullptr && nested->m_ParentCanvas != this)
                nested = nested->m_ParentCanvas;
            // Only a canvas listed here gets a record: one that overrides
            // sorting draws as a root of its own.
            if (nested->m_ParentCanvas == this && nested->m_NestedOrder == -1 &&
                std::find(m_NestedCanvases.begin(), m_NestedCanvases.end(), nested) != m_NestedCanvases.end())
            {
                m_CanvasData.instructions.push_back(UIInstruction());
                SetNestedCanvasInstruction(*nested, m_CanvasData.instructions.back());
                nested->m_NestedOrder = static_cast<float>(nestedCount);
                ++nestedCount;
            }
        }
    }
    // Masks that reach to the end of the hierarchy are still open. Closing them from the innermost
    // outwards keeps begin and end paired.
    while (!masks.empty())
    {
        masks.back()->AttachToCanvas(this, kMaskEnd);
        masks.pop_back();
    }
    // Needs the nested orders set above. Drawing later matches placeholder batches to this list by
    // position.
    std::stable_sort(m_NestedCanvases.begin(), m_NestedCanvases.end(), &CompareCanvasDepth);
    // Numbering walks the sorted nested list, so it must come after the sort.
    UpdateEventIndexes();
    m_CanvasData.instructionsDirty = true;
    m_CanvasData.batchOrderDirty = false;
}

// Builds the placeholder for a nested canvas. It has no vertices; its rectangle and the
// nestedCanvas flag are what sorting and batching go by.
void SetNestedCanvasInstruction(Canvas& nested, UIInstruction& record)
{
    record = UIInstruction();
    RectTransform* rt = CanvasRectTransform(nested);
    Matrix4x4f local = Matrix4x4f::identity;
    Rectf rect(0, 0, 0, 0);
    if (rt != nullptr)
    {
        rt->CalculateTransformMatrix(local);
        rect = rt->GetRect();
    }
    MultiplyMatrices3x4(nested.GetCanvasData().worldToCanvas, local, record.transform);
    // A rectangle may have a negative size, so the corners are put in order: x 5 with width -10
    // gives -5 to 5.
    record.bounds = MinMaxAABB(Vector3f(std::min(rect.x, rect.x + rect.width), std::min(rect.y, rect.y + rect.height), 0),
                               Vector3f(std::max(rect.x, rect.x + rect.width), std::max(rect.y, rect.y + rect.height), 0));
    AABB carried;
    TransformAABBSlow(AABB(record.bounds), record.transform, carried);
    // The box is a centre and half sizes, the rectangle a corner and full sizes: centre 50 and
    // extent 20 give x 30 and width 40.
    record.worldRect = Rectf(carried.m_Center.x - carried.m_Extent.x, carried.m_Center.y - carried.m_Extent.y,
                             carried.m_Extent.x * 2, carried.m_Extent.y * 2);
    record.nestedCanvas = true;
}

void Canvas::UpdateEventIndexes()
{
    // Numbers run through a whole group of canvases sorted together, so numbering starts at its
    // top. A canvas that overrides sorting starts again at 0.
    if (m_ParentCanvas != nullptr && !m_OverrideSorting)
    {
        m_ParentCanvas->UpdateEventIndexes();
        return;
    }
    int counter = 0;
    NumberEventIndexes(counter);
}

// Hands out depths in draw order, with the counter shared by the nested canvases. With handles at
// instructions 0 and 2 and a nested canvas of two handles at 1, the first handle gets 0, the
// nested ones 1 and 2, and the last handle 3.
void Canvas::NumberEventIndexes(int& counter)
{
    int position = 0;
    size_t next = 0;
    for (CanvasHandle* handle : m_CanvasData.handles)
    {
        if (handle != nullptr)
        {
            // A gap between the position and the handle's instruction is filled by nested
            // canvases, each of which takes one instruction.
            while (position < handle->instructionIndex && next < m_NestedCanvases.size())
            {
                m_NestedCanvases[next]->NumberEventIndexes(counter);
                ++next;
                ++position;
            }
            handle->absoluteDepth = counter++;
        }
        // An empty handle still takes its position, otherwise later handles would seem to have a
        // gap before them.
        ++position;
    }
    // Nested canvases behind the last handle leave no gap to be noticed by and are numbered here.
    for (; next < m_NestedCanvases.size(); ++next)
        m_NestedCanvases[next]->NumberEventIndexes(counter);
}

void Canvas::UpdateCanvasInvMatrix()
{
    if (Transform* transform = TransformOf(*this))
        m_CanvasData.worldToCanvas = transform->GetWorldToLocalMatrix();
}

// Fits a root canvas to the screen or its camera, then does the same for the nested canvases,
// which just give up control of their transforms. Position, rotation and scale are written without
// notification where possible and announced in one message at the end.
void Canvas::UpdateCanvasRectTransform(bool alignWithCamera)
{
    RectTransform* rt = CanvasRectTransform(*this);
    if (rt != nullptr)
    {
        // Tests the stored mode, not GetRenderMode, so a camera canvas without a camera is still
        // driven and is fitted as an overlay.
        if (m_RenderMode != kWorldSpace && m_ParentCanvas == nullptr)
        {
            rt->SetDrivenByObject(this);
            rt->SetDrivenProperties(-1);
            // Both anchors in the parent's corner make the size delta the full size, and the
            // central pivot makes the position the centre.
            rt->SetAnchorMin(Vector2f(0, 0));
            rt->SetAnchorMax(Vector2f(0, 0));
            rt->SetPivot(Vector2f(0.5f, 0.5f));
            const int mode = GetRenderMode();
            float width = 0, height = 0, scale = m_ScaleFactor;
            if (mode == kScreenSpaceOverlay)
            {
                if (ScreenManager* screen = GetScreenManagerPtr())
                {
                    width = static_cast<float>(screen->GetWidth());
                    height = static_cast<float>(screen->GetHeight());
                }
            }
            else
            {
                // World space is excluded above, and GetRenderMode gives the camera mode only if
                // the camera exists, so the pointer is not null here.
                Camera& camera = *static_cast<Camera*>(m_Camera);
                const Rectf rect = camera.GetCameraRect(true);
                width = rect.width;
                height = rect.height;
                float fit = 1;
                // With no usable height the fit stays 1 rather than dividing by 0.
                if (height != 0 && !std::isnan(height))
                {
                    double view;
                    if (camera.GetOrthographic())
                        view = 2.0 * camera.GetOrthographicSize();
                    else
                        // The angle in float, its tangent and the product in
                        // double: the scale is exact to that order.
                        view = 2.0 * m_PlaneDistance *
                               std::tan(static_cast<double>(camera.GetFov() * 0.5f / 360.0f * 2.0f * 3.1415927f));
                    // World units per pixel, so that the canvas fills the view at the plane
                    // distance. A field of view of 60 degrees at distance 100 shows about 115.47
                    // units; over 1080 pixels that is about 0.107.
                    fit = static_cast<float>(view) / height;
                }
                scale = fit * m_ScaleFactor;
            }
            // The scale factor is divided out here and multiplied into the scale, so the pixels
            // covered stay the same: 1920 x 1080 at factor 2 is a canvas of 960 x 540 drawn twice
            // as large.
            const Vector2f size(width / m_ScaleFactor, height / m_ScaleFactor);
            const Vector2f& current = rt->GetSizeDelta();
            if (size.x != current.x || size.y != current.y)
                rt->SetSizeDelta(size);

            int changed = 0;
            const Vector3f& localScale = rt->GetLocalScale();
            if (localScale.x != scale || localScale.y != scale || localScale.z != scale)
            {
                rt->SetLocalScaleOnCompareWithoutNotification(Vector3f(scale, scale, scale));
                changed = kScaleBit;
            }
            if (mode == kScreenSpaceOverlay)
            {
                // With a central pivot, half the size puts the lower left corner at the origin,
                // where the overlay projection starts.
                rt->SetAnchoredPosition(Vector2f(width * 0.5f, height * 0.5f));
                if (!SameQuaternion(rt->GetLocalRotation(), Quaternionf(0, 0, 0, 1)))
                {
                    rt->SetLocalRotationOnCompareWithoutNotification(Quaternionf(0, 0, 0, 1));
                    changed += kRotationBit;
                }
            }
            else if (alignWithCamera)
                AlignCanvasRectTransformWithCamera(changed);
            // The bits are added, not or-ed, which works because each is added at most once on a
            // path: scale, position and rotation give 8 + 1 + 2 = 11.
            if (changed != 0)
                rt->SendTransformChanged(changed);
        }
        else if (rt->GetDrivenByObject() == this)
            rt->SetDrivenByObject(nullptr);
    }
    // Walk a copy: the dimensions messages of a refit reach scripts, which
    // may enable or disable canvases.
    const std::vector<Canvas*> nested = m_NestedCanvases;
    for (Canvas* canvas : nested)
        canvas->UpdateCanvasRectTransform(true);
}

// Places a camera canvas in front of its camera, facing the same way. It adds the bits of what it
// wrote to changed and leaves sending the message to the caller.
void Canvas::AlignCanvasRectTransformWithCamera(int& changed)
{
    if (GetRenderMode() != kScreenSpaceCamera || m_ParentCanvas != nullptr)
        return;
    RectTransform* rt = CanvasRectTransform(*this);
    Camera* camera = m_Camera;
    Transform* cameraTransform = camera != nullptr ? TransformOf(*camera) : nullptr;
    if (rt == nullptr || cameraTransform == nullptr)
        return;
    // A camera inside the canvas would chase itself.
    for (Transform* t = cameraTransform->GetParent(); t != nullptr; t = t->GetParent())
        if (t == rt)
            return;
    const Quaternionf rotation = cameraTransform->GetRotation();
    // The plane lies along the camera's own z axis: a camera at (0, 0, -10) without rotation and a
    // distance of 100 give (0, 0, 90).
    const Vector3f target = cameraTransform->GetPosition() + RotateVectorByQuat(rotation, Vector3f(0, 0, m_PlaneDistance));
    const Vector3f position = rt->GetPosition();
    // Writing only a different position keeps a canvas that is already in place from sending a
    // message each time.
    if (position.x != target.x || position.y != target.y || position.z != target.z)
    {
        rt->SetPositionWithoutNotification(target);
        changed += kPositionBit;
    }
    if (!SameQuaternion(rt->GetRotation(), rotation))
    {
        rt->SetRotationWithoutNotification(rotation);
        changed += kRotationBit;
    }
}

// Aligns without refitting the size, and so has to send the change message itself.
void Canvas::AlignCanvasRectTransformWithCamera()
{
    int changed = 0;
    AlignCanvasRectTransformWithCamera(changed);
    if (changed != 0)
        if (RectTransform* rt = CanvasRectTransform(*this))
            rt->SendTransformChanged(changed);
}

// Sends a message to the canvas's hierarchy; nothing is sent while its game object is inactive.
void Canvas::BroadcastDown(const MessageIdentifier& message)
{
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = TransformOf(*this);
    if (gameObject == nullptr || transform == nullptr || !gameObject->IsActive())
        return;
    MessageData data;
    transform->BroadcastMessageAny(message, data);
}

void Canvas::SendDimensionsChangedDown() { BroadcastDown(kOnRectTransformDimensionsChange); }

void Canvas::SetScaleFactor(float value)
{
    // The factor belongs to the root, so a nested canvas passes the value up until it gets there.
    if (m_ParentCanvas != nullptr)
    {
        m_ParentCanvas->SetScaleFactor(value);
        return;
    }
    // Not a number, or infinite (the scale a reference resolution of zero
    // gives): refused, as no point of the canvas would stay finite.
    if (std::isnan(value) || value == INFINITY)
        return;
    // The size is divided by this factor, so zero and negative values are raised to 0.0001.
    const float clamped = std::max(0.0001f, value);
    if (clamped == m_ScaleFactor)
        return;
    m_ScaleFactor = clamped;
    // Refit before the message, so that receivers read the new size.
    UpdateCanvasRectTransform(true);
    SendDimensionsChangedDown();
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    if (m_ParentCanvas != nullptr)
    {
        m_ParentCanvas->SetReferencePixelsPerUnit(value);
        return;
    }
    // Refused as the scale factor is: sprite sizes are divided by it.
    if (std::isnan(value) || value == INFINITY)
        return;
    const float clamped = std::max(0.0001f, value);
    if (clamped == m_ReferencePixelsPerUnit)
        return;
    m_ReferencePixelsPerUnit = clamped;
    // No refit is needed, as the fitting does not use this value.
    SendDimensionsChangedDown();
}

// Brings the canvas into line after its stored fields have changed without the setters, including
// its place in the lists if the sorting override was switched.
void Canvas::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // The bound comes first so that a NaN gives the bound.
    m_ScaleFactor = std::max(0.001f, m_ScaleFactor);
    CanvasManager* manager = GetCanvasManager();
    if (m_ParentCanvas != nullptr)
    {
        std::vector<Canvas*>& siblings = m_ParentCanvas->m_NestedCanvases;
        // Membership in the list shows how the canvas was placed before, and m_OverrideSorting how
        // it should be placed now. It moves only when the two disagree.
        auto found = std::find(siblings.begin(), siblings.end(), this);
        if (found == siblings.end() && !m_OverrideSorting)
        {
            siblings.push_back(this);
            m_ParentCanvas->m_CanvasData.batchOrderDirty = true;
            if (manager != nullptr)
                manager->RemoveCanvas(this);
        }
        else if (found != siblings.end() && m_OverrideSorting)
        {
            siblings.erase(found);
            m_ParentCanvas->m_CanvasData.batchOrderDirty = true;
            if (manager != nullptr)
                manager->AddCanvas(this);
        }
    }
    // Sorting values may have changed too, so the list is put in order even if the canvas did not
    // move.
    if (GetRenderMode() == kScreenSpaceOverlay && manager != nullptr)
        manager->SortList();
}

void Canvas::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeFromLoad(mode);
    m_CanvasData.instructionsDirty = true;
    m_CanvasData.batchOrderDirty = true;
    // The rect is refitted here only for a canvas already in the manager.
    if (IsAddedToManager() && mode == 0)
    {
        UpdateCanvasRectTransform(true);
        SendDimensionsChangedDown();
    }
    if (mode & kSortingLayerAwakeBits)
        m_CachedSortingLayerValue =
            static_cast<int16_t>(GetSortingLayerValueFromUniqueID(static_cast<int>(m_SortingLayerID)));
}

// The canvas first joins the manager's list, then the hierarchy message makes added canvases look
// for their parent again, and SyncTransformParent moves those that find a new one.
void Canvas::AddToManager()
{
    if (CanvasManager* manager = GetCanvasManager())
        manager->AddCanvas(this);
    BroadcastDown(kCanvasHierarchyChanged);
    UpdateCanvasInvMatrix();
    m_CanvasData.instructionsDirty = true;
    m_CanvasData.batchOrderDirty = true;
    // Read after the broadcast, which may have set the parent. The parent rebuilds because
    // renderers it has drawn may now belong to this canvas.
    if (m_ParentCanvas != nullptr)
    {
        m_ParentCanvas->m_CanvasData.instructionsDirty = true;
        m_ParentCanvas->m_CanvasData.batchOrderDirty = true;
    }
}

// Takes the canvas out of whichever list holds it and frees its batches. The parent link must last
// until the list has been left, since it tells which one that is.
void Canvas::RemoveFromManager()
{
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
    {
        if (CanvasManager* manager = GetCanvasManager())
            manager->RemoveCanvas(this);
    }
    else
    {
        std::vector<Canvas*>& siblings = m_ParentCanvas->m_NestedCanvases;
        auto found = std::find(siblings.begin(), siblings.end(), this);
        if (found != siblings.end())
        {
            siblings.erase(found);
            m_ParentCanvas->m_CanvasData.batchOrderDirty = true;
        }
    }
    // Canvases below search for a parent again, and the search accepts only canvases that are
    // added to the manager.
    BroadcastDown(kCanvasHierarchyChanged);
    m_ParentCanvas = nullptr;
    // The batched meshes are objects of their own and do not go away with the map, so they are
    // destroyed explicitly.
    DestroyBatchOutput(m_BatchOutputs);
    DestroyCanvasData(m_CanvasData);
}

// Starts from the parent canvas's alpha and stops at the parent's transform, so that groups above
// it are not counted twice. A root has no stop.
float Canvas::CalculateCanvasAlpha() const
{
    float alpha = 1;
    Transform* stop = nullptr;
    if (m_ParentCanvas != nullptr)
    {
        alpha = m_ParentCanvas->CalculateCanvasAlpha();
        stop = TransformOf(*m_ParentCanvas);
    }
    return CalculateNestedAlpha(TransformOf(*this), stop, alpha);
}

// Brings the batches up to date and tells whether there is anything to draw. The order comes first
// because rebuilding it sets instructionsDirty, then the changed renderers, and the meshes last,
// from what both have written. A changed alpha alone does not rebuild the meshes.
bool Canvas::UpdateBatch()
{
    const float alpha = CalculateCanvasAlpha();
    UpdateBatchOrder();
    if (CanvasManager* manager = GetCanvasManager())
        manager->UpdateDirtyRenderers(this);
    if (m_CanvasData.instructionsDirty)
    {
        // A NaN alpha draws nothing, as an alpha of 0 does.
        const unsigned count = alpha > 0 ? static_cast<unsigned>(m_CanvasData.instructions.size()) : 0u;
        // A count of 0 still clears the old outputs, so a canvas that has faded out stops drawing.
        CreateBatchOutput(m_CanvasData.instructions.data(), count, alpha, m_BatchOutputs);
        m_CanvasData.instructionsDirty = false;
        // New meshes change the bounds of this canvas and, through it, of every canvas above.
        for (Canvas* c = this; c != nullptr; c = c->m_ParentCanvas)
            c->m_ChildrenBoundsDirty = true;
    }
    size_t draws = 0;
    // There is one material entry per batch, placeholders included, so a canvas holding just a
    // nested one also counts as drawing.
    for (const auto& output : m_BatchOutputs)
        draws += output.second.materials.size();
    return draws > 0;
}

// Takes vertices from canvas space straight to clip space: the canvas's transform gives screen
// pixels, and the orthographic matrix maps those. On a screen 1920 wide, pixel 960 lands at 0.
const Matrix4x4f& Canvas::GetProjectionMatrix()
{
    float width = 0, height = 0;
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        width = static_cast<float>(screen->GetWidth());
        height = static_cast<float>(screen->GetHeight());
    }
    Matrix4x4f ortho;
    ortho.SetOrtho(0, width, 0, height, -1000, 1000);
    Matrix4x4f local = Matrix4x4f::identity;
    if (Transform* transform = TransformOf(*this))
        local = transform->GetLocalToWorldMatrix();
    m_OverlayProjection = ortho;
    m_OverlayProjection *= local;
    return m_OverlayProjection;
}

void Canvas::SetupOverlayMatrices()
{
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(GetProjectionMatrix());
    // The canvas's transform is already part of the projection, so world and view must be identity
    // or it would count twice.
    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
}

// Draws the batches in order and descends into a nested canvas at its placeholder, so its content
// lies between what comes before and after it.
void Canvas::RenderOverlays()
{
    // Nested canvases are still visited when this one has no batches, as they hold batches of
    // their own.
    if (!UpdateBatch() && m_NestedCanvases.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetSRGBWrite(GetActiveColorSpace() == 1);
    size_t draws = 0;
    for (const auto& output : m_BatchOutputs)
        draws += output.second.materials.size();
    // A nested canvas drawn here may change the list: walk a copy.
    const std::vector<Canvas*> nested = m_NestedCanvases;
    // Without batches there are no placeholders to mark the places, so the nested canvases are
    // drawn in list order.
    if (draws == 0)
    {
        for (Canvas* canvas : nested)
            canvas->RenderOverlays();
    }
    else
    {
        size_t next = 0;
        for (const auto& entry : m_BatchOutputs)
        {
            const BatchOutput& output = entry.second;
            for (size_t i = 0; i < output.materials.size(); ++i)
            {
                // The placeholders carry no canvas; the first stands for the first list entry, the
                // second for the next. If the list is shorter, the batch goes to DrawRawMesh,
                // which finds no material and returns.
                if (i < output.isNestedCanvas.size() && output.isNestedCanvas[i] && next < nested.size())
                    nested[next++]->RenderOverlays();
                else
                {
                    // Set again for each batch, because a nested canvas drawn in between has put
                    // in its own matrices.
                    SetupOverlayMatrices();
                    DrawRawMesh(output, static_cast<int>(i));
                }
            }
        }
    }
    device.SetSRGBWrite(false);
}

// Draws one sub-mesh with each pass of its material that has the always light mode. Nothing is
// drawn without a material, shader or mesh.
void Canvas::DrawRawMesh(const BatchOutput& output, int draw)
{
    Vexel::Material* material = PPtr<Vexel::Material>(output.materials[draw]);
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    Facetry::IntShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (material == nullptr || runtime == nullptr || output.mesh == nullptr)
        return;
    const Facetry::SubShader& subShader = runtime->GetActiveSubShader();
    // The record's texture reaches a fixed-function pass (the built-in UI
    // shader's) only through the material: lent to it for these passes.
    // Looked up again after a restart, which numbers the names anew.
    static const Facetry::CachedPropertyName kMainTex("_MainTex");
    Texture* texture = static_cast<size_t>(draw) < output.textures.size()
                           ? dynamic_cast<Texture*>(Object::IDToPointerNoThreadCheck(output.textures[draw]))
                           : nullptr;
    const bool lend = texture != nullptr && material->HasProperty(kMainTex);
    // Kept so that the material, which other batches may share, can be given its own texture back
    // after the passes.
    Texture* own = lend ? material->GetTexture(kMainTex) : nullptr;
    if (lend)
        material->SetTexture(kMainTex, texture);
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
    {
        if (subShader.GetPass(pass)->GetLightMode() != Facetry::kPassAlways)
            continue;
        // Null means the pass could not be set up, and there are no channels to draw with.
        const ChannelAssigns* channels = material->SetPass(pass, 0, true);
        if (channels == nullptr)
            continue;
        // Applied after SetPass and before the draw, so the batch's texture takes effect for this
        // pass.
        if (static_cast<size_t>(draw) < output.propertyBlocks.size() && output.propertyBlocks[draw])
            GetGfxDevice().SetMaterialProperties(*output.propertyBlocks[draw]);
        DrawUtil::DrawMeshRaw(*channels, *output.mesh, draw);
    }
    // Also runs when the material had no texture, which puts the empty slot back.
    if (lend)
        material->SetTexture(kMainTex, own);
}

// The counterpart of RenderOverlays for cameras: batches become intermediate renderers instead of
// being drawn at once. The counter is shared by reference with the nested canvases, so sort orders
// follow the draw order.
void Canvas::EmitWorldGeometry(Camera* camera, uint16_t& counter, bool updateRectTransform)
{
    if (updateRectTransform)
        UpdateCanvasRectTransform(true);
    if (!UpdateBatch() && m_NestedCanvases.empty())
        return;
    size_t draws = 0;
    for (const auto& output : m_BatchOutputs)
        draws += output.second.materials.size();
    // Walks a copy for the same reason as RenderOverlays: the list may change while a nested
    // canvas is handled.
    const std::vector<Canvas*> nested = m_NestedCanvases;
    if (draws == 0)
    {
        for (Canvas* canvas : nested)
            canvas->EmitWorldGeometry(camera, counter, updateRectTransform);
        return;
    }
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = TransformOf(*this);
    const int layer = gameObject != nullptr ? gameObject->GetLayer() : 0;
    const Matrix4x4f matrix = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
    size_t next = 0;
    for (const auto& entry : m_BatchOutputs)
    {
        const BatchOutput& output = entry.second;
        for (size_t i = 0; i < output.materials.size(); ++i)
        {
            if (i < output.isNestedCanvas.size() && output.isNestedCanvas[i] && next < nested.size())
                nested[next++]->EmitWorldGeometry(camera, counter, updateRectTransform);
            else
            {
                // Starting from 0, a batch, a nested canvas with two batches and another batch get
                // 1, then 2 and 3, then 4.
                ++counter;
                DrawIntermediateRenderer(output, matrix, static_cast<int>(i), layer, camera, counter);
            }
        }
    }
}

void Canvas::DrawIntermediateRenderer(const BatchOutput& output, const Matrix4x4f& matrix, int draw, int layer,
                                      Camera* camera, uint16_t sortOrder)
{
    Canvas* top = this;
    while (top->m_ParentCanvas != nullptr)
        top = top->m_ParentCanvas;
    // Batches of one tree are given the same box around the whole tree, so they differ in sort
    // order and not in bounds.
    const AABB bounds = top->EncapsulateChildrenMeshBounds();
    MeshIntermediateRenderer* renderer = AddMeshIntermediateRendererWithDistanceSortOrder(
        matrix, output.mesh, sortOrder, bounds, PPtr<Vexel::Material>(output.materials[draw]), layer, false, false,
        draw, camera);
    if (renderer == nullptr)
        return;
    if (static_cast<size_t>(draw) < output.propertyBlocks.size() && output.propertyBlocks[draw])
    {
        // Copied, because the output's block is destroyed when the batches are rebuilt.
        renderer->GetPropertyBlock() = *output.propertyBlocks[draw];
        renderer->UseOwnPropertyBlock();
    }
    const Canvas* sorting = this;
    // The nearest canvas that overrides sorting gives layer and order, or the root if none does.
    while (!sorting->m_OverrideSorting && sorting->m_ParentCanvas != nullptr)
        sorting = sorting->m_ParentCanvas;
    // The mask keeps a negative layer value from spilling into the upper half: -1 becomes 0xffff.
    const uint32_t layerValue =
        static_cast<uint32_t>(GetSortingLayerValueFromUniqueID(static_cast<int>(sorting->m_SortingLayerID))) & 0xffffu;
    // The order fills the upper 16 bits and the layer the lower: order 2 on layer value 3 gives
    // 0x00020003.
    renderer->SetLayeringData((static_cast<uint32_t>(static_cast<uint16_t>(sorting->m_SortingOrder)) << 16) | layerValue);
}

// Covers this canvas's own meshes; the nested ones are added by EncapsulateChildrenMeshBounds.
AABB Canvas::GetCanvasMeshBounds() const
{
    MinMaxAABB box;
    for (const auto& output : m_BatchOutputs)
        box = AddAABB(box, MinMaxAABB(output.second.GetMeshBounds()));
    // Nothing batched: a zero box, not the infinite corners' NaN centre
    // that would reach the scene's culling.
    return box.IsValid() ? AABB(box) : AABB();
}

// Returns the cached box of this canvas and those nested in it, rebuilt only when dirty. Whoever
// changes a mesh or the nesting must mark the whole chain upwards, as a clean ancestor does not
// ask its children.
AABB Canvas::EncapsulateChildrenMeshBounds()
{
    if (m_ChildrenBoundsDirty)
    {
        const MinMaxAABB own(GetCanvasMeshBounds());
        m_ChildrenBoundsMin = own.m_Min;
        m_ChildrenBoundsMax = own.m_Max;
        for (Canvas* nested : m_NestedCanvases)
        {
            const MinMaxAABB child(nested->EncapsulateChildrenMeshBounds());
            const MinMaxAABB grown = AddAABB(MinMaxAABB(m_ChildrenBoundsMin, m_ChildrenBoundsMax), child);
            m_ChildrenBoundsMin = grown.m_Min;
            m_ChildrenBoundsMax = grown.m_Max;
        }
        // Cleared at the end, once the nested canvases have brought their own caches up to date in
        // the loop.
        m_ChildrenBoundsDirty = false;
    }
    const MinMaxAABB box(m_ChildrenBoundsMin, m_ChildrenBoundsMax);
    return box.IsValid() ? AABB(box) : AABB();
}

// Orders by sorting layer, then sorting order, then the place found in the hierarchy walk. The
// layer is skipped for overlays, judged by the first canvas's mode, so both are expected to share
// one mode.
bool CompareCanvasDepth(const Canvas* a, const Canvas* b)
{
    if (a->GetRenderMode() != Canvas::kScreenSpaceOverlay &&
        a->GetCachedSortingLayerValue() != b->GetCachedSortingLayerValue())
        return a->GetCachedSortingLayerValue() < b->GetCachedSortingLayerValue();
    if (a->GetSortingOrder() != b->GetSortingOrder())
        return a->GetSortingOrder() < b->GetSortingOrder();
    // Canvases without a place go last: 2, -1, 0 sorts to 0, 2, -1. Two such canvases compare as
    // equal, as the sort requires.
    if (a->GetNestedOrder() == -1)
        return false;
    if (b->GetNestedOrder() == -1)
        return true;
    return a->GetNestedOrder() < b->GetNestedOrder();
}
}  // namespace UI
