// Transform: the component that places its game object in the hierarchy.
// So far it holds the parent and child links that the game objects'
// activation walks read; positions, rotations, scales, change masks and
// the world-matrix cache are not here yet.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"

class Transform : public Vexel::Component
{
    VX_DECLARE_OBJECT(Transform, Vexel::Component, 4, false)
public:
    Transform(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode) {}

    Transform* GetParent() const { return m_Father; }
    int GetChildrenCount() const { return static_cast<int>(m_Children.size()); }
    // Resolves the child's pointer and keeps it resolved.
    Transform& GetChild(int index) const { return *m_Children[index]; }

    // Moves the transform under newFather (null: makes it a root), keeping
    // both sides' links in step, and lets the game object recompute its
    // active state. Refuses to make a transform its own ancestor.
    bool SetParent(Transform* newFather);
    bool IsChildOrSameTransform(const Transform& ancestor) const;

private:
    std::vector<ImmediatePtr<Transform> > m_Children;
    ImmediatePtr<Transform> m_Father;
};
