// Effect files: GLSL 3.30 shaders with named techniques, passes and render states.
//
// The file is read line by line. Outside shader blocks, blank lines and lines
// starting with "//" are ignored and every line is one statement:
//
//   shader common            GLSL put in front of every shader of the file
//   shader vertex NAME       a vertex shader (without #version: it is added)
//   shader fragment NAME     a fragment shader
//     ...GLSL lines...
//   end                      closes the block: a line holding only "end"
//
//   sampler NAME [linear|point] [mipmaps|nomipmaps] [wrap|clamp]
//                            how a sampler2D uniform of that name samples
//   technique NAME           starts a technique
//   pass NAME                starts a pass of the current technique; the
//                            statements below set up the pass:
//     vertex NAME | fragment NAME              its shaders (both required)
//     cull none|cw|ccw                         winding culled (default ccw)
//     depth_test on|off, depth_write on|off    (default on, on)
//     depth_func never|less|equal|lequal|greater|notequal|gequal|always
//     blend off | blend SRC DEST               factors: zero one src_color
//         inv_src_color src_alpha inv_src_alpha dest_alpha inv_dest_alpha
//         dest_color inv_dest_color
//     blend_op add|subtract|rev_subtract|min|max
//     color_write none | any of the letters r g b a, e.g. "rgb"
//     stencil on|off, stencil_two_sided on|off
//     stencil_ref N, stencil_mask N, stencil_write_mask N   (decimal or 0x..)
//     stencil_func F, stencil_fail OP, stencil_zfail OP, stencil_pass OP
//     stencil_ccw_func F, stencil_ccw_fail OP, ... (counter-clockwise faces
//         when two-sided; F as depth_func; OP: keep zero replace incr_sat
//         decr_sat invert incr decr — incr/decr wrap around)
//
// Shader text keeps its line numbers: compiler messages name lines of the
// effect file. Vertex attributes: location 0 position, 1 normal, 2 texture
// coordinate, 3 blend weights. Matrices arrive transposed for row vectors:
// write `pos * g_mWorld`.
#include "bench/gfx3d/kit/EffectParser.h"

#include <QStringList>

#include <map>

namespace kit
{

namespace
{

using Compare = PassState::Compare;
using StencilOp = PassState::StencilOp;
using BlendFactor = PassState::BlendFactor;

// Words accepted by depth_func, stencil_func and stencil_ccw_func. Matching is exact and
// case-sensitive, so "LESS" fails in Lookup.
const std::map<QString, Compare> kCompares = {{"never", Compare::Never},         {"less", Compare::Less},
                                              {"equal", Compare::Equal},         {"lequal", Compare::LessEqual},
                                              {"greater", Compare::Greater},     {"notequal", Compare::NotEqual},
                                              {"gequal", Compare::GreaterEqual}, {"always", Compare::Always}};

// Words accepted by the fail, zfail and pass statements of both stencil sides.
const std::map<QString, StencilOp> kStencilOps = {{"keep", StencilOp::Keep},
                                                  {"zero", StencilOp::Zero},
                                                  {"replace", StencilOp::Replace},
                                                  {"incr_sat", StencilOp::IncrementSaturate},
                                                  {"decr_sat", StencilOp::DecrementSaturate},
                                                  {"invert", StencilOp::Invert},
                                                  {"incr", StencilOp::Increment},
                                                  {"decr", StencilOp::Decrement}};

// Both words of "blend SRC DEST" are looked up here, so each factor is allowed on either side.
const std::map<QString, BlendFactor> kBlendFactors = {{"zero", BlendFactor::Zero},
                                                      {"one", BlendFactor::One},
                                                      {"src_color", BlendFactor::SrcColour},
                                                      {"inv_src_color", BlendFactor::InvSrcColour},
                                                      {"src_alpha", BlendFactor::SrcAlpha},
                                                      {"inv_src_alpha", BlendFactor::InvSrcAlpha},
                                                      {"dest_alpha", BlendFactor::DestAlpha},
                                                      {"inv_dest_alpha", BlendFactor::InvDestAlpha},
                                                      {"dest_color", BlendFactor::DestColour},
                                                      {"inv_dest_color", BlendFactor::InvDestColour}};

const std::map<QString, PassState::BlendOp> kBlendOps = {{"add", PassState::BlendOp::Add},
                                                         {"subtract", PassState::BlendOp::Subtract},
                                                         {"rev_subtract", PassState::BlendOp::ReverseSubtract},
                                                         {"min", PassState::BlendOp::Min},
                                                         {"max", PassState::BlendOp::Max}};

// Used once per parse. Statements are appended to out_ as they arrive, and the shader names a pass
// uses are only checked after the whole text is read. So a pass may name a shader that is defined
// further down the file.
class Reader
{
public:
    // Holds a reference to out, which must outlive Run.
    Reader(const QString& fileName, EffectDescription& out) : file_(fileName), out_(out) {}

