// SPDX-License-Identifier: MIT
// The game's side of help in a process of its own, for tests that run it as another user: asks
// for one document through the real help client and the viewer's test build, then quits it.
#include <QCoreApplication>

#include "app/help_client.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    zelvora::HelpClient client(QCoreApplication::applicationDirPath(),
                               QStringLiteral("zelvora-help-journal"));
    client.showHelpFile(QString::fromLocal8Bit(argv[1]));
    client.quit();
    return 0;
}
