// Holding back the immediate destruction of an object while work runs on
// it: a camera in its own cull and render is destroyed, when a callback of
// that render asks for it, once the outermost hold on it ends.
#pragma once

class Object;

namespace Vexel
{

// Holds the object and, for a component, its game object and every game
// object above it (destroying any of them would destroy the component).
// Holds nest; each ends with its own scope.
class DestructionHoldScope
{
public:
    explicit DestructionHoldScope(Object& object);
    // Ends the hold and destroys what was asked to be destroyed meanwhile
    // and is no longer held. Nothing may touch the held object after this.
    ~DestructionHoldScope();
    DestructionHoldScope(const DestructionHoldScope&) = delete;
    DestructionHoldScope& operator=(const DestructionHoldScope&) = delete;

private:
    unsigned m_Start;
};

// Holds the renderers (with the game objects that carry one), materials
// and meshes for the scope: a camera's render keeps pointers to those it
// culled, and its callbacks (OnPreRender, camera renderables, image
// filters) may destroy any of them. What they destroy goes when the
// outermost hold ends. Holds nest with the per-object ones.
class DestructionHoldAllScope
{
public:
    DestructionHoldAllScope();
    ~DestructionHoldAllScope();
    DestructionHoldAllScope(const DestructionHoldAllScope&) = delete;
    DestructionHoldAllScope& operator=(const DestructionHoldAllScope&) = delete;
};

// Whether an immediate destruction of the object must wait; when it must,
// the request is kept for the end of the hold.
bool DeferDestructionIfHeld(Object& object, bool skipDependencyCheck);
}  // namespace Vexel
