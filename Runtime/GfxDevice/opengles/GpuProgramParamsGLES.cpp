// Uniform discovery, value upload and material property blocks.
#include "Runtime/GfxDevice/opengles/GpuProgramParamsGLES.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/GfxDevice/opengles/GpuProgramsGLES.h"
#include "Runtime/GfxDevice/opengles/UniformCacheGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/GLSLUtilities.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Decides where a uniform ends up: vectors and matrices go through AddSizedParamGLES, samplers
// become texture parameters, and kIgnored uniforms leave no trace in the record.
enum class UniformKind
{
    kIgnored,
    kVector,
    kMatrix,
    kSampler,
};

// Which fields carry meaning depends on kind: dimension is kTexDimNone for vectors and matrices,
// and components is 0 for samplers.
struct UniformType
{
    UniformKind kind;
    ShaderParamType paramType;
    int components;  // vector components, or matrix rows (= columns)
    TextureDimension dimension;
};

// Types outside the table, such as GL_FLOAT_MAT2, fall to kIgnored: a shader may declare them, but
// no value reaches them through the parameter record. A new type needs a row here and an upload
// path in ApplyValuesBaseGLES that handles its size.
UniformType ClassifyUniform(GLenum type)
{
    switch (type)
    {
    case GL_FLOAT: return {UniformKind::kVector, kShaderParamFloat, 1, kTexDimNone};
    case GL_FLOAT_VEC2: return {UniformKind::kVector, kShaderParamFloat, 2, kTexDimNone};
    case GL_FLOAT_VEC3: return {UniformKind::kVector, kShaderParamFloat, 3, kTexDimNone};
    case GL_FLOAT_VEC4: return {UniformKind::kVector, kShaderParamFloat, 4, kTexDimNone};
    case GL_INT: return {UniformKind::kVector, kShaderParamInt, 1, kTexDimNone};
    case GL_INT_VEC2: return {UniformKind::kVector, kShaderParamInt, 2, kTexDimNone};
    case GL_INT_VEC3: return {UniformKind::kVector, kShaderParamInt, 3, kTexDimNone};
    case GL_INT_VEC4: return {UniformKind::kVector, kShaderParamInt, 4, kTexDimNone};
    case GL_BOOL: return {UniformKind::kVector, kShaderParamBool, 1, kTexDimNone};
    case GL_BOOL_VEC2: return {UniformKind::kVector, kShaderParamBool, 2, kTexDimNone};
    case GL_BOOL_VEC3: return {UniformKind::kVector, kShaderParamBool, 3, kTexDimNone};
    case GL_BOOL_VEC4: return {UniformKind::kVector, kShaderParamBool, 4, kTexDimNone};
    case GL_FLOAT_MAT3: return {UniformKind::kMatrix, kShaderParamFloat, 3, kTexDimNone};
    case GL_FLOAT_MAT4: return {UniformKind::kMatrix, kShaderParamFloat, 4, kTexDimNone};
    // A shadow sampler is bound like the plain sampler of its shape, so both share one dimension.
    // paramType is only a filler, since the sampler branch does not read it.
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW: return {UniformKind::kSampler, kShaderParamFloat, 0, kTexDim2D};
    case GL_SAMPLER_3D: return {UniformKind::kSampler, kShaderParamFloat, 0, kTexDim3D};
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_CUBE_SHADOW: return {UniformKind::kSampler, kShaderParamFloat, 0, kTexDimCUBE};
    default: return {UniformKind::kIgnored, kShaderParamFloat, 0, kTexDimNone};
    }
}

// Adds one parameter, or one per element of an array (element i looked up
// as base + "[i]" and named base + "i").
void AddSizedParamGLES(unsigned program, GpuProgramParameters& params, const std::string& baseName, int location,
                       int arraySize, const UniformType& type, int cbIndex, PropertyNamesSet* names, bool isArray)
{
    const auto add = [&](const std::string& name, int elementLocation) {
        if (type.kind == UniformKind::kMatrix)
            params.AddMatrixParam(elementLocation, type.paramType, name.c_str(), type.components, type.components,
                                  cbIndex, names);
        else
            params.AddVectorParam(elementLocation, type.paramType, type.components, name.c_str(), cbIndex, names);
    };
    // The caller's location is passed on as it is; for a member of a uniform block it is a byte
    // offset.
    if (!isArray)
    {
        add(baseName, location);
        return;
    }
    for (int i = 0; i < arraySize; ++i)
    {
        // Each element gets its own lookup because GL does not promise consecutive locations. With
        // baseName "_Bones" and arraySize 2, "_Bones[0]" and "_Bones[1]" become the parameters
        // "_Bones0" and "_Bones1".
        const std::string lookup = baseName + "[" + std::to_string(i) + "]";
        const int elementLocation = gGL.glGetUniformLocation(program, lookup.c_str());
        add(baseName + std::to_string(i), elementLocation);
    }
}
} // namespace

