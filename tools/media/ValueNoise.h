#pragma once

#include <cstdint>

// Smooth pseudo-random noise from a fixed seed: the same numbers on every run and machine.
class ValueNoise
{
public:
    explicit ValueNoise(std::uint32_t seed) : seed_(seed) {}

    // Value in [0, 1) of the lattice point (x, y).
    float Lattice(int x, int y) const;
    // Smoothly interpolated noise in [0, 1).
    float At(float x, float y) const;
    // Sum of octaves, normalised to [0, 1).
    float Fractal(float x, float y, int octaves) const;

private:
    std::uint32_t seed_;
};
