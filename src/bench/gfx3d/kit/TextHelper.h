#pragma once

#include "bench/gfx3d/kit/Effect.h"
#include "bench/gfx3d/kit/GpuMesh.h"
#include "bench/gfx3d/kit/Math3d.h"
#include "bench/gfx3d/kit/Texture.h"

#include <QFont>
#include <QString>

#include <list>
#include <memory>

namespace kit
{

class RenderDevice;

// Lines of text over the picture, top-left based, in back-buffer pixels.
// A line is drawn into a texture once and kept while it stays the same (the
// statistics line changes once a second), so a frame costs one textured quad
// per line.
class TextHelper
{
public:
    // The font by family, pixel height and boldness ("Arial", 15, bold: the
    // family falls back to a similar one when missing).
    bool Create(RenderDevice& device, const QFont& font, int lineHeight);
    void Release();

    void Begin();
    void SetInsertionPos(int x, int y);
    void SetForegroundColor(const Vector4& rgba);
    // Draws the line at the insertion point, then moves it one line down.
    void DrawTextLine(const QString& text);

private:
    struct Line {
        QString text;
        Vector4 colour;
        std::unique_ptr<Texture> texture;
    };
    Line& Rendered(const QString& text);

    RenderDevice* device_ = nullptr;
    Effect effect_;
    GpuMesh quad_;
    QFont font_;
    int lineHeight_ = 15;
    int x_ = 0;
    int y_ = 0;
    Vector4 colour_{1, 1, 1, 1};
    std::list<Line> cache_; // most recent first
};

} // namespace kit
