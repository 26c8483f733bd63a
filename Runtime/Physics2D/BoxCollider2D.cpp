// BoxCollider2D and CircleCollider2D: their shapes in the body's frame and
// the repair of stored sizes.
#include "Runtime/Physics2D/BoxCollider2D.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

namespace
{
// False when either component is NaN or infinite.
bool IsFinite2D(const Vector2f& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}

void BoxCollider2D::Reset()
{
    Super::Reset();
    m_Size = Vector2f(1.f, 1.f);
    m_Center = Vector2f(0.f, 0.f);
}

void BoxCollider2D::SmartReset()
{
    Vector3f c, e;
    if (GetLocalBounds(c, e))
    {
        // The bounds come back as a centre and half extents, so extents of 1.5 and 0.5 give a size
        // of 3 by 1.
        m_Size = Vector2f(2.f * e.x, 2.f * e.y);
        m_Center = Vector2f(c.x, c.y);
    }
    else
    {
        m_Size = Vector2f(1.f, 1.f);
        m_Center = Vector2f(0.f, 0.f);
    }
}

void BoxCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // One bad component resets both, since NaN or infinity gives no usable proportion; finite
    // sizes, negative ones included, are only raised to 0.0001.
    if (!IsFinite2D(m_Size))
        m_Size = Vector2f(1.f, 1.f);
    else
        m_Size = Vector2f(std::max(m_Size.x, 0.0001f), std::max(m_Size.y, 0.0001f));
    if (!IsFinite2D(m_Center))
        m_Center = Vector2f(0.f, 0.f);
}

void BoxCollider2D::CreateInternal(Rigidbody2D* ignoreRigidbody)
{
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    if (!BeginCreate(ignoreRigidbody, body, matrix))
        return;
    const float hw = m_Size.x * 0.5f, hh = m_Size.y * 0.5f;
    // The corners run counter-clockwise from the lower left. Each goes through the matrix on its
    // own, so rotation, scale and skew end up in the shape and the result need not be a rectangle.
    const b2Vec2 corners[4] = {
        MapPoint(matrix, m_Center.x - hw, m_Center.y - hh), MapPoint(matrix, m_Center.x + hw, m_Center.y - hh),
        MapPoint(matrix, m_Center.x + hw, m_Center.y + hh), MapPoint(matrix, m_Center.x - hw, m_Center.y + hh)};
    // Checked before Set, because a flattening matrix can leave corners that Box2D cannot build a
    // polygon from.
    if (!PolygonColliderBase2D::ValidatePolygonShape(corners, 4))
    {
        m_ShapeInvalid = 1;
        return;
    }
    b2PolygonShape shape;
    shape.Set(corners, 4);
    shape.m_radius = GetBox2DTuning().polygonRadius;
    b2FixtureDef definition;
    // The definition only points at the local shape, so it must be used before this method
    // returns.
    definition.shape = &shape;
    FinalizeCreate(definition, body);
}

void CircleCollider2D::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector2f(0.f, 0.f);
}

void CircleCollider2D::SmartReset()
{
    Vector3f c, e;
    if (GetLocalBounds(c, e))
    {
        // The longer half side wins: extents of 2 and 0.5 give radius 2.
        const float radius = std::max(e.x, e.y);
        m_Radius = !(radius >= 0.0001f) ? 0.0001f : std::min(radius, 1000000.f);
        m_Center = Vector2f(c.x, c.y);
    }
    else
    {
        m_Radius = 0.5f;
        m_Center = Vector2f(0.f, 0.f);
    }
}

void CircleCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN is not below the floor, so it would pass a plain clamp.
    m_Radius = !(m_Radius >= 0.0001f) ? 0.0001f : std::min(m_Radius, 1000000.f);
    if (!IsFinite2D(m_Center))
        m_Center = Vector2f(0.f, 0.f);
}

void CircleCollider2D::CreateInternal(Rigidbody2D* ignoreRigidbody)
{
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    if (!BeginCreate(ignoreRigidbody, body, matrix))
        return;
    const b2Vec2 centre = MapPoint(matrix, m_Center.x, m_Center.y);
    const Vector3f scale = static_cast<Transform*>(GetGameObject().QueryComponentTransform())->GetWorldScaleLossy();
    // A circle cannot become an ellipse, so the larger axis scale applies to the whole radius. The
    // absolute value handles mirroring: radius 0.5 at scale (-2, 1) gives 1.
    float radius = m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
    // Clamped again because scaling can leave the stored range; a scale of 0 ends at 0.0001.
    radius = !(radius >= 0.0001f) ? 0.0001f : std::min(radius, 1000000.f);
    // Only the centre needs testing, as the clamp has already made the radius finite.
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y))
    {
        m_ShapeInvalid = 1;
        return;
    }
    b2CircleShape shape;
    shape.m_p = centre;
    shape.m_radius = radius;
    b2FixtureDef definition;
    definition.shape = &shape;
    FinalizeCreate(definition, body);
}
