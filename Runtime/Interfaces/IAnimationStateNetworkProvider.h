// Network synchronisation of legacy animation states.
#pragma once

class Animation;
struct AnimationStateForNetwork;

class IAnimationStateNetworkProvider
{
public:
    virtual int GetNetworkAnimationStateCount(Animation& animation) = 0;
    // The array comes from the caller with its length in count; AnimationStateForNetwork is only
    // declared here, so allocating one needs its full definition.
    virtual void GetNetworkAnimationState(Animation& animation, AnimationStateForNetwork* states, int count) = 0;
    virtual void SetNetworkAnimationState(Animation& animation, const AnimationStateForNetwork* states, int count) = 0;

protected:
    // Protected and not virtual: holders of the interface pointer cannot delete through it.
    ~IAnimationStateNetworkProvider() = default;
};

IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider);