    // Works in two phases. First each line is either collected into the open shader block or
    // parsed as a statement, stopping at the first error. Then every pass of every technique is
    // checked against the finished shader lists.
    bool Run(const QString& text, QString& error)
    {
        // Splits on '\n' only. The '\r' of a CRLF line is removed below before trimming, so shader
        // text never keeps it.
        const QStringList lines = text.split(u'\n');
        for (int i = 0; i < lines.size(); ++i) {
            const int lineNo = i + 1;
            QString line = lines[i];
            if (line.endsWith(u'\r'))
                line.chop(1);
            const QString trimmed = line.trimmed();
            // Inside a block, lines are raw: blank lines, "//" lines and indentation are all kept.
            // Only a line whose trimmed text is exactly "end" closes the block, so "  end " closes
            // it but "end;" does not.
            if (block_) {
                if (trimmed == QLatin1String("end")) {
                    block_ = nullptr;
                    continue;
                }
                // Every line of a block is appended, blank ones included, so this records the line
                // right after the header, the same value Shader already stored.
                if (block_->text.empty())
                    block_->firstLine = lineNo;
                // The untrimmed line plus '\n' is appended, so line k of the text is file line
                // firstLine + k - 1. This is what lets compiler messages point into the effect
                // file.
                block_->text += line.toStdString();
                block_->text += '\n';
                continue;
            }
            // A comment is recognised only at the start of a line. "cull none // x" is split into
            // four words and fails with "takes one value".
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("//")))
                continue;
            // Only the space character separates words; a tab inside a statement stays part of a
            // word.
            const QStringList words = trimmed.split(u' ', Qt::SkipEmptyParts);
            // On failure, Statement has left its text in message_ through Bad, and Fail adds the
            // file and line.
            if (!Statement(words, lineNo))
                return Fail(lineNo, error);
        }
        // An unterminated block is reported at its "shader" line, not at the end of the text.
        if (block_) {
            message_ = QStringLiteral("shader block without \"end\"");
            return Fail(blockLine_, error);
        }
        // Techniques are checked in file order. Within a technique, the passes are checked before
        // the technique is tested for having no pass.
        for (const TechniqueDescription& t : out_.techniques) {
            for (const PassDescription& p : t.passes) {
                // An empty name means no "vertex" or "fragment" statement was given for the pass.
                if (p.vertexShader.empty() || p.fragmentShader.empty()) {
                    message_ = QStringLiteral("pass \"%1\" needs a vertex and a fragment shader")
                                    .arg(QString::fromStdString(p.name));
                    return Fail(p.line, error);
                }
                // Both names must match a shader of the right kind: a vertex name is never looked
                // for among fragment shaders.
                if (!out_.FindVertex(p.vertexShader) || !out_.FindFragment(p.fragmentShader)) {
                    message_ = QStringLiteral("pass \"%1\" names a shader that is not in the file")
                                    .arg(QString::fromStdString(p.name));
                    return Fail(p.line, error);
                }
            }
            if (t.passes.empty()) {
                message_ = QStringLiteral("technique \"%1\" has no pass").arg(QString::fromStdString(t.name));
                return Fail(t.line, error);
            }
        }
        return true;
    }

private:
    bool Fail(int line, QString& error)
    {
        error = QStringLiteral("%1:%2: %3").arg(file_).arg(line).arg(message_);
        return false;
    }

    // Always returns false, so callers can write return Bad(...). The line number is added later
    // by Run.
    bool Bad(const QString& message)
    {
        message_ = message;
        return false;
    }

    // w has at least one word, because Run skips blank lines. Four keys are top-level statements.
    // Any other key applies to the last pass of the last technique, and before any pass exists it
    // is an unknown statement.
    bool Statement(const QStringList& w, int line)
    {
        const QString& key = w[0];
        if (key == QLatin1String("shader"))
            return Shader(w, line);
        if (key == QLatin1String("sampler"))
            return Sampler(w);
        if (key == QLatin1String("technique")) {
            if (w.size() != 2)
                return Bad(QStringLiteral("technique needs one name"));
            // Technique names are not checked for duplicates.
            out_.techniques.push_back({w[1].toStdString(), line, {}});
            return true;
        }
        if (key == QLatin1String("pass")) {
            if (out_.techniques.empty())
                return Bad(QStringLiteral("pass outside a technique"));
            if (w.size() != 2)
                return Bad(QStringLiteral("pass needs one name"));
            // A new pass starts from the PassState defaults. The statements that follow change it,
            // and a repeated statement overrides the earlier one.
            PassDescription pass;
            pass.name = w[1].toStdString();
            pass.line = line;
            out_.techniques.back().passes.push_back(pass);
            return true;
        }
        if (out_.techniques.empty() || out_.techniques.back().passes.empty())
            return Bad(QStringLiteral("unknown statement \"%1\"").arg(key));
        return PassStatement(w, out_.techniques.back().passes.back());
    }

