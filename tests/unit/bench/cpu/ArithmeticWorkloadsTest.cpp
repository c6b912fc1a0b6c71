/*
 * Checks ArithmeticWorkloads against independent work: a Simpson's-rule integral of the same
 * function, a replay of the shared generator, a sieve, and hand-worked 32-bit products. Tests seed
 * Random with SetState and compare Random::State afterwards, which proves how many draws a routine
 * made. Lines splits a LineBuffer's text and requires CR LF after every line, including the last.
 */
#include "bench/cpu/ArithmeticWorkloads.h"
#include "common/Random.h"
#include "run/LineBuffer.h"

#include <gtest/gtest.h>

#include <QList>

#include <cmath>
#include <vector>

namespace
{

// The generator's rule, written out again here so the workloads are checked
// against an independent replay of their draws.
struct Replay {
    // Next steps the state modulo 2^32 through unsigned wrap-around. Real divides by 2^32, giving
    // values in [0, 1). Below takes the high 32 bits of draw times n, e.g. a draw of 2^31 with n =
    // 10 gives 5.
    std::uint32_t state;
    std::uint32_t Next() { return state = state * 134775813u + 1u; }
    double Real() { return Next() / 4294967296.0; }
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>((std::uint64_t{Next()} * n) >> 32); }
};

// At x = 0, u = 1, so F(0) = sin²1, which is the Integrand value checked below.
double F(double x)
{
    const double u = (std::sqrt(x) + 1) / (x * x + 1);
    return std::pow(std::sin(u), 2) * std::exp(-x * x);
}

QList<QByteArray> Lines(const LineBuffer& memo)
{
    // Text ending in a newline splits into a final empty element, which is checked and then
    // dropped.
    QList<QByteArray> lines = memo.Text().split('\n');
    EXPECT_TRUE(lines.last().isEmpty()) << "the last line must end with CR LF too";
    lines.removeLast();
    for (QByteArray& line : lines) {
        EXPECT_TRUE(line.endsWith('\r'));
        line.chop(1);
    }
    return lines;
}

} // namespace

TEST(ArithmeticWorkloads, TrapezoidAgreesWithSimpsonsRule)
{
    // Simpson's rule on a fine grid is far more accurate than the trapezoid
    // rule with h = 0.001, whose error here is a few 1e-6 (the square root
    // makes the integrand steep at 0). Dropping the end points would be off
    // by 3.5e-4.
    const int n = 600000;
    // Composite Simpson's rule over [0, 30] with n even: end points weigh 1, odd points 4, even
    // points 2, and h = 5e-5.
    const double h = 30.0 / n;
    double simpson = F(0) + F(30);
    for (int i = 1; i < n; ++i)
        simpson += (i % 2 ? 4 : 2) * F(i * h);
    simpson *= h / 3;

    // 30000 intervals over [0, 30] gives the h = 0.001 of the comment above.
    EXPECT_NEAR(ArithmeticWorkloads::Integrate(30000), simpson, 2e-5);
    EXPECT_DOUBLE_EQ(ArithmeticWorkloads::Integrand(0.0), std::sin(1.0) * std::sin(1.0));
    // Coarse grids are worse but still trapezoids of the same function.
    EXPECT_NEAR(ArithmeticWorkloads::Integrate(1), 15.0 * (F(0) + F(30)), 1e-12);
}

TEST(ArithmeticWorkloads, NeedleDrawsTwoRealsPerThrowInOrder)
{
    Random::SetState(12345);
    Replay replay{12345};
    std::int64_t hits = 0;
    for (int n = 0; n < 20000; ++n) {
        // x is drawn before theta in each throw; swapping the order would change hits.
        const double x = replay.Real() * 7.324 / 2;
        const double theta = replay.Real() * 1.570796327;
        if (2.152 * std::sin(theta) >= x)
            ++hits;
    }

    const auto result = ArithmeticWorkloads::BuffonPi(20000);
    EXPECT_EQ(result.hits, hits);
    // Matching states prove exactly two draws per throw, 40000 in all.
    EXPECT_EQ(Random::State(), replay.state);
    EXPECT_DOUBLE_EQ(result.estimate, 2 * 4.304 * 20000 / (7.324 * hits));
    EXPECT_NEAR(result.estimate, M_PI, 0.1);
}

