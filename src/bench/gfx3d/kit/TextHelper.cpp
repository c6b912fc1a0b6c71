/*
 * Draws text as textured quads: each distinct string is painted once into an RGBA image, uploaded
 * as a Texture and kept in a most-recent-first list; DrawTextLine fetches or makes that texture
 * and draws a unit quad scaled to its pixel size at the insertion point.
 */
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

// The vertex shader maps pixels with y down to clip space: x = 10 on an 800-wide target gives 10 /
// 800 × 2 − 1 = −0.975, and y = 0 gives 1, the top edge.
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
    if (!effect_.CreateFromText(device, QStringLiteral("TextHelper"), QString::fromLatin1(kSource)))
        return false;
    MeshGeometry quad;
    // A unit square; with v = 0 on the top row, texture and pixel y both run downwards.
    quad.positions = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0)};
    quad.texCoords = {Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)};
    quad.indices = {0, 1, 2, 2, 1, 3};
    if (!quad_.Upload(device.Gl(), quad))
        return false;
    // device_ is set only after every step succeeded, so after a failed Create DrawTextLine only
    // advances the line.
    device_ = &device;
    font_ = font;
    lineHeight_ = lineHeight;
    return true;
}

void TextHelper::Release()
{
    cache_.clear();
    quad_.Release();
    effect_.Release();
    device_ = nullptr;
}

void TextHelper::Begin()
{
    x_ = 0;
    y_ = 0;
}

void TextHelper::SetInsertionPos(int x, int y)
{
    x_ = x;
    y_ = y;
}

void TextHelper::SetForegroundColor(const Vector4& rgba)
{
    colour_ = rgba;
}

TextHelper::Line& TextHelper::Rendered(const QString& text)
{
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->text == text) {
            // A hit moves the node to the front without copying or re-rendering.
            cache_.splice(cache_.begin(), cache_, it);
            return cache_.front();
        }
    }
    const QFontMetrics metrics(font_);
    const int width = std::max(1, metrics.horizontalAdvance(text) + 2);
    const int height = std::max(lineHeight_, metrics.height());
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setFont(font_);
        // White glyphs, because the fragment shader keeps only the alpha and takes the colour from
        // g_vColour; the cache is keyed by text alone, so one texture serves any colour.
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, width, height), Qt::AlignLeft | Qt::AlignTop, text);
    }
    Line line;
    line.text = text;
    line.texture = std::make_unique<Texture>();
    line.texture->LoadFromImage(device_->Gl(), image);
    cache_.push_front(std::move(line));
    // The 17th distinct line drops the least recently drawn one.
    if (cache_.size() > kCachedLines)
        cache_.pop_back();
    return cache_.front();
}

void TextHelper::DrawTextLine(const QString& text)
{
    // An empty line, or no device, still moves down one line, so blank lines keep the layout.
    if (!device_ || text.isEmpty()) {
        y_ += lineHeight_;
        return;
    }
    Line& line = Rendered(text);
    RenderTarget* target = device_->CurrentRenderTarget();
    const BackBufferDesc back = device_->BackBuffer();
    // A bound render target sets the pixel space; otherwise the back buffer's size does.
    const float viewportW = static_cast<float>(target ? target->Width() : back.width);
    const float viewportH = static_cast<float>(target ? target->Height() : back.height);
    effect_.SetVector("g_vRect",
                       Vector4(static_cast<float>(x_), static_cast<float>(y_),
                               static_cast<float>(line.texture->Width()), static_cast<float>(line.texture->Height())));
    effect_.SetVector("g_vViewport", Vector4(viewportW, viewportH, 0, 0));
    effect_.SetVector("g_vColour", colour_);
    effect_.SetTexture("g_txText", line.texture->Id());
    effect_.Begin();
    effect_.BeginPass(0);
    quad_.Draw(0, 2);
    effect_.EndPass();
    effect_.End();
    y_ += lineHeight_;
}

} // namespace kit
