#include "skin/TestPicture.h"

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{

constexpr int kW = TestPicture::kWidth;
constexpr int kH = TestPicture::kHeight;
constexpr int32_t kOne = 1 << 16; // fixed-point 1.0

uint32_t Hash(int32_t x, int32_t y, uint32_t seed)
{
    uint32_t h = seed * 0x9E3779B1u ^ static_cast<uint32_t>(x) * 0x85EBCA77u ^ static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Smoothstep of a 16-bit fraction.
int64_t Fade(int64_t t)
{
    return ((t * t) >> 16) * (3 * kOne - 2 * t) >> 16;
}

// Value noise at a 16.16 lattice position, 0 .. 65535.
int32_t Noise(int64_t fx, int64_t fy, uint32_t seed)
{
    const int32_t ix = static_cast<int32_t>(fx >> 16);
    const int32_t iy = static_cast<int32_t>(fy >> 16);
    const int64_t tx = Fade(fx & 0xFFFF);
    const int64_t ty = Fade(fy & 0xFFFF);
    const int64_t a = Hash(ix, iy, seed) >> 16;
    const int64_t b = Hash(ix + 1, iy, seed) >> 16;
    const int64_t c = Hash(ix, iy + 1, seed) >> 16;
    const int64_t d = Hash(ix + 1, iy + 1, seed) >> 16;
    const int64_t top = a + (((b - a) * tx) >> 16);
    const int64_t bottom = c + (((d - c) * tx) >> 16);
    return static_cast<int32_t>(top + (((bottom - top) * ty) >> 16));
}

// Fractal sum of octaves; each octave is turned and doubled in frequency
// (matrix 1.6 1.2 / -1.2 1.6) so lattice lines never stack up.
int32_t Fbm(int64_t fx, int64_t fy, uint32_t seed, int octaves)
{
    int64_t sum = 0;
    int64_t weight = 0;
    int64_t amp = kOne / 2;
    for (int i = 0; i < octaves; ++i) {
        sum += Noise(fx, fy, seed + static_cast<uint32_t>(i) * 0x51ED27u) * amp;
        weight += amp;
        const int64_t nx = (fx * 8 + fy * 6) / 5;
        const int64_t ny = (fy * 8 - fx * 6) / 5;
        fx = nx + (int64_t(17) << 16);
        fy = ny + (int64_t(5) << 16);
        amp /= 2;
    }
    return static_cast<int32_t>(sum / weight);
}

// Maps v from [lo, hi] onto 0 .. kOne, clamped.
int32_t Ramp(int32_t v, int32_t lo, int32_t hi)
{
    if (v <= lo)
        return 0;
    if (v >= hi)
        return kOne;
    return static_cast<int32_t>((int64_t(v - lo) << 16) / (hi - lo));
}

int32_t Mul(int32_t a, int32_t b)
{
    return static_cast<int32_t>((int64_t(a) * b) >> 16);
}

int32_t Lerp(int32_t a, int32_t b, int32_t t)
{
    return a + static_cast<int32_t>((int64_t(b - a) * t) >> 16);
}

struct Rgb {
    int32_t r, g, b; // 8.8 fixed point light
};

Rgb Mix(const Rgb& a, const Rgb& b, int32_t t)
{
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t)};
}

// The cloud field is low-frequency, so its warp is sampled on a coarse grid
// and interpolated.
constexpr int kStep = 4;
constexpr int kGW = kW / kStep + 2;
constexpr int kGH = kH / kStep + 2;

struct Warp {
    std::vector<int32_t> qx = std::vector<int32_t>(kGW * kGH);
    std::vector<int32_t> qy = std::vector<int32_t>(kGW * kGH);
};

void ComputeWarp(Warp& warp, int rowBegin, int rowEnd)
{
    for (int gy = rowBegin; gy < rowEnd; ++gy) {
        for (int gx = 0; gx < kGW; ++gx) {
            const int64_t fx = int64_t(gx * kStep) << 8; // one lattice cell per 256 pixels
            const int64_t fy = int64_t(gy * kStep) << 8;
            warp.qx[gy * kGW + gx] = Fbm(fx, fy, 101, 5);
            warp.qy[gy * kGW + gx] = Fbm(fx + (int64_t(52) << 14), fy + (int64_t(13) << 15), 202, 5);
        }
    }
}

