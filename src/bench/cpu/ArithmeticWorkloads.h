#pragma once

#include <cstdint>

class LineBuffer;

// The six arithmetic CPU workloads. Counts are parameters: the program binds
// the benchmark's counts (CpuWorkloadCounts), tests use small ones. Each
// function does its whole work even though the program discards the result;
// the results are returned for the tests.
class ArithmeticWorkloads
{
public:
    // Composite trapezoidal rule for f over [0, upper] with n sub-intervals.
    static double Integrate(int intervals, double upper = 30.0);
    // f(x) = sin(u) * sin(u) * e^(-x^2), u = (sqrt(x) + 1) / (x^2 + 1), the
    // sine evaluated twice.
    static double Integrand(double x);

    struct NeedleResult {
        std::int64_t throws = 0;
        std::int64_t hits = 0;
        double estimate = 0; // 2 L throws / (D hits); infinite without hits
    };
    // Buffon's needle with the program's random generator.
    static NeedleResult BuffonPi(std::int64_t throws);

    struct MathStep {
        std::int32_t product; // 32-bit two's complement: may wrap negative
        double root;          // NaN for a negative product
        double log4;          // log2(root) / log2(4)
    };
    static MathStep MathOperation(std::int32_t a, std::int32_t b);
    // iterations of: two draws in [10, 99999], MathOperation.
    static void MathOperations(std::int64_t iterations);

    // 2^i in extended precision by binary exponentiation from the lowest
    // bit; infinite from i = 16384 on.
    static long double PowerOfTwo(std::uint32_t i);
    // 2^i rounded down for i = 0 .. last; returns the last one.
    static long double PowerLoop(std::uint32_t last);

    // lines random numbers in [0, 9999999], one line each, appended to memo.
    static void RandomLines(int lines, LineBuffer& memo);
    // Trial division to n - 1 from n = 20000 upwards until count primes have
    // been appended to memo. Returns the last prime found.
    static std::uint32_t Primes(int count, LineBuffer& memo, std::uint32_t first = 20000);
    static bool IsPrimeByTrialDivision(std::uint32_t n);
};
