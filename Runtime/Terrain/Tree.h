// Tree: a component of a free-standing tree that hands its mesh renderer
// the wind over the tree, turned into the tree's own space, as each draw
// begins, so the tree shaders sway it as they sway the terrain's trees.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class Tree : public Vexel::Component
{
    VX_DECLARE_OBJECT(Tree, Vexel::Component, 193, false)
    VX_DECLARE_TRANSFER_REDIRECTS(Tree)
public:
    Tree(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode) {}

    static void InitializeClass();
    static void CleanupClass() {}

    // The game object asks to hear that its renderers are about to draw.
    int CalculateSupportedMessages() override { return Vexel::kHasOnWillRenderObject; }
    void OnWillRenderObject();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};