int32_t Sample(const std::vector<int32_t>& grid, int x, int y)
{
    const int gx = x / kStep, gy = y / kStep;
    const int32_t tx = ((x % kStep) << 16) / kStep, ty = ((y % kStep) << 16) / kStep;
    const int32_t top = Lerp(grid[gy * kGW + gx], grid[gy * kGW + gx + 1], tx);
    const int32_t bottom = Lerp(grid[(gy + 1) * kGW + gx], grid[(gy + 1) * kGW + gx + 1], tx);
    return Lerp(top, bottom, ty);
}

// Gas clouds and dust into light (8.8 fixed point per channel).
void Clouds(const Warp& warp, std::vector<Rgb>& light, int rowBegin, int rowEnd)
{
    const Rgb sky{6 << 8, 9 << 8, 22 << 8};
    const Rgb blue{30 << 8, 120 << 8, 235 << 8};
    const Rgb violet{170 << 8, 60 << 8, 190 << 8};
    const Rgb rose{235 << 8, 70 << 8, 110 << 8};
    const Rgb gold{255 << 8, 190 << 8, 110 << 8};
    const Rgb teal{40 << 8, 200 << 8, 190 << 8};
    for (int y = rowBegin; y < rowEnd; ++y) {
        for (int x = 0; x < kW; ++x) {
            const int32_t qx = Sample(warp.qx, x, y);
            const int32_t qy = Sample(warp.qy, x, y);
            const int64_t px = (int64_t(x) << 8) + int64_t(qx - 32768) * 4;
            const int64_t py = (int64_t(y) << 8) + int64_t(qy - 32768) * 4;
            const int32_t density = Fbm(px, py, 303, 7);
            const int32_t dust = Fbm(px * 2 + (int64_t(9) << 16), py * 2, 404, 5);

            // A diagonal band keeps the clouds in the middle and the corners dark.
            const int32_t band = kOne - std::min(kOne, std::abs(x * 3 - y * 4 - 400) * 64);
            const int32_t glow = Mul(Ramp(density, 19000, 42000), std::max(band, kOne / 5));
            const int32_t emission = Mul(glow, (glow + kOne) / 2);
            Rgb hue = Mix(blue, violet, Ramp(qx, 24000, 44000));
            hue = Mix(hue, rose, Ramp(qy, 33000, 45000));
            hue = Mix(hue, teal, Mul(Ramp(qx, 36000, 46000), kOne - Ramp(qy, 30000, 38000)));
            const int32_t core = Ramp(density, 37000, 52000);
            hue = Mix(hue, gold, Mul(core, Ramp(qy, 28000, 40000)));
            // Dark dust lanes eat into the brighter gas.
            const int32_t shade = kOne - Mul(Ramp(dust, 33000, 42000), kOne * 3 / 4);
            const int32_t amount = Mul(emission, shade);

            // Faint vignette, as through a lens.
            const int32_t dx = x - kW / 2, dy = y - kH / 2;
            const int32_t vignette = kOne - static_cast<int32_t>((int64_t(dx * dx + dy * dy) << 16) / (kW * kW));

            Rgb& out = light[y * kW + x];
            // A faint milky glow along the band itself.
            const int32_t haze = Mul(band, Mul(shade, Ramp(density, 12000, 36000)));
            out.r = Mul(sky.r + Mul(haze, 16 << 8) + Mul(hue.r, amount) + Mul(core, Mul(core, 60 << 8)), vignette);
            out.g = Mul(sky.g + Mul(haze, 18 << 8) + Mul(hue.g, amount) + Mul(core, Mul(core, 50 << 8)), vignette);
            out.b = Mul(sky.b + Mul(haze, 30 << 8) + Mul(hue.b, amount) + Mul(core, Mul(core, 40 << 8)), vignette);
        }
    }
}

