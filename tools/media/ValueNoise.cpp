/*
 * Hashes each integer lattice point with the seed into a value in [0, 1), blends the four corners
 * around a point with a smoothstep weight in At, and Fractal sums At over octaves that halve in
 * amplitude and double in frequency.
 */
#include "ValueNoise.h"

#include <cmath>

float ValueNoise::Lattice(int x, int y) const
{
    std::uint32_t h =
        seed_ ^ (static_cast<std::uint32_t>(x) * 0x8da6b343u) ^ (static_cast<std::uint32_t>(y) * 0xd8163841u);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The low 24 bits divided by 2^24 stay below 1, since the largest is 16777215/16777216.
    return static_cast<float>(h & 0xffffffu) / 16777216.0f;
}

float ValueNoise::At(float x, float y) const
{
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    // Smoothstep gives the weight zero slope at cell edges so the blend has no creases; tx = 0.25
    // becomes 0.15625.
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const float a = Lattice(ix, iy), b = Lattice(ix + 1, iy);
    const float c = Lattice(ix, iy + 1), d = Lattice(ix + 1, iy + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float ValueNoise::Fractal(float x, float y, int octaves) const
{
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += At(x, y) * amplitude;
        total += amplitude;
        amplitude *= 0.5f;
        x *= 2.0f;
        y *= 2.0f;
    }
    // Dividing by the summed amplitudes keeps the result in [0, 1); four octaves give a total of
    // 1.875.
    return sum / total;
}
