#include "bench/gfx3d/kit/TextHelper.h"

#include "bench/gfx3d/kit/RenderDevice.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace kit
{

namespace
{

// Lines kept drawn; more distinct lines per frame than this redraw each time.
constexpr std::size_t kCachedLines = 16;

const char* const kSource = R"(// Text lines: a textured quad in pixels.
sampler g_txText point nomipmaps clamp

shader vertex Quad
uniform vec4 g_vRect;      // x, y, width, height in pixels, y down
uniform vec4 g_vViewport;  // target width, height
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord;
out vec2 vTexCoord;
void main()
{
    vec2 pixel = g_vRect.xy + inPosition.xy * g_vRect.zw;
    vec2 ndc = vec2(pixel.x / g_vViewport.x * 2.0 - 1.0, 1.0 - pixel.y / g_vViewport.y * 2.0);
    gl_Position = vec4(ndc, 0.0, 1.0);
    vTexCoord = inTexCoord;
}
end

shader fragment Glyphs
uniform sampler2D g_txText;
uniform vec4 g_vColour;
in vec2 vTexCoord;
out vec4 outColour;
void main()
{
    outColour = vec4(g_vColour.rgb, g_vColour.a * texture(g_txText, vTexCoord).a);
}
end

technique Text
pass P0
vertex Quad
fragment Glyphs
cull none
depth_test off
depth_write off
blend src_alpha inv_src_alpha
)";

} // namespace

bool TextHelper::Create(RenderDevice& device, const QFont& font, int lineHeight)
{
    Release();
    if (!m_effect.CreateFromText(device, QStringLiteral("TextHelper"), QString::fromLatin1(kSource)))
        return false;
    MeshGeometry quad;
    quad.positions = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0)};
    quad.texCoords = {Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)};
    quad.indices = {0, 1, 2, 2, 1, 3};
    if (!m_quad.Upload(device.Gl(), quad))
        return false;
    m_device = &device;
    m_font = font;
    m_lineHeight = lineHeight;
    return true;
}

void TextHelper::Release()
{
    m_cache.clear();
    m_quad.Release();
    m_effect.Release();
    m_device = nullptr;
}

void TextHelper::Begin()
{
    m_x = 0;
    m_y = 0;
}

void TextHelper::SetInsertionPos(int x, int y)
{
    m_x = x;
    m_y = y;
}

void TextHelper::SetForegroundColor(const Vector4& rgba)
{
    m_colour = rgba;
}

TextHelper::Line& TextHelper::Rendered(const QString& text)
{
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it->text == text) {
            m_cache.splice(m_cache.begin(), m_cache, it);
            return m_cache.front();
        }
    }
    const QFontMetrics metrics(m_font);
    const int width = std::max(1, metrics.horizontalAdvance(text) + 2);
    const int height = std::max(m_lineHeight, metrics.height());
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setFont(m_font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, width, height), Qt::AlignLeft | Qt::AlignTop, text);
    }
    Line line;
    line.text = text;
    line.texture = std::make_unique<Texture>();
    line.texture->LoadFromImage(m_device->Gl(), image);
    m_cache.push_front(std::move(line));
    if (m_cache.size() > kCachedLines)
        m_cache.pop_back();
    return m_cache.front();
}

void TextHelper::DrawTextLine(const QString& text)
{
    if (!m_device || text.isEmpty()) {
        m_y += m_lineHeight;
        return;
    }
    Line& line = Rendered(text);
    RenderTarget* target = m_device->CurrentRenderTarget();
    const BackBufferDesc back = m_device->BackBuffer();
    const float viewportW = static_cast<float>(target ? target->Width() : back.width);
    const float viewportH = static_cast<float>(target ? target->Height() : back.height);
    m_effect.SetVector("g_vRect",
                       Vector4(static_cast<float>(m_x), static_cast<float>(m_y),
                               static_cast<float>(line.texture->Width()), static_cast<float>(line.texture->Height())));
    m_effect.SetVector("g_vViewport", Vector4(viewportW, viewportH, 0, 0));
    m_effect.SetVector("g_vColour", m_colour);
    m_effect.SetTexture("g_txText", line.texture->Id());
    m_effect.Begin();
    m_effect.BeginPass(0);
    m_quad.Draw(0, 2);
    m_effect.EndPass();
    m_effect.End();
    m_y += m_lineHeight;
}

} // namespace kit
