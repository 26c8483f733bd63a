// EditorExtension: the common base of game objects, components and named
// assets; in the player it adds nothing to Object.
#pragma once

#include "Runtime/BaseClasses/BaseObject.h"

class EditorExtension : public Object
{
    VX_DECLARE_OBJECT(EditorExtension, Object, 18, false)
public:
    EditorExtension(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};
