// The AnimatorManager: the animators that play, in a per-frame list and a
// fixed-step list, and the four phases the player loop calls (forward
// kinematics and move; retarget, IK and write; each per frame and per
// fixed step).
#pragma once

#include "Runtime/Allocator/dynamic_array.h"

class Animator;

class AnimatorManager
{
public:
    AnimatorManager();
    virtual ~AnimatorManager() = default;

    virtual void FixedUpdateFKMove();
    virtual void FixedUpdateRetargetIKWrite();
    virtual void UpdateFKMove();
    virtual void UpdateRetargetIKWrite();

    // Joins the list its update mode names, when enabled on an active game
    // object with a controller.
    void AddAnimator(Animator& animator);
    // Leaves whichever list holds it; the last entry takes its place.
    void RemoveAnimator(Animator& animator);

    const dynamic_array<Animator*>& GetAnimators() const { return m_Animators; }
    const dynamic_array<Animator*>& GetFixedAnimators() const { return m_FixedAnimators; }

    static void InitializeClass();
    static void CleanupClass();

private:
    dynamic_array<Animator*> m_Animators;
    dynamic_array<Animator*> m_FixedAnimators;
};

// Null outside InitializeClass … CleanupClass.
AnimatorManager* GetAnimatorManager();
// Whether the frame phases run: a positive delta time, or a paused world
// (time scale 0) whose real time moves on.
bool ShouldUpdateAnimator();
