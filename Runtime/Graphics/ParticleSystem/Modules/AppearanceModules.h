// The modules that shape how particles look and spin: rotation over
// lifetime and by speed (add to the per-step angular speed), and the
// render-time modules that never touch the particle buffer but write the
// temporary colours, sizes and sheet frames of one drawing pass: colour
// and size over lifetime and by speed, and texture sheet animation.
#pragma once

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCommon.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Math/Vector2.h"

// Holds the settings of the appearance modules and declares the updates that apply them. The
// updates work on the half-open range from fromIndex up to toIndex and are const, so a module's
// settings do not change while it is applied. The rotation modules write into the particle buffer,
// whereas the others read it and write to an array supplied by the caller. No update looks at
// enabled, so the caller has to test it first. The Transfer templates pass the fields by name in a
// fixed order.
struct ParticleSystemParticles;

// Has two paths to the same effect: Update adds to the angular speed for a step, while
// UpdateProcedural writes the rotation itself. Using both for one particle would count the curve
// twice.
struct RotationModule
{
    bool enabled = false;
    MinMaxCurve curve;

    void Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex) const;
    // Adds the rotation gained since birth, from the curve's integral.
    void UpdateProcedural(const ParticleSystemState& state, ParticleSystemParticles& particles) const;

    static const char* GetTypeString() { return "RotationModule"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        // Pads after the one-byte flag so that the curve starts on an aligned position. Removing
        // it would shift the data that follows.
        transfer.Align();
        transfer.Transfer(curve, "curve");
    }
};

struct RotationBySpeedModule
{
    bool enabled = false;
    MinMaxCurve curve;
    // Goes to SpeedParameter with the particles, which turns a particle's speed into the position
    // at which the curve is read.
    Vector2f range{0.0f, 1.0f};

    void Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex) const;

    static const char* GetTypeString() { return "RotationBySpeedModule"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range");
    }
};

struct SizeModule
{
    bool enabled = false;
    MinMaxCurve curve;

    // Entries of size are factors' targets, not outputs alone: they must hold the base sizes on
    // entry. The array is indexed by particle index, so it must reach toIndex entries even when
    // fromIndex is above 0.
    void Update(const ParticleSystemParticles& particles, float* size, size_t fromIndex, size_t toIndex) const;

    static const char* GetTypeString() { return "SizeModule"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(curve, "curve");
    }
};

struct SizeBySpeedModule
{
    bool enabled = false;
    MinMaxCurve curve;
    Vector2f range{0.0f, 1.0f};

    // Multiplies into the same kind of array as SizeModule, so the order in which the two run does
    // not matter apart from rounding.
    void Update(const ParticleSystemParticles& particles, float* size, size_t fromIndex, size_t toIndex) const;

    static const char* GetTypeString() { return "SizeBySpeedModule"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range");
    }
};

struct ColorModule
{
    bool enabled = false;
    MinMaxGradient gradient;

    // The colors array is tinted in place and indexed by particle index, not from fromIndex.
    void Update(const ParticleSystemParticles& particles, ColorRGBA32* colors, size_t fromIndex,
                size_t toIndex) const;

    static const char* GetTypeString() { return "ColorModule"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(gradient, "gradient");
    }
};

struct ColorBySpeedModule
{
    bool enabled = false;
    MinMaxGradient gradient;
    // Limits for reading the gradient by speed, used in the same way as the range of the other
    // by-speed modules.
    Vector2f range{0.0f, 1.0f};

    void Update(const ParticleSystemParticles& particles, ColorRGBA32* colors, size_t fromIndex,
                size_t toIndex) const;

    static const char* GetTypeString() { return "ColorBySpeedModule"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(range, "range");
    }
};

struct UVModule
{
    bool enabled = false;
    MinMaxCurve frameOverTime;
    // Update divides by tilesX * tilesY, so neither count may be 0.
    int tilesX = 1;
    int tilesY = 1;
    // With 0 the animation runs through the whole sheet, and with 1 it stays inside one row.
    int animationType = 0;
    // Counted from 0 and used for animation type 1 when randomRow is off.
    int rowIndex = 0;
    // Multiplies the value of frameOverTime before its whole part is dropped, so 2 plays a curve
    // from 0 to 1 twice.
    float cycles = 1.0f;
    bool randomRow = false;

    // Writes a fraction of the sheet rather than a frame number: on a 4 by 2 sheet, 0.5 is the
    // start of the second row.
    void Update(const ParticleSystemParticles& particles, float* sheetIndex, size_t fromIndex, size_t toIndex) const;
    void GetNumTiles(int& x, int& y) const
    {
        x = tilesX;
        y = tilesY;
    }

    static const char* GetTypeString() { return "UVModule"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(frameOverTime, "frameOverTime");
        transfer.Transfer(tilesX, "tilesX");
        transfer.Transfer(tilesY, "tilesY");
        transfer.Transfer(animationType, "animationType");
        transfer.Transfer(rowIndex, "rowIndex");
        transfer.Transfer(cycles, "cycles");
        transfer.Transfer(randomRow, "randomRow");
        // The last field is a bool too, so padding follows it to align whatever is transferred
        // next.
        transfer.Align();
    }
};