TEST(ArithmeticWorkloads, ProductsWrapAt32Bits)
{
    struct Case {
        std::int32_t a, b, product;
        bool real;
    };
    const Case cases[] = {
        {99999, 99999, 1409865409, true},   {50000, 50000, -1794967296, false},
        {46341, 46341, -2147479015, false}, // just past 2^31 - 1
        {46340, 46340, 2147395600, true},   {10, 10, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " x " << c.b);
        const auto step = ArithmeticWorkloads::MathOperation(c.a, c.b);
        EXPECT_EQ(step.product, c.product);
        if (c.real) {
            EXPECT_DOUBLE_EQ(step.root, std::sqrt(static_cast<double>(c.product)));
            EXPECT_NEAR(step.log4, std::log(static_cast<double>(c.product)) / std::log(16.0), 1e-12);
        } else {
            EXPECT_TRUE(std::isnan(step.root));
            EXPECT_TRUE(std::isnan(step.log4));
        }
    }
}

TEST(ArithmeticWorkloads, MathOperationsDrawTwiceAndRunThroughNotANumber)
{
    Random::SetState(7);
    Replay replay{7};
    // Two draws for each of the 5000 iterations; matching states show the NaN steps do not stop
    // the loop early.
    for (int n = 0; n < 2 * 5000; ++n)
        replay.Next();
    ArithmeticWorkloads::MathOperations(5000);
    EXPECT_EQ(Random::State(), replay.state);
}

TEST(ArithmeticWorkloads, PowersOfTwoInExtendedPrecision)
{
    EXPECT_EQ(ArithmeticWorkloads::PowerOfTwo(0), 1.0L);
    EXPECT_EQ(ArithmeticWorkloads::PowerOfTwo(1), 2.0L);
    EXPECT_EQ(ArithmeticWorkloads::PowerOfTwo(10), 1024.0L);
    EXPECT_EQ(ArithmeticWorkloads::PowerOfTwo(63), 9223372036854775808.0L);
    // Beyond double's range: extended precision keeps it finite.
    EXPECT_EQ(ArithmeticWorkloads::PowerOfTwo(1523), std::ldexp(1.0L, 1523));
    // The largest finite power; beyond it the running square is infinite.
    EXPECT_EQ(ArithmeticWorkloads::PowerOfTwo(16383), std::ldexp(1.0L, 16383));
    // These expectations assume a long double with 15-bit exponent range: 2^16383 is finite and
    // 2^16384 overflows to infinity.
    EXPECT_TRUE(std::isinf(ArithmeticWorkloads::PowerOfTwo(16384)));
    EXPECT_TRUE(std::isinf(ArithmeticWorkloads::PowerOfTwo(25000000)));
    // The loop runs through the infinite powers without trapping, to the last.
    EXPECT_EQ(ArithmeticWorkloads::PowerLoop(0), 1.0L);
    EXPECT_EQ(ArithmeticWorkloads::PowerLoop(100), std::ldexp(1.0L, 100));
    EXPECT_TRUE(std::isinf(ArithmeticWorkloads::PowerLoop(20000)));
}

TEST(ArithmeticWorkloads, RandomLinesAreTheGeneratorsDrawsInDecimal)
{
    LineBuffer memo;
    Random::SetState(99);
    Replay replay{99};
    ArithmeticWorkloads::RandomLines(500, memo);

    const QList<QByteArray> lines = Lines(memo);
    ASSERT_EQ(lines.size(), 500);
    for (const QByteArray& line : lines) {
        // Each line is the next draw scaled by Below to [0, 10^7), printed in decimal in draw
        // order.
        const std::uint32_t expected = replay.Below(10000000);
        ASSERT_EQ(line, QByteArray::number(expected));
    }
}

TEST(ArithmeticWorkloads, PrimesFromTwentyThousandMatchASieve)
{
    const int count = 300;
    // A sieve to 30000; the test assumes at least 300 primes lie between 20000 and 30000.
    std::vector<bool> composite(30000, false);
    std::vector<std::uint32_t> expected;
    for (std::uint32_t n = 2; n < composite.size(); ++n) {
        if (composite[n])
            continue;
        for (std::uint32_t m = 2 * n; m < composite.size(); m += n)
            composite[m] = true;
        if (n >= 20000 && expected.size() < static_cast<std::size_t>(count))
            expected.push_back(n);
    }

    LineBuffer memo;
    const std::uint32_t last = ArithmeticWorkloads::Primes(count, memo);
    const QList<QByteArray> lines = Lines(memo);
    ASSERT_EQ(lines.size(), count);
    EXPECT_EQ(lines.first(), "20011");
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(lines[i], QByteArray::number(expected[i]));
    EXPECT_EQ(last, expected.back());

    for (std::uint32_t n : {0u, 1u, 4u, 73552u})
        EXPECT_FALSE(ArithmeticWorkloads::IsPrimeByTrialDivision(n)) << n;
    for (std::uint32_t n : {2u, 3u, 73553u})
        EXPECT_TRUE(ArithmeticWorkloads::IsPrimeByTrialDivision(n)) << n;
}
