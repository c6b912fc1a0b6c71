#pragma once

#include <QString>

#include <array>
#include <string>
#include <vector>

namespace kit
{

// Render states of one pass, as an effect file sets them. Every pass starts
// from these defaults, so a pass never inherits the state of the one before.
struct PassState {
    enum class Cull { None, Clockwise, CounterClockwise }; // which winding is culled
    enum class Compare { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
    enum class StencilOp { Keep, Zero, Replace, IncrementSaturate, DecrementSaturate, Invert, Increment, Decrement };
    enum class BlendFactor {
        Zero,
        One,
        SrcColour,
        InvSrcColour,
        SrcAlpha,
        InvSrcAlpha,
        DestAlpha,
        InvDestAlpha,
        DestColour,
        InvDestColour
    };
    enum class BlendOp { Add, Subtract, ReverseSubtract, Min, Max };

    struct StencilSide {
        Compare func = Compare::Always;
        StencilOp fail = StencilOp::Keep;
        StencilOp depthFail = StencilOp::Keep;
        StencilOp pass = StencilOp::Keep;
    };

    Cull cull = Cull::CounterClockwise;
    bool depthTest = true;
    bool depthWrite = true;
    Compare depthFunc = Compare::LessEqual;
    bool blend = false;
    BlendFactor blendSrc = BlendFactor::One;
    BlendFactor blendDest = BlendFactor::Zero;
    BlendOp blendOp = BlendOp::Add;
    std::array<bool, 4> colourWrite = {true, true, true, true};
    bool stencil = false;
    bool twoSidedStencil = false;
    int stencilRef = 0;
    unsigned stencilMask = 0xFFFFFFFFu;
    unsigned stencilWriteMask = 0xFFFFFFFFu;
    StencilSide front; // clockwise faces
    StencilSide back;  // counter-clockwise faces, with two-sided stencil
};

// A piece of GLSL and the line of the effect file its first line came from.
struct ShaderSource {
    std::string name;
    std::string text;
    int firstLine = 0;
};

struct SamplerDescription {
    std::string name;
    bool linear = true;
    bool mipmaps = true;
    bool clamp = false;
};

struct PassDescription {
    std::string name;
    int line = 0;
    std::string vertexShader; // name of a ShaderSource
    std::string fragmentShader;
    PassState state;
};

struct TechniqueDescription {
    std::string name;
    int line = 0;
    std::vector<PassDescription> passes;
};

// An effect file as parsed, before anything is compiled.
struct EffectDescription {
    QString fileName;
    std::vector<ShaderSource> common;
    std::vector<ShaderSource> vertexShaders;
    std::vector<ShaderSource> fragmentShaders;
    std::vector<SamplerDescription> samplers;
    std::vector<TechniqueDescription> techniques;

    const ShaderSource* FindVertex(const std::string& name) const;
    const ShaderSource* FindFragment(const std::string& name) const;
};

} // namespace kit
