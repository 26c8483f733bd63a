// The parent and child links of transforms.
#include "Runtime/Graphics/Transform.h"

#include <algorithm>

bool Transform::IsChildOrSameTransform(const Transform& ancestor) const
{
    for (const Transform* t = this; t != nullptr; t = t->GetParent())
        if (t == &ancestor)
            return true;
    return false;
}

bool Transform::SetParent(Transform* newFather)
{
    if (newFather != nullptr && newFather->IsChildOrSameTransform(*this))
        return false;
    if (Transform* oldFather = GetParent())
    {
        std::vector<ImmediatePtr<Transform> >& siblings = oldFather->m_Children;
        auto found = std::find_if(siblings.begin(), siblings.end(),
                                  [this](const ImmediatePtr<Transform>& child) { return child == this; });
        if (found != siblings.end())
            siblings.erase(found);
    }
    m_Father = newFather;
    if (newFather != nullptr)
        newFather->m_Children.push_back(ImmediatePtr<Transform>(this));
    if (Vexel::GameObject* gameObject = GetGameObjectPtr())
        gameObject->TransformParentHasChanged();
    return true;
}