    // The number of words picks the form: "shader common x" has three words and is rejected like
    // any malformed header.
    bool Shader(const QStringList& w, int line)
    {
        std::vector<ShaderSource>* list = nullptr;
        if (w.size() == 2 && w[1] == QLatin1String("common"))
            list = &out_.common;
        else if (w.size() == 3 && w[1] == QLatin1String("vertex"))
            list = &out_.vertexShaders;
        else if (w.size() == 3 && w[1] == QLatin1String("fragment"))
            list = &out_.fragmentShaders;
        else
            return Bad(
                QStringLiteral("expected \"shader common\", \"shader vertex NAME\" or \"shader fragment NAME\""));
        ShaderSource source;
        // Common blocks have an empty name, so several of them are allowed and never count as
        // duplicates.
        source.name = w.size() == 3 ? w[2].toStdString() : std::string();
        if (!source.name.empty()) {
            // Duplicates are looked for only within the same list, so a vertex shader and a
            // fragment shader may share a name.
            for (const ShaderSource& s : *list)
                if (s.name == source.name)
                    return Bad(QStringLiteral("shader \"%1\" defined twice").arg(w[2]));
        }
        source.firstLine = line + 1;
        list->push_back(source);
        // block_ points into the vector. It stays valid because, while a block is open, every line
        // is collected as text and nothing is pushed onto any list.
        block_ = &list->back();
        blockLine_ = line;
        return true;
    }

    // Settings are optional and may come in any order; a later one overrides an earlier one, so
    // "linear point" gives point sampling. Omitted settings keep the SamplerDescription defaults,
    // and sampler names are not checked for duplicates.
    bool Sampler(const QStringList& w)
    {
        if (w.size() < 2)
            return Bad(QStringLiteral("sampler needs a name"));
        SamplerDescription s;
        s.name = w[1].toStdString();
        for (int i = 2; i < w.size(); ++i) {
            if (w[i] == QLatin1String("linear"))
                s.linear = true;
            else if (w[i] == QLatin1String("point"))
                s.linear = false;
            else if (w[i] == QLatin1String("mipmaps"))
                s.mipmaps = true;
            else if (w[i] == QLatin1String("nomipmaps"))
                s.mipmaps = false;
            else if (w[i] == QLatin1String("wrap"))
                s.clamp = false;
            else if (w[i] == QLatin1String("clamp"))
                s.clamp = true;
            else
                return Bad(QStringLiteral("unknown sampler setting \"%1\"").arg(w[i]));
        }
        out_.samplers.push_back(s);
        return true;
    }

    // On a miss, value is left unchanged and the unknown word is recorded as the error.
    template <typename T> bool Lookup(const std::map<QString, T>& table, const QString& word, T& value)
    {
        const auto it = table.find(word);
        if (it == table.end())
            return Bad(QStringLiteral("unknown value \"%1\"").arg(word));
        value = it->second;
        return true;
    }

    bool OnOff(const QString& word, bool& value)
    {
        if (word == QLatin1String("on"))
            value = true;
        else if (word == QLatin1String("off"))
            value = false;
        else
            return Bad(QStringLiteral("expected on or off, not \"%1\"").arg(word));
        return true;
    }

    // Only the lower-case prefix "0x" selects hex, so "0X10" goes to the decimal parse and fails.
    // QString::toUInt returns 0 on failure, so value is 0 when the error is reported. Negative
    // numbers and numbers beyond the unsigned range also fail.
    bool Number(const QString& word, unsigned& value)
    {
        bool ok = false;
        value = word.startsWith(QLatin1String("0x")) ? word.mid(2).toUInt(&ok, 16) : word.toUInt(&ok, 10);
        // Bad always returns false, so the result is exactly ok.
        return ok || Bad(QStringLiteral("expected a number, not \"%1\"").arg(word));
    }

