/*
 * Turns GLSL text into GL objects: Compile joins pieces behind a version line with #line markers
 * so driver logs point at file lines, Link binds fixed attribute slots and links two stages, and
 * each failure returns 0 with a "file:line: message" string.
 */
#include "bench/gfx3d/kit/ShaderCompiler.h"

#include <QFile>
#include <QFileInfo>
#include <QOpenGLFunctions_3_3_Core>
#include <QRegularExpression>

namespace kit
{

namespace
{

QString InfoLog(QOpenGLFunctions_3_3_Core& gl, GLuint object, bool program)
{
    GLint length = 0;
    if (program)
        gl.glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        gl.glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating null, so 1 or less means an empty log.
    if (length <= 1)
        return {};
    QByteArray log(length, '\0');
    if (program)
        gl.glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        gl.glGetShaderInfoLog(object, length, nullptr, log.data());
    return QString::fromUtf8(log.constData()).trimmed();
}

} // namespace

int ShaderCompiler::LogLine(const QString& log)
{
    // For "0:12(3): ..." the groups take 0, ':', 12 and '(' and give 12; for "0(12) : ..." they
    // take 0, '(', 12 and ')'. Multiline lets any line of the log match.
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*\d+[:(](\d+)[()])"),
                                            QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pattern.match(log);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

unsigned ShaderCompiler::Compile(QOpenGLFunctions_3_3_Core& gl, Stage stage,
                                 const std::vector<const ShaderSource*>& pieces, const QString& fileName,
                                 bool remapDepth, QString& error)
{
    std::string text = "#version 330 core\n";
    const bool remap = remapDepth && stage == Stage::Vertex;
    // Renaming the scene's main lets the wrapper main run it and then adjust the depth it wrote.
    if (remap)
        text += "#define main kit_shader_main\n";
    for (const ShaderSource* piece : pieces)
        text += "#line " + std::to_string(piece->firstLine) + "\n" + piece->text;
    if (remap)
        text += "#undef main\nvoid main()\n{\n    kit_shader_main();\n"
                "    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n}\n";
    const GLuint shader = gl.glCreateShader(stage == Stage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* source = text.c_str();
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    GLint ok = GL_FALSE;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    const QString log = InfoLog(gl, shader, false);
    gl.glDeleteShader(shader);
    int line = LogLine(log);
    // A log without a line number points at the last piece's first line.
    if (line == 0 && !pieces.empty())
        line = pieces.back()->firstLine;
    error = QStringLiteral("%1:%2: %3 shader does not compile: %4")
                .arg(fileName)
                .arg(line)
                .arg(stage == Stage::Vertex ? QStringLiteral("vertex") : QStringLiteral("fragment"))
                .arg(log);
    return 0;
}

unsigned ShaderCompiler::Link(QOpenGLFunctions_3_3_Core& gl, unsigned vertex, unsigned fragment,
                              const QString& fileName, int line, QString& error)
{
    const GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, vertex);
    gl.glAttachShader(program, fragment);
    // Fixed attribute places, so one vertex layout serves every effect.
    gl.glBindAttribLocation(program, 0, "inPosition");
    gl.glBindAttribLocation(program, 1, "inNormal");
    gl.glBindAttribLocation(program, 2, "inTexCoord");
    gl.glBindAttribLocation(program, 3, "inBlendWeights");
    gl.glLinkProgram(program);
    // A linked program keeps its code after detaching, so the caller can delete the shaders
    // whether or not linking succeeded.
    gl.glDetachShader(program, vertex);
    gl.glDetachShader(program, fragment);
    GLint ok = GL_FALSE;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE)
        return program;
    error = QStringLiteral("%1:%2: pass does not link: %3").arg(fileName).arg(line).arg(InfoLog(gl, program, true));
    gl.glDeleteProgram(program);
    return 0;
}

unsigned ShaderCompiler::CompileVertexFile(QOpenGLFunctions_3_3_Core& gl, const QString& path, bool remapDepth,
                                           QString& error)
{
    QFile file(path);
    const QString name = QFileInfo(path).fileName();
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1:0: cannot open the file").arg(name);
        return 0;
    }
    ShaderSource piece;
    piece.text = file.readAll().toStdString();
    piece.firstLine = 1;
    // A file may carry its own #version line; it is ours to give.
    if (piece.text.rfind("#version", 0) == 0) {
        piece.text.erase(0, piece.text.find('\n'));
        piece.firstLine = 1;
    }
    return Compile(gl, Stage::Vertex, {&piece}, name, remapDepth, error);
}

} // namespace kit
