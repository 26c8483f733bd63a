// Particle: the script-facing record of one legacy particle, plain fields
// read and written through its accessors.
#pragma once

#include "ScriptAPI/VexelEngine/Color.h"
#include "ScriptAPI/VexelEngine/Vector.h"

namespace VexelEngine
{
// Holds one particle's state as plain values, with accessors that copy them in and out unchanged
// and check nothing. Getters return copies, so changing a returned vector or colour has no effect
// on the particle until it is passed to the setter.
struct Particle
{
    VX_SCRIPT_STRUCT(Particle)

    Vector3 m_Position;
    Vector3 m_Velocity;
    float m_Size = 0.0f;
    float m_Rotation = 0.0f;
    float m_AngularVelocity = 0.0f;
    float m_Energy = 0.0f;
    float m_StartEnergy = 0.0f;
    Color m_Color;

    Vector3 get_position() const { return m_Position; }
    void set_position(Vector3 value) { m_Position = value; }
    Vector3 get_velocity() const { return m_Velocity; }
    void set_velocity(Vector3 value) { m_Velocity = value; }
    float get_energy() const { return m_Energy; }
    void set_energy(float value) { m_Energy = value; }
    float get_startEnergy() const { return m_StartEnergy; }
    void set_startEnergy(float value) { m_StartEnergy = value; }
    float get_size() const { return m_Size; }
    void set_size(float value) { m_Size = value; }
    float get_rotation() const { return m_Rotation; }
    void set_rotation(float value) { m_Rotation = value; }
    float get_angularVelocity() const { return m_AngularVelocity; }
    void set_angularVelocity(float value) { m_AngularVelocity = value; }
    Color get_color() const { return m_Color; }
    void set_color(Color value) { m_Color = value; }
};

// Two vectors of 12 bytes, five floats of 4 and a colour of 16 make 24 + 20 + 16 = 60. An added
// field or padding stops the build here.
static_assert(sizeof(Particle) == 60, "Particle is two vectors, five floats and a colour, packed");
}
