/*
 * Tests EffectParser on a line-based effect format. The format has shader blocks closed by end,
 * sampler lines, and techniques whose passes name a vertex and a fragment shader followed by
 * render-state lines. One sample checks the parsed states, the defaults, sampler flags and where
 * each shader's text starts. A set of bad inputs checks that every error begins with the file name
 * and the line at fault.
 */
#include "bench/gfx3d/kit/EffectParser.h"

#include <gtest/gtest.h>

using namespace kit;

namespace
{

const char* const kGood = R"(// two techniques
shader common
uniform mat4 g_mWorld;
end
shader vertex VS
in vec3 inPosition;
void main() { gl_Position = vec4(inPosition, 1.0) * g_mWorld; }
end
shader fragment FS
out vec4 c;
void main() { c = vec4(1.0); }
end
sampler g_tx point clamp nomipmaps
technique Solid
pass P0
vertex VS
fragment FS
technique Volume
pass P0
vertex VS
fragment FS
cull none
depth_write off
blend one one
color_write rg
stencil on
stencil_two_sided on
stencil_ref 0x01
stencil_zfail incr
stencil_ccw_zfail decr
stencil_ccw_func always
)";

} // namespace

TEST(EffectParser, ReadsTechniquesPassesStatesAndShaderLines)
{
    EffectDescription d;
    QString error;
    ASSERT_TRUE(EffectParser::Parse(QStringLiteral("Test.fx"), QString::fromLatin1(kGood), d, error))
        << error.toStdString();
    ASSERT_EQ(d.techniques.size(), 2u);
    EXPECT_EQ(d.techniques[1].name, "Volume");
    const PassState& s = d.techniques[1].passes[0].state;
    EXPECT_EQ(s.cull, PassState::Cull::None);
    EXPECT_FALSE(s.depthWrite);
    EXPECT_TRUE(s.blend);
    EXPECT_EQ(s.blendSrc, PassState::BlendFactor::One);
    // "rg" enables the red and green writes only, leaving blue and alpha off.
    EXPECT_EQ(s.colourWrite, (std::array<bool, 4>{true, true, false, false}));
    EXPECT_TRUE(s.stencil && s.twoSidedStencil);
    // The reference value is written in hexadecimal and read as 1.
    EXPECT_EQ(s.stencilRef, 1);
    // The plain stencil_ keys set the front face, and the stencil_ccw_ keys set the back face.
    EXPECT_EQ(s.front.depthFail, PassState::StencilOp::Increment);
    EXPECT_EQ(s.back.depthFail, PassState::StencilOp::Decrement);
    // The first technique keeps the defaults.
    const PassState& solid = d.techniques[0].passes[0].state;
    // A pass with no state lines culls counter-clockwise faces, tests and writes depth, and has
    // blending and stencil off.
    EXPECT_EQ(solid.cull, PassState::Cull::CounterClockwise);
    EXPECT_TRUE(solid.depthTest && solid.depthWrite && !solid.blend && !solid.stencil);
    // Shader text remembers where it starts in the file.
    EXPECT_EQ(d.common[0].firstLine, 3);
    EXPECT_EQ(d.FindVertex("VS")->firstLine, 6);
    ASSERT_EQ(d.samplers.size(), 1u);
    // "point" gives a non-linear filter and "clamp" sets clamping.
    EXPECT_FALSE(d.samplers[0].linear);
    EXPECT_TRUE(d.samplers[0].clamp);
}

TEST(EffectParser, ErrorsNameTheFileAndLine)
{
    const std::string shaders = "shader vertex VS\nvoid main() {}\nend\nshader fragment FS\nvoid main() {}\nend\n";
    struct Case {
        std::string text;
        const char* where;
    } cases[] = {
        {shaders + "technique T\npass P\nvertex VS\nfragment FS\ncull sideways\n", "Bad.fx:11: "},
        {shaders + "technique T\npass P\nvertex VS\nfragment FS\nstencil_ref many\n", "Bad.fx:11: "},
        {shaders + "technique T\npass P\nvertex VS\n", "Bad.fx:8: "}, // no fragment shader
        {shaders + "technique T\npass P\nvertex VS\nfragment Other\n", "Bad.fx:8: "},
        {shaders + "technique T\n", "Bad.fx:7: "},                // no pass
        {shaders + "pass P\n", "Bad.fx:7: "},                     // outside a technique
        {"\n\nshader vertex VS\nvoid main() {}\n", "Bad.fx:3: "}, // no end
        {"blend one one\n", "Bad.fx:1: "},
        {shaders + "shader vertex VS\nend\n", "Bad.fx:7: "}, // defined twice
    };
    for (const Case& c : cases) {
        EffectDescription d;
        QString error;
        EXPECT_FALSE(EffectParser::Parse(QStringLiteral("Bad.fx"), QString::fromStdString(c.text), d, error)) << c.text;
        EXPECT_TRUE(error.startsWith(QLatin1String(c.where))) << error.toStdString() << "\n" << c.text;
    }
}
