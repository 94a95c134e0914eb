// SPDX-License-Identifier: MIT
// The app tests need a Qt application object: the viewer's widgets, and the program directory
// that the help client and the data lookup start from. Offscreen unless a test says otherwise.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
