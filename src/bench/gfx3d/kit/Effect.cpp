/*
 * Turns a parsed effect description into GL programs and sampler objects, and drives them for each
 * draw. CreateFromText parses the text, then compiles each named shader and links each
 * vertex/fragment pair once through the temporary Built record; each program then gets texture
 * units for its samplers, and sampler objects are created last. Parameters live in one table that
 * all programs share: each Set call stamps a new serial, and Upload sends a program only those
 * parameters whose serial differs from the one it last received. BeginPass binds the pass's
 * program, applies its render state and uploads, and CommitChanges uploads again within the pass.
 * Release is called before each create and on failure.
 */
#include "bench/gfx3d/kit/Effect.h"

#include "bench/gfx3d/kit/EffectParser.h"
#include "bench/gfx3d/kit/RenderDevice.h"
#include "bench/gfx3d/kit/ShaderCompiler.h"

#include <QFile>
#include <QFileInfo>
#include <QOpenGLFunctions_3_3_Core>

#include <cstdio>
#include <map>

namespace kit
{

namespace
{

// These tables are indexed by enumerator position, so their order must follow the enums in
// PassState; a new enumerator needs its GL value at the same position.
GLenum GlCompare(PassState::Compare c)
{
    static const GLenum table[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return table[static_cast<int>(c)];
}

GLenum GlStencilOp(PassState::StencilOp op)
{
    static const GLenum table[] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                   GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return table[static_cast<int>(op)];
}

GLenum GlBlendFactor(PassState::BlendFactor f)
{
    static const GLenum table[] = {GL_ZERO,      GL_ONE,
                                   GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                   GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                   GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                                   GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR};
    return table[static_cast<int>(f)];
}

GLenum GlBlendOp(PassState::BlendOp op)
{
    static const GLenum table[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    return table[static_cast<int>(op)];
}

} // namespace

Effect::~Effect()
{
    Release();
}

// Releasing first means a partly built effect keeps no programs or techniques, so IsValid turns
// false.
bool Effect::Fail(const QString& message)
{
    Release();
    error_ = message;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    return false;
}

bool Effect::CreateFromFile(RenderDevice& device, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("%1:0: cannot open the effect file").arg(QFileInfo(path).fileName()));
    return CreateFromText(device, QFileInfo(path).fileName(), QString::fromUtf8(file.readAll()));
}

// What creating one effect has made so far: each shader is compiled and each
// pair of shaders linked once, however many passes use them.
struct Effect::Built {
    const EffectDescription& description;
    const QString& fileName;
    bool remapDepth = false;
    std::vector<const ShaderSource*> common;
    std::map<std::string, GLuint> vertexShaders;
    std::map<std::string, GLuint> fragmentShaders;
    std::map<std::pair<std::string, std::string>, int> programs;
};

bool Effect::CreateFromText(RenderDevice& device, const QString& fileName, const QString& text)
{
    // Drops GL objects from any earlier create; parameters and their serials are kept.
    Release();
    EffectDescription description;
    QString error;
    if (!EffectParser::Parse(fileName, text, description, error))
        return Fail(error);
    gl_ = &device.Gl();
    // Built holds references to description and fileName, both locals that outlive it.
    Built built{description, fileName, device.NeedsDepthRemap(), {}, {}, {}, {}};
    for (const ShaderSource& s : description.common)
        built.common.push_back(&s);
    for (const TechniqueDescription& t : description.techniques) {
        Technique technique{t.name, {}};
        for (const PassDescription& p : t.passes) {
            // Passes that name the same vertex/fragment pair get the same program index.
            const int program = ProgramOnce(built, p, error);
            if (program < 0)
                return Fail(error);
            technique.passes.push_back({p.name, p.state, program});
        }
        techniques_.push_back(std::move(technique));
    }
    CreateSamplers(description.samplers);
    // Parameters set before this create already exist. Each new program gets an unlooked-up
    // location and a seen serial of 0 for each of them; because every Set stores a serial of at
    // least 1, each parameter reaches the program on its first use.
    for (Program& program : programs_) {
        program.locations.assign(params_.size(), Program::kNotLookedUp);
        program.seen.assign(params_.size(), 0);
    }
    // A new effect always starts on its first technique.
    technique_ = 0;
    error_.clear();
    return true;
}

GLuint Effect::ShaderOnce(Built& built, bool vertex, const std::string& name, QString& error)
{
    // operator[] inserts 0 for a name not seen before, so 0 means "not compiled yet".
    GLuint& shader = (vertex ? built.vertexShaders : built.fragmentShaders)[name];
    if (shader)
        return shader;
    // The common pieces come first and the named shader last, so the shader can use what the
    // common pieces declare.
    auto pieces = built.common;
    pieces.push_back(vertex ? built.description.FindVertex(name) : built.description.FindFragment(name));
    // Only vertex shaders place depth, so only they are remapped.
    shader = ShaderCompiler::Compile(*gl_, vertex ? ShaderCompiler::Stage::Vertex : ShaderCompiler::Stage::Fragment,
                                     pieces, built.fileName, vertex && built.remapDepth, error);
    // Kept so Release can delete it; a shared shader stays alive as long as the effect.
    if (shader)
        shaders_.push_back(shader);
    return shader;
}

int Effect::ProgramOnce(Built& built, const PassDescription& pass, QString& error)
{
    const GLuint vs = ShaderOnce(built, true, pass.vertexShader, error);
    if (!vs)
        return -1;
    const GLuint fs = ShaderOnce(built, false, pass.fragmentShader, error);
    if (!fs)
        return -1;
    // Programs are keyed by shader names. Two passes using ("vs", "fs") link once; a third using
    // ("vs", "fs2") reuses the compiled vs but links a new program.
    const auto key = std::make_pair(pass.vertexShader, pass.fragmentShader);
    if (const auto found = built.programs.find(key); found != built.programs.end())
        return found->second;
    const GLuint id = ShaderCompiler::Link(*gl_, vs, fs, built.fileName, pass.line, error);
    if (!id)
        return -1;
    Program program;
    program.id = id;
    AssignTextureUnits(program);
    programs_.push_back(std::move(program));
    const int index = static_cast<int>(programs_.size()) - 1;
    built.programs.emplace(key, index);
    return index;
}

void Effect::AssignTextureUnits(Program& program)
{
    // Sampler uniforms get texture units in the order the linker lists them.
    QOpenGLFunctions_3_3_Core& gl = *gl_;
    GLint count = 0;
    gl.glGetProgramiv(program.id, GL_ACTIVE_UNIFORMS, &count);
    // The program must be current for glUniform1i. Sampler uniforms listed as A, then a float,
    // then B get units 0 and 1; non-sampler uniforms use no unit.
    gl.glUseProgram(program.id);
    int unit = 0;
    for (GLint i = 0; i < count; ++i) {
        char name[256] = {};
        GLint size = 0;
        GLenum type = 0;
        gl.glGetActiveUniform(program.id, static_cast<GLuint>(i), sizeof(name), nullptr, &size, &type, name);
        if (type != GL_SAMPLER_2D && type != GL_SAMPLER_CUBE && type != GL_SAMPLER_2D_SHADOW)
            continue;
        gl.glUniform1i(gl.glGetUniformLocation(program.id, name), unit);
        program.textureUnits[name] = unit++;
    }
    gl.glUseProgram(0);
}

void Effect::CreateSamplers(const std::vector<SamplerDescription>& samplers)
{
    QOpenGLFunctions_3_3_Core& gl = *gl_;
    for (const SamplerDescription& s : samplers) {
        GLuint sampler = 0;
        gl.glGenSamplers(1, &sampler);
        const GLint mag = s.linear ? GL_LINEAR : GL_NEAREST;
        // Mipmaps with linear filtering give trilinear filtering, and mipmaps with nearest
        // filtering give nearest-of-nearest; without mipmaps the minification filter equals the
        // magnification filter.
        const GLint min = s.mipmaps ? (s.linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : mag;
        gl.glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, mag);
        gl.glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, min);
        const GLint wrap = s.clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap);
        gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap);
        // Keyed by the sampler's name, which Upload matches against a texture parameter's name.
        samplers_[s.name] = sampler;
    }
}

