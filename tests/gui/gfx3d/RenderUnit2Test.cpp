#include "support/GuiTestApp.h"

#include "bench/gfx3d/RenderUnit2.h"
#include "bench/gfx3d/kit/RenderDevice.h"
#include "bench/gfx3d/kit/RenderKit.h"
#include "bench/gfx3d/kit/RenderWindow.h"
#include "common/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

using kit::Matrix;
using kit::Vector3;
using kit::Vector4;

namespace
{

constexpr float kPi = std::numbers::pi_v<float>;

void ExpectMatrixNear(const Matrix& actual, const Matrix& expected, float tolerance)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual(r, c), expected(r, c), tolerance) << "row " << r << ", column " << c;
}

void PumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A copy of the generated media (effect, meshes, textures) that a test may
// change: drop a file, or paint the room's walls and floor one flat colour.
class MediaCopy
{
public:
    MediaCopy()
    {
        const QDir from(ProgramFolder());
        QDirIterator it(from.path(), {"*.x", "*.png", "*.fx"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString target = m_dir.filePath(from.relativeFilePath(source));
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(source, target);
        }
    }
    QString Root() const { return m_dir.path(); }
    bool Remove(const QString& file) { return QFile::remove(m_dir.filePath(file)); }
    bool Paint(const QString& file, QRgb colour)
    {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(colour);
        return image.save(m_dir.filePath(file), "png");
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST(RenderUnit2Objects, StartFromTheirPlacesInTheRoom)
{
    struct Expected {
        const char* file;
        Vector4 rows[4];
    };
    const Vector4 a0(5.5f, 0, 0, 0), a1(0, 0, 5.5f, 0), a2(0, -9, 0, 0);
    const Expected expected[RenderUnit2::kObjectCount] = {
        {"room.x", {{3.5f, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 3.5f, 0}, {0, 0, 0, 1}}},
        {"airplane/airplane 2.x",
         {{0.43301f, 0.25f, 0, 0}, {-0.25f, 0.43301f, 0, 0}, {0, 0, 0.5f, 0}, {5, 1.33975f, 0, 1}}},
        {"misc/car.x", {{0.8f, 0, 0, 0}, {0, 0.8f, 0, 0}, {0, 0, 0.8f, 0}, {-14.5f, -7.1f, 0, 1}}},
        {"misc/sphere.x", {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, -7, 0, 1}}},
        {"UI/arrow.x", {a0, a1, a2, {5, 0.2f, 5, 1}}},
        {"UI/arrow.x", {a0, a1, a2, {5, 0.2f, -5, 1}}},
        {"UI/arrow.x", {a0, a1, a2, {-5, 0.2f, 5, 1}}},
        {"UI/arrow.x", {a0, a1, a2, {-5, 0.2f, -5, 1}}},
        {"UI/arrow.x", {a0, a1, a2, {14, 0.2f, 14, 1}}},
        {"UI/arrow.x", {a0, a1, a2, {14, 0.2f, -14, 1}}},
        {"UI/arrow.x", {a0, a1, a2, {-14, 0.2f, 14, 1}}},
        {"UI/arrow.x", {a0, a1, a2, {-14, 0.2f, -14, 1}}},
        {"ring.x", {{0.9f, 0, 0, 0}, {0, 0.9f, 0, 0}, {0, 0, 0.9f, 0}, {-14.5f, -9, 0, 1}}},
        {"ring.x", {{0.9f, 0, 0, 0}, {0, 0.9f, 0, 0}, {0, 0, 0.9f, 0}, {14.5f, -9, 0, 1}}},
    };
    RenderUnit2 unit(ProgramFolder());
    unit.InitScene();
    unit.ResetObjects();
    for (int i = 0; i < RenderUnit2::kObjectCount; ++i) {
        SCOPED_TRACE(i);
        const Expected& e = expected[i];
        EXPECT_STREQ(RenderUnit2::ObjectTable()[static_cast<std::size_t>(i)].file, e.file);
        const Matrix m = Matrix::FromRows(e.rows[0], e.rows[1], e.rows[2], e.rows[3]);
        EXPECT_EQ(unit.Object(i).World(), m);
    }
}

TEST(RenderUnit2Objects, TurnByElapsedTimeWhateverTheFrameRate)
{
    const auto& table = RenderUnit2::ObjectTable();
    const Matrix airplane = table[1].world * kit::MatrixRotationY(2.5f * kPi);
    const Matrix car = table[2].world * kit::MatrixRotationY(-2.5f * kPi);
    const Matrix sphere = kit::MatrixRotationAxis(Vector3(0.1f, 1.0f, -0.2f), -10.0f * kPi / 6) * table[3].world;

    // Ten seconds as 600 even frames, and as 37 uneven ones.
    std::vector<float> even(600, 1.0f / 60);
    std::vector<float> uneven;
    float rest = 10.0f;
    for (int i = 0; rest > 1e-6f; ++i) {
        const float step = std::min(rest, 0.05f + 0.5f * static_cast<float>(i % 5) / 4);
        uneven.push_back(step);
        rest -= step;
    }
    for (const auto* frames : {&even, &uneven}) {
        SCOPED_TRACE(frames->size());
        RenderUnit2 unit(ProgramFolder());
        unit.InitScene();
        unit.ResetObjects();
        for (float elapsed : *frames)
            unit.MoveObjects(elapsed);
        ExpectMatrixNear(unit.Object(1).World(), airplane, 2e-4f);
        ExpectMatrixNear(unit.Object(2).World(), car, 2e-3f); // larger translation, same angle
        ExpectMatrixNear(unit.Object(3).World(), sphere, 2e-4f);
        EXPECT_EQ(unit.Object(0).World(), table[0].world); // the room stands still
    }
}
