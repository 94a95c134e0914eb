// SPDX-License-Identifier: MIT
// A game that asks its viewer (the viewer's test build) for one document and then waits to be
// ended from outside, never telling the viewer to quit: the viewer must see its game go.
#include <QCoreApplication>

#include <unistd.h>

#include "app/help_client.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    zelvora::HelpClient client(QCoreApplication::applicationDirPath(),
                               QStringLiteral("zelvora-help-journal"));
    client.showHelpFile(QString::fromLocal8Bit(argv[1]));
    for (;;)
        pause();
}