void Effect::Release()
{
    // GL calls happen only after a create has set gl_; otherwise only the containers are cleared.
    // The program is unbound before it is deleted.
    if (gl_) {
        gl_->glUseProgram(0);
        for (Program& p : programs_)
            gl_->glDeleteProgram(p.id);
        for (GLuint s : shaders_)
            gl_->glDeleteShader(s);
        for (auto& [name, sampler] : samplers_)
            gl_->glDeleteSamplers(1, &sampler);
    }
    programs_.clear();
    shaders_.clear();
    samplers_.clear();
    techniques_.clear();
    // Parameters, their names and the serial counter survive, so values set earlier reach the
    // programs of the next create.
    gl_ = nullptr;
    pass_ = -1;
}

bool Effect::HasTechnique(const std::string& name) const
{
    for (const Technique& t : techniques_)
        if (t.name == name)
            return true;
    return false;
}

bool Effect::SetTechnique(const std::string& name)
{
    for (std::size_t i = 0; i < techniques_.size(); ++i) {
        if (techniques_[i].name == name) {
            technique_ = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

const std::string& Effect::CurrentTechnique() const
{
    static const std::string none;
    return techniques_.empty() ? none : techniques_[static_cast<std::size_t>(technique_)].name;
}

// Returns the current technique's pass count, or 0 when nothing is loaded, so a pass loop runs
// zero times.
int Effect::Begin()
{
    if (techniques_.empty())
        return 0;
    return static_cast<int>(techniques_[static_cast<std::size_t>(technique_)].passes.size());
}

void Effect::BeginPass(int pass)
{
    if (techniques_.empty())
        return;
    const Technique& t = techniques_[static_cast<std::size_t>(technique_)];
    // An out-of-range pass is ignored, and pass_ keeps its previous value.
    if (pass < 0 || pass >= static_cast<int>(t.passes.size()))
        return;
    pass_ = pass;
    const Pass& p = t.passes[static_cast<std::size_t>(pass)];
    Program& program = programs_[static_cast<std::size_t>(p.program)];
    // Another program in between may have changed uniforms' texture units:
    // then everything is given again.
    GLint current = 0;
    // GL's current program is queried instead of relying on pass_, because other code may bind
    // programs between passes.
    gl_->glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    if (static_cast<GLuint>(current) != program.id) {
        gl_->glUseProgram(program.id);
        // Since serials start at 1, zeroing seen forces every parameter to upload again.
        std::fill(program.seen.begin(), program.seen.end(), 0);
    }
    ApplyState(p.state);
    Upload(program);
}

void Effect::CommitChanges()
{
    // Does nothing outside BeginPass/EndPass.
    if (pass_ < 0)
        return;
    const Pass& p = techniques_[static_cast<std::size_t>(technique_)].passes[static_cast<std::size_t>(pass_)];
    Upload(programs_[static_cast<std::size_t>(p.program)]);
}

void Effect::EndPass()
{
    pass_ = -1;
}

void Effect::End()
{
    pass_ = -1;
}

Effect::Parameter& Effect::Param(const std::string& name, Parameter::Kind kind)
{
    // The first use of a name appends a slot to every program's locations and seen arrays, keeping
    // them as long as params_. The serial advances on every Set, even with an unchanged value, and
    // the kind becomes whatever the latest call gave.
    auto it = paramIndex_.find(name);
    if (it == paramIndex_.end()) {
        it = paramIndex_.emplace(name, params_.size()).first;
        params_.emplace_back();
        paramNames_.push_back(name);
        for (Program& program : programs_) {
            program.locations.push_back(Program::kNotLookedUp);
            program.seen.push_back(0);
        }
    }
    Parameter& p = params_[it->second];
    p.kind = kind;
    p.serial = ++serial_;
    return p;
}

void Effect::SetMatrix(const std::string& name, const Matrix& value)
{
    SetMatrixArray(name, &value, 1);
}

void Effect::SetMatrixArray(const std::string& name, const Matrix* values, int count)
{
    Parameter& p = Param(name, Parameter::Kind::Matrix);
    p.count = count;
    // Copies 16 floats per matrix for count matrices, read as one contiguous block starting at
    // values[0].
    p.values.assign(values[0].Data(), values[0].Data() + 16 * count);
}

void Effect::SetVector(const std::string& name, const Vector4& value)
{
    Parameter& p = Param(name, Parameter::Kind::Vector);
    p.values = {value.x, value.y, value.z, value.w};
}

void Effect::SetFloat(const std::string& name, float value)
{
    Parameter& p = Param(name, Parameter::Kind::Float);
    p.values = {value};
}

void Effect::SetInt(const std::string& name, int value)
{
    Param(name, Parameter::Kind::Int).intValue = value;
}

void Effect::SetTexture(const std::string& name, unsigned texture)
{
    Param(name, Parameter::Kind::Texture).texture = texture;
}

void Effect::Upload(Program& program)
{
    QOpenGLFunctions_3_3_Core& gl = *gl_;
    for (std::size_t i = 0; i < params_.size(); ++i) {
        const Parameter& p = params_[i];
        // For example, SetFloat stamps serial 5; a program that saw 5 skips it, and the next
        // SetFloat stamps 6, which is uploaded.
        if (program.seen[i] == p.serial)
            continue;
        program.seen[i] = p.serial;
        const std::string& name = paramNames_[i];
        if (p.kind == Parameter::Kind::Texture) {
            const auto unit = program.textureUnits.find(name);
            // A texture this program has no sampler for is still marked as seen, so it is not
            // looked up again until it changes.
            if (unit == program.textureUnits.end())
                continue;
            gl.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit->second));
            gl.glBindTexture(GL_TEXTURE_2D, p.texture);
            const auto sampler = samplers_.find(name);
            // Binds the sampler object of the same name, or 0 so the texture's own parameters
            // apply.
            gl.glBindSampler(static_cast<GLuint>(unit->second), sampler == samplers_.end() ? 0 : sampler->second);
            gl.glActiveTexture(GL_TEXTURE0);
            continue;
        }
        int& location = program.locations[i];
        // The location is looked up once and cached; -1 for a uniform this program lacks is cached
        // too, and that parameter is skipped.
        if (location == Program::kNotLookedUp)
            location = gl.glGetUniformLocation(program.id, name.c_str());
        if (location < 0)
            continue;
        switch (p.kind) {
        case Parameter::Kind::Matrix:
            // Row-vector matrices: GLSL sees the transpose.
            gl.glUniformMatrix4fv(location, p.count, GL_TRUE, p.values.data());
            break;
        case Parameter::Kind::Vector:
            gl.glUniform4fv(location, 1, p.values.data());
            break;
        case Parameter::Kind::Float:
            gl.glUniform1f(location, p.values[0]);
            break;
        case Parameter::Kind::Int:
            gl.glUniform1i(location, p.intValue);
            break;
        case Parameter::Kind::Texture:
            break;
        }
    }
}

void Effect::ApplyState(const PassState& s)
{
    QOpenGLFunctions_3_3_Core& gl = *gl_;
    // Front faces are clockwise (set by the device): culling clockwise faces culls GL's front.
    if (s.cull == PassState::Cull::None) {
        gl.glDisable(GL_CULL_FACE);
    } else {
        gl.glEnable(GL_CULL_FACE);
        gl.glCullFace(s.cull == PassState::Cull::Clockwise ? GL_FRONT : GL_BACK);
    }
    if (s.depthTest)
        gl.glEnable(GL_DEPTH_TEST);
    else
        gl.glDisable(GL_DEPTH_TEST);
    gl.glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
    gl.glDepthFunc(GlCompare(s.depthFunc));
    if (s.blend) {
        gl.glEnable(GL_BLEND);
        gl.glBlendFunc(GlBlendFactor(s.blendSrc), GlBlendFactor(s.blendDest));
        gl.glBlendEquation(GlBlendOp(s.blendOp));
    } else {
        gl.glDisable(GL_BLEND);
    }
    gl.glColorMask(s.colourWrite[0], s.colourWrite[1], s.colourWrite[2], s.colourWrite[3]);
    if (!s.stencil) {
        gl.glDisable(GL_STENCIL_TEST);
        return;
    }
    gl.glEnable(GL_STENCIL_TEST);
    // Without two-sided stencil, back faces reuse the front-face settings.
    const PassState::StencilSide& back = s.twoSidedStencil ? s.back : s.front;
    gl.glStencilFuncSeparate(GL_FRONT, GlCompare(s.front.func), s.stencilRef, s.stencilMask);
    gl.glStencilOpSeparate(GL_FRONT, GlStencilOp(s.front.fail), GlStencilOp(s.front.depthFail),
                           GlStencilOp(s.front.pass));
    gl.glStencilFuncSeparate(GL_BACK, GlCompare(back.func), s.stencilRef, s.stencilMask);
    gl.glStencilOpSeparate(GL_BACK, GlStencilOp(back.fail), GlStencilOp(back.depthFail), GlStencilOp(back.pass));
    // A single write mask covers both faces.
    gl.glStencilMask(s.stencilWriteMask);
}

} // namespace kit
