// SPDX-License-Identifier: MIT
#include <cstdlib>

#include <QApplication>
#include <QString>

#include <gtest/gtest.h>

namespace {

// The offscreen platform cannot pass a fixed size on to a window manager and says so for every
// window; that note is noise here, everything else still prints.
QtMessageHandler defaultHandler = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QStringLiteral("propagateSizeHints"))) {
        return;
    }
    defaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv)
{
    defaultHandler = qInstallMessageHandler(quietHandler);
    // Test discovery runs this binary too, outside ctest's environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
