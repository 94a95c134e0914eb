// SPDX-License-Identifier: MIT
// zelvora-help-journal: the viewer as the game starts it, built from the viewer's own parts,
// plus a journal of what it did ("started" and its process id, then each request with its
// answer and the window's title), so that tests can watch the real viewer from outside.
#include <QApplication>
#include <QGuiApplication>

#include <unistd.h>

#include "help_viewer/help_server.h"
#include "help_viewer/help_viewer.h"
#include "platform/display_check.h"
#include "platform/document_locator.h"
#include "tests/support/help_journal.h"

int main(int argc, char** argv)
{
    if (!zelvora::DisplayCheck::prepare("zelvora-help"))
        return zelvora::DisplayCheck::ExitCode;
    const auto streams = zelvora::HelpServer::takeStandardStreams();
    if (!streams)
        return 2;
    QApplication app(argc, argv);
    zelvora::DisplayCheck::done();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    zelvora::HelpViewer viewer(
        zelvora::DocumentLocator(zelvora::DocumentLocator::defaultDirectories()));
    zelvora::HelpServer server(viewer, streams->first, streams->second);
    const zelvora::HelpJournal journal = zelvora::HelpJournal::fromEnvironment();
    journal.record({QStringLiteral("started"), QString::number(getpid())});
    QObject::connect(&server, &zelvora::HelpServer::noted,
                     [&journal](const QStringList& event) { journal.record(event); });
    QObject::connect(&server, &zelvora::HelpServer::finished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    return app.exec();
}
