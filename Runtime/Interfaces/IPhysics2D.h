// The 2D physics module's per-frame hooks; registered but read by nothing.
#pragma once

class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;
    virtual void FixedUpdate() = 0;
    virtual void DynamicUpdate() = 0;
};

void SetIPhysics2D(IPhysics2D* physics);
