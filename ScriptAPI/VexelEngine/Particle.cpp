// Particle's registration: its fields in order and their accessors.
#include "ScriptAPI/VexelEngine/Particle.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace VexelEngine
{
// Describes the particle record to the script runtime: first its data fields, then a getter and
// setter for each. The fields are marked private, which leaves the accessors as the way in for
// scripts.
VX_REGISTER_CLASS(Particle, "VexelEngine", vx::kEngineAssemblyName)
{
    // The entries follow the struct's declaration order; keep the two in step when adding a field.
    VX_FIELD(m_Position, vx::kFieldPrivate);
    VX_FIELD(m_Velocity, vx::kFieldPrivate);
    VX_FIELD(m_Size, vx::kFieldPrivate);
    VX_FIELD(m_Rotation, vx::kFieldPrivate);
    VX_FIELD(m_AngularVelocity, vx::kFieldPrivate);
    VX_FIELD(m_Energy, vx::kFieldPrivate);
    VX_FIELD(m_StartEnergy, vx::kFieldPrivate);
    VX_FIELD(m_Color, vx::kFieldPrivate);
    VX_METHOD(get_position);
    VX_METHOD(set_position);
    VX_METHOD(get_velocity);
    VX_METHOD(set_velocity);
    VX_METHOD(get_energy);
    VX_METHOD(set_energy);
    VX_METHOD(get_startEnergy);
    VX_METHOD(set_startEnergy);
    VX_METHOD(get_size);
    VX_METHOD(set_size);
    VX_METHOD(get_rotation);
    VX_METHOD(set_rotation);
    VX_METHOD(get_angularVelocity);
    VX_METHOD(set_angularVelocity);
    VX_METHOD(get_color);
    VX_METHOD(set_color);
}
}