    // blend is handled first because it takes one or two values; every other pass statement takes
    // exactly one.
    bool PassStatement(const QStringList& w, PassDescription& pass)
    {
        const QString& key = w[0];
        PassState& s = pass.state;
        if (key == QLatin1String("blend")) {
            if (w.size() == 2 && w[1] == QLatin1String("off")) {
                s.blend = false;
                return true;
            }
            if (w.size() != 3)
                return Bad(QStringLiteral("expected \"blend off\" or \"blend SRC DEST\""));
            s.blend = true;
            // && stops at the first unknown factor, so the error names SRC before DEST is looked
            // at, with blend already switched on.
            return Lookup(kBlendFactors, w[1], s.blendSrc) && Lookup(kBlendFactors, w[2], s.blendDest);
        }
        if (w.size() != 2)
            return Bad(QStringLiteral("\"%1\" takes one value").arg(key));
        const QString& v = w[1];
        // Only the name is stored here; Run resolves it once all lines are read.
        if (key == QLatin1String("vertex")) {
            pass.vertexShader = v.toStdString();
            return true;
        }
        if (key == QLatin1String("fragment")) {
            pass.fragmentShader = v.toStdString();
            return true;
        }
        if (key == QLatin1String("cull")) {
            if (v == QLatin1String("none"))
                s.cull = PassState::Cull::None;
            else if (v == QLatin1String("cw"))
                s.cull = PassState::Cull::Clockwise;
            else if (v == QLatin1String("ccw"))
                s.cull = PassState::Cull::CounterClockwise;
            else
                return Bad(QStringLiteral("unknown value \"%1\"").arg(v));
            return true;
        }
        if (key == QLatin1String("depth_test"))
            return OnOff(v, s.depthTest);
        if (key == QLatin1String("depth_write"))
            return OnOff(v, s.depthWrite);
        if (key == QLatin1String("depth_func"))
            return Lookup(kCompares, v, s.depthFunc);
        if (key == QLatin1String("blend_op"))
            return Lookup(kBlendOps, v, s.blendOp);
        // All four channels are cleared first, then each letter switches one on. Order and repeats
        // don't matter: "bgr" equals "rgb", and "rr" enables red alone.
        if (key == QLatin1String("color_write")) {
            s.colourWrite = {false, false, false, false};
            if (v == QLatin1String("none"))
                return true;
            for (QChar c : v) {
                // The letters map to r 0, g 1, b 2, a 3. Upper-case letters are not found and
                // cause an error.
                const int index = QStringLiteral("rgba").indexOf(c);
                if (index < 0)
                    return Bad(QStringLiteral("unknown value \"%1\"").arg(v));
                s.colourWrite[static_cast<std::size_t>(index)] = true;
            }
            return true;
        }
        if (key == QLatin1String("stencil"))
            return OnOff(v, s.stencil);
        if (key == QLatin1String("stencil_two_sided"))
            return OnOff(v, s.twoSidedStencil);
        // Parsed as unsigned and then stored as int, e.g. "0xFF" gives 255.
        if (key == QLatin1String("stencil_ref")) {
            unsigned n = 0;
            if (!Number(v, n))
                return false;
            s.stencilRef = static_cast<int>(n);
            return true;
        }
        if (key == QLatin1String("stencil_mask"))
            return Number(v, s.stencilMask);
        if (key == QLatin1String("stencil_write_mask"))
            return Number(v, s.stencilWriteMask);
        // Side 0 matches "stencil_" names and writes the front settings; side 1 matches
        // "stencil_ccw_" names and writes the back settings. For example, "stencil_ccw_zfail"
        // matches only on side 1 and sets back.depthFail.
        for (int side = 0; side < 2; ++side) {
            const QString prefix = side == 0 ? QStringLiteral("stencil_") : QStringLiteral("stencil_ccw_");
            PassState::StencilSide& st = side == 0 ? s.front : s.back;
            if (key == prefix + QLatin1String("func"))
                return Lookup(kCompares, v, st.func);
            if (key == prefix + QLatin1String("fail"))
                return Lookup(kStencilOps, v, st.fail);
            if (key == prefix + QLatin1String("zfail"))
                return Lookup(kStencilOps, v, st.depthFail);
            if (key == prefix + QLatin1String("pass"))
                return Lookup(kStencilOps, v, st.pass);
        }
        // Also reached for pass keys that are misspelt, such as "depthtest".
        return Bad(QStringLiteral("unknown statement \"%1\"").arg(key));
    }

    QString file_;
    EffectDescription& out_;
    // Non-null exactly while a shader block is open.
    ShaderSource* block_ = nullptr;
    // The "shader" line of the open block, used when the text ends before its "end".
    int blockLine_ = 0;
    // Text of the latest error, set by Bad and read by Fail.
    QString message_;
};

} // namespace

// First match by linear scan. The pointer is into vertexShaders and is only valid until that
// vector changes.
const ShaderSource* EffectDescription::FindVertex(const std::string& name) const
{
    for (const ShaderSource& s : vertexShaders)
        if (s.name == name)
            return &s;
    return nullptr;
}

const ShaderSource* EffectDescription::FindFragment(const std::string& name) const
{
    for (const ShaderSource& s : fragmentShaders)
        if (s.name == name)
            return &s;
    return nullptr;
}

// out is reset first, so nothing from an earlier parse remains. On failure it keeps whatever was
// parsed before the error.
bool EffectParser::Parse(const QString& fileName, const QString& text, EffectDescription& out, QString& error)
{
    out = EffectDescription{};
    out.fileName = fileName;
    return Reader(fileName, out).Run(text, error);
}

} // namespace kit
