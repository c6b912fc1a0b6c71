#pragma once

#include "bench/gfx3d/kit/EffectDescription.h"
#include "bench/gfx3d/kit/Math3d.h"

#include <QString>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class QOpenGLFunctions_3_3_Core;

namespace kit
{

class RenderDevice;

// A compiled effect file: techniques of passes, each a GLSL program with its
// render states, and parameters set by name that reach every pass's program.
//
// Use as with any effect: SetTechnique, Begin (→ pass count), then per pass
// BeginPass(i), set parameters, CommitChanges() before each draw, EndPass();
// End(). Parameters keep their values across passes and frames; a program
// receives a value only when it changed since it last saw it.
//
// Matrices are given in scene convention (row vectors) and reach GLSL
// transposed: the shader writes `pos * g_mWorld`. Textures are bound to units
// given to the file's sampler uniforms in the order the linker lists them.
// A pass keeps its program bound after End(); GL calls of one's own between
// passes must not change texture bindings of an effect's units.
class Effect
{
public:
    Effect() = default;
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // Reads, parses, compiles and links every pass. On failure returns false,
    // writes "FILE:LINE: message" to standard error and keeps it in LastError().
    bool CreateFromFile(RenderDevice& device, const QString& path);
    bool CreateFromText(RenderDevice& device, const QString& fileName, const QString& text);
    void Release();
    bool IsValid() const { return !techniques_.empty(); }
    const QString& LastError() const { return error_; }

    bool HasTechnique(const std::string& name) const;
    // False (technique unchanged) for a name the file does not have.
    bool SetTechnique(const std::string& name);
    const std::string& CurrentTechnique() const;

    int Begin();
    void BeginPass(int pass);
    void CommitChanges();
    void EndPass();
    void End();

    void SetMatrix(const std::string& name, const Matrix& value);
    void SetMatrixArray(const std::string& name, const Matrix* values, int count);
    void SetVector(const std::string& name, const Vector4& value);
    void SetFloat(const std::string& name, float value);
    void SetInt(const std::string& name, int value);
    // A 2D texture by GL name; 0 unbinds.
    void SetTexture(const std::string& name, unsigned texture);

private:
    struct Parameter {
        enum class Kind { Matrix, Vector, Float, Int, Texture } kind = Kind::Float;
        std::vector<float> values; // matrices transposed, already as GLSL wants them
        int count = 1;
        int intValue = 0;
        unsigned texture = 0;
        std::uint64_t serial = 0;
    };
    struct Program {
        unsigned id = 0;
        // A location not looked up yet (-1 is GL's own "no such uniform").
        static constexpr int kNotLookedUp = -2;
        std::vector<int> locations;      // per parameter
        std::vector<std::uint64_t> seen; // per parameter: serial last uploaded
        std::unordered_map<std::string, int> textureUnits;
    };
    struct Pass {
        std::string name;
        PassState state;
        int program = -1;
    };
    struct Technique {
        std::string name;
        std::vector<Pass> passes;
    };

    struct Built;

    bool Fail(const QString& message);
    // The shader of that name, compiled at its first use; 0 with a reason.
    unsigned ShaderOnce(Built& built, bool vertex, const std::string& name, QString& error);
    // The index of the pass's program, linked at its first use; -1 with a reason.
    int ProgramOnce(Built& built, const PassDescription& pass, QString& error);
    void AssignTextureUnits(Program& program);
    void CreateSamplers(const std::vector<SamplerDescription>& samplers);
    Parameter& Param(const std::string& name, Parameter::Kind kind);
    void Upload(Program& program);
    void ApplyState(const PassState& state);

    QOpenGLFunctions_3_3_Core* gl_ = nullptr;
    QString error_;
    std::vector<Technique> techniques_;
    std::vector<Program> programs_;
    std::vector<unsigned> shaders_;
    std::unordered_map<std::string, unsigned> samplers_; // sampler objects by uniform name
    std::vector<std::string> paramNames_;
    std::vector<Parameter> params_;
    std::unordered_map<std::string, std::size_t> paramIndex_;
    std::uint64_t serial_ = 0;
    int technique_ = 0;
    int pass_ = -1;
};

} // namespace kit
