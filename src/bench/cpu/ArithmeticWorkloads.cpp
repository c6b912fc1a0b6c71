#include "bench/cpu/ArithmeticWorkloads.h"

#include "bench/cpu/OptimizationBarrier.h"
#include "common/Random.h"
#include "run/LineBuffer.h"

#include <QString>

#include <cmath>

double ArithmeticWorkloads::Integrand(double x)
{
    const double x2 = x * x;
    double u = (std::sqrt(x) + 1.0) / (x2 + 1.0);
    const double first = std::sin(u);
    // Without this the compiler would square one sine; the workload takes two.
    HideValue(u);
    const double second = std::sin(u);
    return first * second * std::exp(-x2);
}

double ArithmeticWorkloads::Integrate(int intervals, double upper)
{
    const double h = upper / intervals;
    double sum = 0.0;
    for (int i = 1; i < intervals; ++i)
        sum += Integrand(i * h);
    const double result = (sum + (Integrand(0.0) + Integrand(upper)) / 2.0) * h;
    // The sum depends on every evaluation, so keeping the result keeps them all.
    KeepResult(result);
    return result;
}

ArithmeticWorkloads::NeedleResult ArithmeticWorkloads::BuffonPi(std::int64_t throws)
{
    constexpr double kNeedle = 4.304;
    constexpr double kSpacing = 7.324;
    NeedleResult result;
    result.throws = throws;
    for (std::int64_t n = 0; n < throws; ++n) {
        const double x = Random::Real() * kSpacing / 2.0;
        const double theta = Random::Real() * 1.570796327;
        if (kNeedle / 2.0 * std::sin(theta) >= x)
            ++result.hits;
    }
    // With no hit the estimate is infinite: floating-point division by zero does not trap.
    result.estimate = 2.0 * kNeedle * static_cast<double>(throws) / (kSpacing * static_cast<double>(result.hits));
    KeepResult(result.estimate);
    return result;
}

ArithmeticWorkloads::MathStep ArithmeticWorkloads::MathOperation(std::int32_t a, std::int32_t b)
{
    MathStep step;
    // Multiply unsigned: the 32-bit wrap is the workload's definition, and signed overflow is undefined in C++.
    step.product = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
    step.root = std::sqrt(static_cast<double>(step.product));
    step.log4 = std::log2(step.root) / std::log2(4.0);
    return step;
}

void ArithmeticWorkloads::MathOperations(std::int64_t iterations)
{
    for (std::int64_t n = 0; n < iterations; ++n) {
        const std::int32_t a = Random::Range(10, 100000);
        const std::int32_t b = Random::Range(10, 100000);
        const MathStep step = MathOperation(a, b);
        // Each iteration's result is thrown away; the barrier makes the root and logarithm happen anyway.
        KeepResult(step.log4);
    }
}

long double ArithmeticWorkloads::PowerOfTwo(std::uint32_t i)
{
    long double result = 1.0L;
    long double square = 2.0L;
    for (std::uint32_t bits = i; bits != 0;) {
        if (bits & 1u)
            result *= square;
        bits >>= 1;
        if (bits != 0)
            square *= square;
    }
    return result;
}

long double ArithmeticWorkloads::PowerLoop(std::uint32_t last)
{
    for (std::uint32_t i = 0;; ++i) {
        // Rounded in floating point: infinity stays infinity, nothing is converted to an integer.
        const long double whole = std::floor(PowerOfTwo(i));
        KeepResult(whole);
        if (i == last)
            return whole;
    }
}

void ArithmeticWorkloads::RandomLines(int lines, LineBuffer& memo)
{
    for (int n = 0; n < lines; ++n)
        memo.Append(QString::number(Random::Below(10000000u)));
}

bool ArithmeticWorkloads::IsPrimeByTrialDivision(std::uint32_t n)
{
    if (n < 2)
        return false;
    // No square-root bound: dividing all the way to n - 1 is the workload.
    for (std::uint32_t d = 2; d < n; ++d)
        if (n % d == 0)
            return false;
    return true;
}

std::uint32_t ArithmeticWorkloads::Primes(int count, LineBuffer& memo, std::uint32_t first)
{
    std::uint32_t last = 0;
    int found = 0;
    for (std::uint32_t n = first; found < count; ++n) {
        if (IsPrimeByTrialDivision(n)) {
            memo.Append(QString::number(n));
            last = n;
            ++found;
        }
    }
    return last;
}