// The program must already be linked, as its active uniforms are known only then. For a GLSL
// program it must also be the one in use, because sampler units are written with glUniform1i,
// which acts on the current program.
void FillParamsBaseGLES(unsigned program, GpuProgramParameters& params, PropertyNamesSet* names, bool isGlslProgram)
{
    if (gGraphicsCaps.gles.isES3)
    {
        GLint blockCount = 0;
        gGL.glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blockCount);
        std::vector<GpuProgramParameters::ConstantBuffer>& buffers = params.GetConstantBuffers();
        // The old list is dropped first, so filling the same params again does not leave duplicate
        // buffers.
        buffers.clear();
        buffers.reserve(blockCount);
        for (GLint block = 0; block < blockCount; ++block)
        {
            char name[1024] = {};
            gGL.glGetActiveUniformBlockName(program, block, sizeof(name), nullptr, name);
            GLint size = 0;
            gGL.glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
            GpuProgramParameters::ConstantBuffer buffer;
            buffer.m_Name = Facetry::FastPropertyName(name);
            buffer.m_Size = size;
            buffer.m_BindIndex = block;
            buffers.push_back(buffer);
            // Every block gets the binding point of its own index, which is what m_BindIndex
            // records: block 2 reads the buffer bound at point 2. Without this call all blocks
            // would share GL's initial point 0.
            gGL.glUniformBlockBinding(program, block, block);
        }
    }

    GLint uniformCount = 0;
    gGL.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniformCount);
    int textureUnit = 0;
    for (GLint index = 0; index < uniformCount; ++index)
    {
        char name[1024] = {};
        GLsizei nameLength = 0;
        GLint arraySize = 0;
        GLenum glType = 0;
        gGL.glGetActiveUniform(program, index, sizeof(name), &nameLength, &arraySize, &glType, name);
        // Fog uniforms stay out of the record, so ApplyValuesBaseGLES does not upload them. Names
        // starting with "gl_" belong to GLSL itself and have no location to write to.
        if (std::strcmp(name, "_vexel_FogParams") == 0 || std::strcmp(name, "_vexel_FogColor") == 0 ||
            std::strncmp(name, "gl_", 3) == 0)
            continue;
        // The lookup takes GL's full name because the table's keys include the array index. From
        // here on name is the spelling for GL queries and paramName the one stored in params.
        const char* remapped = GetGLSLPropertyNameRemapGLES(name);
        std::string paramName = remapped != nullptr ? remapped : name;

        int location = gGL.glGetUniformLocation(program, name);
        int cbIndex = -1;
        // cbIndex tells the two meanings of location apart: -1 means a real uniform location,
        // anything else the block whose byte offset location holds.
        if (location == -1 && gGraphicsCaps.gles.isES3)
        {
            // A member of a uniform block: its byte offset in the block.
            const GLuint uniformIndex = static_cast<GLuint>(index);
            GLint offset = 0, blockIndex = -1;
            gGL.glGetActiveUniformsiv(program, 1, &uniformIndex, GL_UNIFORM_OFFSET, &offset);
            gGL.glGetActiveUniformsiv(program, 1, &uniformIndex, GL_UNIFORM_BLOCK_INDEX, &blockIndex);
            location = offset;
            cbIndex = blockIndex;
        }

        bool endsInZeroIndex = false;
        const bool isArray = IsShaderParameterArray(name, static_cast<size_t>(nameLength), arraySize, &endsInZeroIndex);
        if (isArray)
        {
            // Larger arrays are cut, not rejected: one of 120 elements yields parameters for
            // elements 0 to 98 and none for 99 to 119.
            if (arraySize > 99)
            {
                ErrorString("GLSL: array sizes larger than 99 not supported");
                arraySize = 99;
            }
            // Dropping the last three characters turns "_Weights[0]" into "_Weights", to which
            // AddSizedParamGLES attaches its own indices. A remapped name has no such suffix, so
            // cutting it would damage the name.
            if (endsInZeroIndex && remapped == nullptr)
                paramName.resize(paramName.size() - 3);
        }

        const UniformType type = ClassifyUniform(glType);
        switch (type.kind)
        {
        case UniformKind::kVector:
        case UniformKind::kMatrix:
            AddSizedParamGLES(program, params, paramName, location, arraySize, type, cbIndex, names, isArray);
            break;
        case UniformKind::kSampler:
            if (isGlslProgram)
            {
                // Units are handed out from 0 in the order samplers are found and written into the
                // program at once, so the unit stored in params is the one the shader samples.
                const int unit = textureUnit++;
                gGL.glUniform1i(location, unit);
                params.AddTextureParam(unit, -1, paramName.c_str(), type.dimension, names);
            }
            break;
        case UniformKind::kIgnored: break;
        }
    }
}

