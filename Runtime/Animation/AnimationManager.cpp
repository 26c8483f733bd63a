// The manager's update passes, its player-loop hooks, and the network-state
// provider of legacy animation.
#include "Runtime/Animation/AnimationManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/GameCode/GameClock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
AnimationManager* gAnimationManager = nullptr;

class AnimationStateNetworkProvider final : public IAnimationStateNetworkProvider
{
public:
    int GetNetworkAnimationStateCount(Animation& animation) override { return animation.GetStateCount(); }
    // Entry i stands for the state at index i in both directions, so count must fit the caller's
    // array as well as the component's states, and both ends of a connection must hold the states
    // in the same order.
    void GetNetworkAnimationState(Animation& animation, AnimationStateForNetwork* states, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            AnimationState& state = *animation.GetStateAtIndex(i);
            states[i] = {state.IsEnabled(), state.GetWeight(), static_cast<float>(state.GetTime())};
        }
    }
    void SetNetworkAnimationState(Animation& animation, const AnimationStateForNetwork* states, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            AnimationState& state = *animation.GetStateAtIndex(i);
            // SetEnabled restarts the clock of a state that was off, so its next update does not
            // add the time it spent disabled. SetTime makes the event cursor search afresh, so
            // events between the old and the new time do not fire.
            state.SetEnabled(states[i].enabled);
            state.SetWeight(states[i].weight);
            state.SetTime(states[i].time);
        }
    }
};
AnimationStateNetworkProvider* gNetworkProvider = nullptr;

void LegacyAnimationUpdate()
{
    if (gAnimationManager != nullptr)
        gAnimationManager->Update();
}
}

AnimationManager* GetAnimationManagerPtr() { return gAnimationManager; }
AnimationManager& GetAnimationManager() { return *gAnimationManager; }

void AnimationManager::InitializeClass()
{
    if (gAnimationManager == nullptr)
        gAnimationManager = VX_NEW(AnimationManager, kMemAnimation)();
    gPlayerLoopCallbacks.LegacyFixedAnimationUpdate = &LegacyAnimationUpdate;
    gPlayerLoopCallbacks.LegacyAnimationUpdate = &LegacyAnimationUpdate;
    if (gNetworkProvider == nullptr)
        gNetworkProvider = VX_NEW(AnimationStateNetworkProvider, kMemPhysics)();
    SetIAnimationStateNetworkProvider(gNetworkProvider);
}

void AnimationManager::CleanupClass()
{
    // The nodes came in by reference and belong to the components, so both lists are emptied
    // before the manager that holds them goes.
    if (gAnimationManager != nullptr)
    {
        gAnimationManager->m_Animations.clear();
        gAnimationManager->m_FixedAnimations.clear();
    }
    VX_DELETE(gAnimationManager, kMemAnimation);
    gAnimationManager = nullptr;
    gPlayerLoopCallbacks.LegacyFixedAnimationUpdate = nullptr;
    gPlayerLoopCallbacks.LegacyAnimationUpdate = nullptr;
    // The interface lets go of the provider before the provider is deleted, so it is not left with
    // a dead pointer.
    SetIAnimationStateNetworkProvider(nullptr);
    VX_DELETE(gNetworkProvider, kMemPhysics);
    gNetworkProvider = nullptr;
}

void AnimationManager::Update()
{
    const IGameClock* clock = GetGameClock();
    const double now = clock != nullptr ? clock->GetCurTime() : 0.0;
    // The cast gives null for a missing clock and for one that is not a TimeManager; both cases
    // fall back to the normal list.
    const TimeManager* time = dynamic_cast<const TimeManager*>(clock);
    AnimationList& list = time != nullptr && time->IsInsideFixedStep() ? m_FixedAnimations : m_Animations;
    // A component that leaves the list during the pass (disabled, culled,
    // destroyed) is not updated; one that joins is updated next pass.
    AnimationList pending;
    pending.append(list);
    while (!pending.empty())
    {
        // The front node is taken afresh in each round because an update may unlink other nodes.
        // It goes back to its own list before UpdateAnimation: that shortens pending, and a
        // component that leaves during its own call is not put back afterwards.
        ListNode<Animation>& node = *pending.begin();
        list.push_back(node);
        node->UpdateAnimation(now);
    }
}
