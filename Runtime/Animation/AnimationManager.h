// The global manager of legacy Animation components: one list updated once
// per frame and one updated in every fixed step, run from the player loop.
#pragma once

#include "Runtime/Utilities/LinkedList.h"

class Animation;

class AnimationManager
{
public:
    typedef List<ListNode<Animation>> AnimationList;

    void AddDynamic(ListNode<Animation>& node) { m_Animations.push_back(node); }
    void AddFixed(ListNode<Animation>& node) { m_FixedAnimations.push_back(node); }
    // Advances and samples the fixed list inside a fixed step, else the
    // normal list, with the time manager's current time.
    void Update();

    AnimationList& GetAnimations() { return m_Animations; }
    AnimationList& GetFixedAnimations() { return m_FixedAnimations; }

    static void InitializeClass();
    static void CleanupClass();

private:
    AnimationList m_Animations;
    AnimationList m_FixedAnimations;
};

// Null outside InitializeClass … CleanupClass.
AnimationManager* GetAnimationManagerPtr();
AnimationManager& GetAnimationManager();

// One state as the network-state provider reads and writes it.
struct AnimationStateForNetwork
{
    bool enabled;
    float weight;
    float time;
};
