/*
 * Builds the twelve CPU test definitions in slot order 0 to 11, each one wrapping a workload call
 * in a worker that takes a worker number. The counts and the file catalogue are copied into the
 * lambdas. The line buffer is captured by pointer, so slots 8 and 9 share it. Those two slots
 * clear it in their before step and write it to eight files in their after step. The archive tests
 * also get a check that scans the eight workers' products, and the picture tests turn a returned
 * failure into a thrown RunError through Fail.
 */
#include "bench/cpu/CpuTests.h"

#include "bench/cpu/ArchiveWorkloads.h"
#include "bench/cpu/ArithmeticWorkloads.h"
#include "bench/cpu/PictureWorkloads.h"
#include "run/LineBuffer.h"
#include "run/RunContext.h"
#include "run/RunError.h"

namespace
{

// Sets only the slot, the worker and the progress reset flag; every other field keeps the default
// of CpuTestDefinition.
CpuTestDefinition Plain(int slot, std::function<void(int)> work, bool resetProgress)
{
    CpuTestDefinition test;
    test.slot = slot;
    test.work = std::move(work);
    test.resetProgress = resetProgress;
    return test;
}

// Marks the workers as numbered. These are the workloads whose lambdas use n to pick their own
// logo or archive files.
CpuTestDefinition Numbered(int slot, std::function<void(int)> work, bool resetProgress)
{
    CpuTestDefinition test = Plain(slot, std::move(work), resetProgress);
    test.numberedWorkers = true;
    return test;
}

// The eight workers' products, worker by worker: the first that is wrong.
std::function<QString()> CheckEach(const DataFiles& files, QString (*check)(const DataFiles&, int))
{
    // The lambda copies files and the function pointer, so it still works after Make returns.
    // Workers 0 to 7 are checked in order, and only the first non-empty reason is returned. For
    // example, if workers 2 and 5 both fail, only worker 2's reason is reported; an empty string
    // means all eight passed.
    return [files, check] {
        for (int n = 0; n < 8; ++n) {
            const QString reason = check(files, n);
            if (!reason.isEmpty())
                return reason;
        }
        return QString();
    };
}

// Makes a workload's returned reason into an exception, the way a failed file step reaches the
// run.
void Fail(const QString& reason)
{
    throw RunError(reason);
}

} // namespace

// The same buffer text goes to a0..a7.txt when primes is true, otherwise to b0..b7.txt. A throw
// from WriteToFile leaves the later files unwritten.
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
    // Only the buffer is held by raw pointer rather than copied, which is why memo must outlive
    // every lambda that uses it.
    LineBuffer* buffer = &memo;

    std::vector<CpuTestDefinition> tests;
    // Slots 0 to 2 ignore the worker number and drop the result; the workload functions themselves
    // do all their work.
    tests.push_back(Plain(
        0, [c](int) { ArithmeticWorkloads::Integrate(c.integrationIntervals); }, false));
    tests.push_back(Plain(
        1, [c](int) { ArithmeticWorkloads::BuffonPi(c.needleThrows); }, false));
    tests.push_back(Plain(
        2, [c](int) { ArithmeticWorkloads::MathOperations(c.mathIterations); }, false));
    // The tests with files fail when a file step fails, and the archive
    // tests too when their files are not all there, whole, afterwards.
    CpuTestDefinition packPicture = Numbered(
        3, [c, f](int n) { ArchiveWorkloads::PackPicture(f, n, c.packPictureRepetitions); }, false);
    packPicture.check = CheckEach(f, &ArchiveWorkloads::CheckPackedPicture);
    tests.push_back(std::move(packPicture));
    CpuTestDefinition unpackPicture = Numbered(
        4, [c, f](int n) { ArchiveWorkloads::UnpackPicture(f, n, c.unpackPictureRepetitions); }, true);
    unpackPicture.check = CheckEach(f, &ArchiveWorkloads::CheckUnpackedPicture);
    tests.push_back(std::move(unpackPicture));
    tests.push_back(Numbered(
        5,
        [c, f](int n) {
            QString reason;
            // Conversion reports failure as false with reason filled in, and JpegCompression below
            // reports it as a negative size; both end in Fail.
            if (!PictureWorkloads::Conversion(f.Logo(n), c.conversionRepetitions, &reason))
                Fail(reason);
        },
        true));
    tests.push_back(Numbered(
        6,
        [c, f](int n) {
            QString reason;
            if (PictureWorkloads::JpegCompression(f.Logo(n), c.jpegRepetitions, &reason) < 0)
                Fail(reason);
        },
        true));
    tests.push_back(Plain(
        7, [c](int) { ArithmeticWorkloads::PowerLoop(c.loopLast); }, true));

    CpuTestDefinition data = Plain(
        8, [c, buffer](int) { ArithmeticWorkloads::RandomLines(c.randomLines, *buffer); }, false);
    // Clearing first means the b files hold only this test's lines and none left from a previous
    // run.
    data.before = [buffer](RunContext&) { buffer->Clear(); };
    data.after = [buffer, f](RunContext&) { WriteEightFiles(*buffer, f, false); };
    tests.push_back(std::move(data));

    // The bar goes back to 0 only once the files are written.
    CpuTestDefinition prime = Plain(
        9, [c, buffer](int) { ArithmeticWorkloads::Primes(c.primes, *buffer); }, false);
    prime.before = [buffer](RunContext&) { buffer->Clear(); };
    // This test's resetProgress is false, so the reset to 0 is done here by hand, after the prime
    // files exist.
    prime.after = [buffer, f](RunContext& context) {
        WriteEightFiles(*buffer, f, true);
        context.SetProgress(0);
    };
    tests.push_back(std::move(prime));

    CpuTestDefinition packText = Numbered(
        10, [c, f](int n) { ArchiveWorkloads::PackText(f, n, c.packTextRepetitions); }, false);
    packText.check = CheckEach(f, &ArchiveWorkloads::CheckPackedText);
    tests.push_back(std::move(packText));
    CpuTestDefinition unpackText = Numbered(
        11, [c, f](int n) { ArchiveWorkloads::UnpackText(f, n, c.unpackTextRepetitions); }, true);
    unpackText.check = CheckEach(f, &ArchiveWorkloads::CheckUnpackedText);
    tests.push_back(std::move(unpackText));
    // Returned in push order, which is the slot order the run relies on.
    return tests;
}