// The stream carries no names, so its writer must follow the order and sizes of the parameter
// list; one mismatch shifts everything after it. Without a stream, builtins must be given if any
// parameter is built-in, and the others are skipped, keeping the value GL already has.
void ApplyValuesBaseGLES(UniformCacheGLES* cache, const GpuProgramParameters& params,
                         const BuiltinShaderParamValues* builtins, const uint8_t** stream)
{
    for (const GpuProgramParameters::ValueParameter& param : params.GetValueParams())
    {
        if (param.m_RowCount == 1 && param.m_ArraySize == 1)
        {
            float values[4];
            if (stream != nullptr)
            {
                // A vector takes four floats in the stream whatever its width, so a two-component
                // parameter still advances it by 16 bytes.
                std::memcpy(values, *stream, sizeof(values));
                *stream += sizeof(values);
            }
            else if (param.m_Name.IsBuiltinVector())
                std::memcpy(values, &builtins->GetVectorParam(param.m_Name.BuiltinIndex()), sizeof(values));
            else
                continue;
            CachedUniform(cache, param.m_Type, param.m_Index, values, param.m_ColCount);
            continue;
        }
        float matrix[16];
        // Identity gives defined values where the stream supplies fewer than 16 floats: with a
        // count of 12, the last four stay 0, 0, 0, 1.
        std::memcpy(matrix, Matrix4x4f::identity.GetPtr(), sizeof(matrix));
        if (stream != nullptr)
        {
            int32_t count = 0;
            std::memcpy(&count, *stream, sizeof(count));
            *stream += sizeof(count);
            // The copy is capped at what matrix can hold, but the stream moves by the full count
            // to stay in step: a count of 20 copies 16 floats and advances 80 bytes.
            std::memcpy(matrix, *stream, sizeof(float) * std::min(count, 16));
            *stream += sizeof(float) * count;
        }
        else if (param.m_Name.IsBuiltinMatrix())
            std::memcpy(matrix, builtins->GetMatrixParam(param.m_Name.BuiltinIndex()).GetPtr(), sizeof(matrix));
        else
            continue;
        if (param.m_RowCount == 3 && param.m_ColCount == 3)
        {
            // glUniformMatrix3fv wants nine tightly packed floats, so the fourth value of each
            // group of four and the whole last group are left out. This upload goes straight to GL
            // and does not touch the cache.
            const float upperLeft[9] = {matrix[0], matrix[1], matrix[2], matrix[4], matrix[5],
                                        matrix[6], matrix[8], matrix[9], matrix[10]};
            gGL.glUniformMatrix3fv(param.m_Index, 1, GL_FALSE, upperLeft);
        }
        else
            CachedUniformMatrix4(cache, param.m_Index, matrix);
    }
}

void SetValuesFunctorGLES::SetVectorVal(ShaderParamType type, int location, const float* values, int count)
{
    CachedUniform(m_Cache, type, location, values, count);
}

void SetValuesFunctorGLES::SetMatrixVal(int location, const Matrix4x4f* matrix, int)
{
    // Through the cache, so that the material's own value, sent next, is
    // not taken for what the program already holds.
    CachedUniformMatrix4(m_Cache, location, matrix->GetPtr());
}

void SetValuesFunctorGLES::SetTextureVal(ShaderType shaderType, int unit, int samplerUnit, TextureDimension dimension,
                                         TextureID texture)
{
    m_Device.SetTexture(shaderType, unit, samplerUnit, texture, dimension, INFINITY);
}

// Properties are matched by name; one that the program lacks, or declares with another row count
// or texture dimension, is passed over silently.
void ApplyMaterialPropertyBlockValuesES(dynamic_array<MaterialPropertyBlock::Property>& properties,
                                        dynamic_array<float>& values, const GpuProgram* program,
                                        const GpuProgramParameters* params, SetValuesFunctorGLES& functor)
{
    if (program != nullptr && params != nullptr)
    {
        for (const MaterialPropertyBlock::Property& property : properties)
        {
            const Facetry::FastPropertyName name(Facetry::FastPropertyName::FromIndex(property.nameIndex));
            // offset counts floats, not bytes. The pointer leads into values, which therefore must
            // not grow while the loop runs.
            const float* slot = values.data() + property.offset;
            if (property.texDim != 0)
            {
                const GpuProgramParameters::TextureParameter* texture =
                    params->FindTextureParam(name, static_cast<TextureDimension>(property.texDim));
                if (texture != nullptr)
                    functor.SetTextureVal(kShaderFragment, texture->m_Index, texture->m_SamplerIndex, texture->m_Dim,
                                          GetTextureIDFromPropertySlot(slot));
                continue;
            }
            const GpuProgramParameters::ValueParameter* param = params->FindParam(name);
            if (param == nullptr || param->m_RowCount != property.rows)
                continue;
            // A matrix property needs 16 floats at its slot. Row counts other than 1 and 4 are not
            // sent.
            if (property.rows == 4)
                functor.SetMatrixVal(param->m_Index, reinterpret_cast<const Matrix4x4f*>(slot), 1);
            else if (property.rows == 1)
                functor.SetVectorVal(param->m_Type, param->m_Index, slot, param->m_ColCount);
        }
    }
    // This also runs when there was no program to take the overrides; otherwise they would carry
    // over into the next draw.
    properties.clear();
    values.clear();
}
