/*
 * Builds a shown main window that is unattended, does not quit on close and uses a temporary
 * folder as its program folder, then plugs quick test units into its sequencer. Tests change the
 * units or the unit objects and call Plug again so the sequencer takes the change. RunToEnd starts
 * a run and waits for the runEnded signal, while Find and its helpers look controls up by object
 * name.
 */
#pragma once

#include "FakeSkin.h"
#include "FakeUnits.h"

#include "app/TMainFrm.h"
#include "skin/PictureButton.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A real main window on the display with fast fake tests plugged in.
class MainWindowFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        TMainFrm::Options options;
        options.unattended = true;
        options.exitOnClose = false;
        options.programFolder = folder.path() + u'/';
        window = std::make_unique<TMainFrm>(skin, options);
        window->show();
        units.cpuTests = FakeCpuTests();
        units.ram = &ram;
        units.disk = &disk;
        units.diskModel = [] { return QStringLiteral("Dysk testowy"); };
        units.removeTemporaryData = [this] { ++cleanUps; };
        units.test2d[0] = &gfx1;
        units.test2d[1] = &gfx2;
        units.test3d[0] = &gfx3[0];
        units.test3d[1] = &gfx3[1];
        units.test3d[2] = &gfx3[2];
        // A test may call SetUp again to get a fresh window; assigning window destroys the
        // previous one.
        Plug();
    }

    void Plug() { window->Sequencer().SetUnits(units); }

    // Starts a run and waits for its end; true when it ended complete.
    bool RunToEnd(int timeoutMs = 20000)
    {
        QSignalSpy spy(window.get(), &TMainFrm::runEnded);
        if (!window->Sequencer().RozpocznijTestyBtnClick())
            return false;
        // The signal may already have fired while the start call ran, so the spy is checked before
        // waiting.
        if (spy.isEmpty() && !spy.wait(timeoutMs))
            ADD_FAILURE() << "the run did not end";
        // The signal's first argument says whether the run ended complete; a refused start or a
        // timeout counts as incomplete.
        return !spy.isEmpty() && spy.takeFirst().at(0).toBool();
    }

    template <typename T> T* Find(const QString& name) const
    {
        T* widget = window->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    PictureButton* Button(const QString& name) const { return Find<PictureButton>(name); }
    QLabel* Label(const QString& name) const { return Find<QLabel>(name); }
    // Sends a pointer movement to a control, as the window system would.
    void MoveOver(QWidget* widget) const;

    QTemporaryDir folder;
    FakeSkin skin;
    std::unique_ptr<TMainFrm> window;
    TestUnits units;
    FakeRam ram;
    FakeDisk disk;
    Fake2d gfx1{16};
    Fake2d gfx2{17};
    Fake3d gfx3[3] = {Fake3d{18}, Fake3d{19}, Fake3d{20}};
    int cleanUps = 0;
};
