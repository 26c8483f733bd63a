// Screen-space GUI elements and the camera component that draws them.
// GUIElement is the abstract base of components whose transform position
// and scale are read in viewport units; GUILayer, on a camera, draws every
// registered element on a layer the camera sees, back to front by local z,
// and answers which element lies under a screen point.
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class GUIElement : public Behaviour
{
    VX_DECLARE_OBJECT(GUIElement, Behaviour, 133, true)
    VX_DECLARE_TRANSFER_REDIRECTS(GUIElement)
public:
    GUIElement(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;
    // Half-open: left and bottom edges inside, right and top outside.
    bool HitTest(const Vector2f& point, const Rectf& cameraRect);

    void AddToManager() override;
    void RemoveFromManager() override;
    void Update() override {}
    void FixedUpdate() override {}
    void LateUpdate() override {}
};

class GUILayer : public Behaviour
{
    VX_DECLARE_OBJECT(GUILayer, Behaviour, 92, false)
    VX_DECLARE_TRANSFER_REDIRECTS(GUILayer)
public:
    GUILayer(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    static void InitializeClass();
    static void CleanupClass();

    void AddToManager() override {}
    void RemoveFromManager() override {}

    void RenderGUILayer();
    GUIElement* HitTest(const Vector2f& screenPoint);

    // The registered elements: changes are queued and applied when a layer
    // renders, so an element added and removed between two renders is
    // never drawn.
    class DelayedElementSet
    {
    public:
        void Add(GUIElement* element) { m_Pending.emplace_back(true, PPtr<GUIElement>(element)); }
        void Remove(GUIElement* element) { m_Pending.emplace_back(false, PPtr<GUIElement>(element)); }
        void ApplyDelayed();
        // Ordered by instance id.
        const std::set<int>& GetElements() const { return m_Elements; }

    private:
        std::set<int> m_Elements;
        std::vector<std::pair<bool, PPtr<GUIElement>>> m_Pending;
    };
    static DelayedElementSet* ms_GUIElements;
};

// Whether a is drawn before b: the smaller local z first.
bool SortGUIByDepth(GUIElement* a, GUIElement* b);