// Stars of many sizes and colours; the brightest get diffraction spikes.
void Stars(std::vector<Rgb>& light)
{
    const Rgb tints[] = {{170, 200, 255}, {210, 225, 255}, {255, 250, 240}, {255, 230, 180}, {255, 190, 140}};
    for (uint32_t i = 0; i < 6000; ++i) {
        const uint32_t h = Hash(static_cast<int32_t>(i), 77, 909);
        uint32_t h2 = Hash(static_cast<int32_t>(i), 78, 909);
        int cx = static_cast<int>(h % kW);
        int cy = static_cast<int>((h >> 12) % kH);
        if (i >= 2600) {
            // The rest crowd along the band: a point on its centre line, pushed
            // sideways by a triangular amount, and kept faint.
            const int along = static_cast<int>(h % 1400) - 100;
            const int side = static_cast<int>((h >> 11) & 0xFF) - static_cast<int>((h >> 19) & 0xFF);
            cx = 133 + along * 4 / 5 + side * 3 / 5;
            cy = along * 3 / 5 - side * 4 / 5;
            h2 |= 0x1F0;
        }
        // Most stars are faint; one in 64 is bright, one in 512 very bright.
        const uint32_t rank = h2 & 0x1FF;
        int32_t peak = 40 + static_cast<int32_t>((h2 >> 9) & 0x7F); // 0..255 scale
        int radius = 1;
        int32_t spread = 40; // larger is wider
        if (rank < 2) {
            peak = 255;
            radius = 18;
            spread = 700;
        } else if (rank < 40) {
            peak = 200 + static_cast<int32_t>((h2 >> 16) & 0x37);
            radius = 5;
            spread = 160;
        } else if (rank < 160) {
            radius = 2;
            spread = 70;
        }
        const Rgb tint = tints[(h2 >> 20) % 5];
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                const int x = cx + dx, y = cy + dy;
                if (x < 0 || x >= kW || y < 0 || y >= kH)
                    continue;
                const int32_t d2 = (dx * dx + dy * dy) * 256;
                // Lorentzian profile: peak * spread / (spread + d2 * k).
                // Lorentzian profile, lowered so it reaches 0 at the radius.
                const int32_t edge = peak * spread / (spread + radius * radius * 128);
                int32_t level = std::max(0, peak * spread / (spread + d2 / 2) - edge);
                if (rank < 2 && (dx == 0 || dy == 0))
                    level += 255 * 6 / (6 + std::abs(dx + dy)) - 255 * 6 / (6 + radius); // spikes along the axes
                Rgb& out = light[y * kW + x];
                out.r += level * tint.r;
                out.g += level * tint.g;
                out.b += level * tint.b;
            }
        }
    }
}

uint8_t ToByte(int32_t v)
{
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

} // namespace

QImage TestPicture::Generate()
{
    Warp warp;
    std::vector<Rgb> light(size_t(kW) * kH);
    // Two halves on two threads: each pixel depends only on its own position,
    // so the split changes nothing in the result.
    std::thread helper([&] { ComputeWarp(warp, kGH / 2, kGH); });
    ComputeWarp(warp, 0, kGH / 2);
    helper.join();
    std::thread second([&] { Clouds(warp, light, kH / 2, kH); });
    Clouds(warp, light, 0, kH / 2);
    second.join();
    Stars(light);

    QImage image(kW, kH, QImage::Format_ARGB32);
    for (int y = 0; y < kH; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kW; ++x) {
            const Rgb& l = light[size_t(y) * kW + x];
            // Sensor grain, stronger where there is more light.
            const uint32_t n = Hash(x, y, 5150);
            const int32_t lum = (l.r + 2 * l.g + l.b) >> 10;
            const int32_t amp = 4 + std::min(lum, 255) / 40;
            const auto grain = [&](int shift) { return (static_cast<int32_t>((n >> shift) & 0xFF) - 128) * amp / 128; };
            line[x] = qRgba(ToByte((l.r >> 8) + grain(0)), ToByte((l.g >> 8) + grain(8)),
                            ToByte((l.b >> 8) + grain(16)), 255);
        }
    }
    return image;
}
