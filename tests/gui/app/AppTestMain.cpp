#include "app/Dialogs.h"
#include "app/StartUp.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Window tests need an application object and a display (Xvfb in the suite).
// The user store goes to a scratch folder, and message boxes to standard error.
int main(int argc, char** argv)
{
    QTemporaryDir scratch;
    qputenv("XDG_CONFIG_HOME", scratch.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", scratch.path().toUtf8());
    QApplication app(argc, argv);
    StartUp::NameApplication();
    Dialogs::SetUnattended(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
