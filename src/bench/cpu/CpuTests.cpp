#include "bench/cpu/CpuTests.h"

#include "bench/cpu/ArchiveWorkloads.h"
#include "bench/cpu/ArithmeticWorkloads.h"
#include "bench/cpu/PictureWorkloads.h"
#include "run/LineBuffer.h"
#include "run/RunContext.h"

namespace
{

CpuTestDefinition Plain(int slot, std::function<void(int)> work, bool resetProgress)
{
    CpuTestDefinition test;
    test.slot = slot;
    test.work = std::move(work);
    test.resetProgress = resetProgress;
    return test;
}

CpuTestDefinition Numbered(int slot, std::function<void(int)> work, bool resetProgress)
{
    CpuTestDefinition test = Plain(slot, std::move(work), resetProgress);
    test.numberedWorkers = true;
    return test;
}

} // namespace

void CpuTests::WriteEightFiles(const LineBuffer& memo, const DataFiles& files, bool primes)
{
    for (int n = 0; n < 8; ++n)
        memo.WriteToFile(files.Folder(), primes ? files.Primes(n) : files.RandomNumbers(n));
}

std::vector<CpuTestDefinition> CpuTests::Make(LineBuffer& memo, const CpuWorkloadCounts& counts, const DataFiles& files)
{
    // Captured by value: the workers may outlive this call, never the tests' data.
    const CpuWorkloadCounts c = counts;
    const DataFiles f = files;
    LineBuffer* buffer = &memo;

    std::vector<CpuTestDefinition> tests;
    tests.push_back(Plain(
        0, [c](int) { ArithmeticWorkloads::Integrate(c.integrationIntervals); }, false));
    tests.push_back(Plain(
        1, [c](int) { ArithmeticWorkloads::BuffonPi(c.needleThrows); }, false));
    tests.push_back(Plain(
        2, [c](int) { ArithmeticWorkloads::MathOperations(c.mathIterations); }, false));
    tests.push_back(Numbered(
        3, [c, f](int n) { ArchiveWorkloads::PackPicture(f, n, c.packPictureRepetitions); }, false));
    tests.push_back(Numbered(
        4, [c, f](int n) { ArchiveWorkloads::UnpackPicture(f, n, c.unpackPictureRepetitions); }, true));
    tests.push_back(Numbered(
        5, [c, f](int n) { PictureWorkloads::Conversion(f.Logo(n), c.conversionRepetitions); }, true));
    tests.push_back(Numbered(
        6, [c, f](int n) { PictureWorkloads::JpegCompression(f.Logo(n), c.jpegRepetitions); }, true));
    tests.push_back(Plain(
        7, [c](int) { ArithmeticWorkloads::PowerLoop(c.loopLast); }, true));

    CpuTestDefinition data = Plain(
        8, [c, buffer](int) { ArithmeticWorkloads::RandomLines(c.randomLines, *buffer); }, false);
    data.before = [buffer](RunContext&) { buffer->Clear(); };
    data.after = [buffer, f](RunContext&) { WriteEightFiles(*buffer, f, false); };
    tests.push_back(std::move(data));

    // The bar goes back to 0 only once the files are written.
    CpuTestDefinition prime = Plain(
        9, [c, buffer](int) { ArithmeticWorkloads::Primes(c.primes, *buffer); }, false);
    prime.before = [buffer](RunContext&) { buffer->Clear(); };
    prime.after = [buffer, f](RunContext& context) {
        WriteEightFiles(*buffer, f, true);
        context.SetProgress(0);
    };
    tests.push_back(std::move(prime));

    tests.push_back(Numbered(
        10, [c, f](int n) { ArchiveWorkloads::PackText(f, n, c.packTextRepetitions); }, false));
    tests.push_back(Numbered(
        11, [c, f](int n) { ArchiveWorkloads::UnpackText(f, n, c.unpackTextRepetitions); }, true));
    return tests;
}
