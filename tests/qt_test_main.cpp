// SPDX-License-Identifier: MIT
// The main of every Qt test program: one application object, on the offscreen platform unless
// the environment names another, so that test discovery works without a display too.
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
