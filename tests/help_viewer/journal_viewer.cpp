// SPDX-License-Identifier: MIT
// zelvora-help-journal: the viewer as the game starts it, built from the viewer's own parts,
// with a journal of what it did ("started" and its process id, then each request with its
// answer and the window's title), so that tests can watch the real viewer from outside. The
// requests and answers pass through a tap on their way between the game and the viewer's
// server, which knows nothing of it.
#include <QApplication>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "help/help_protocol.h"
#include "help_viewer/help_server.h"
#include "help_viewer/help_viewer.h"
#include "platform/display_check.h"
#include "platform/document_locator.h"
#include "tests/support/help_journal.h"

namespace {

using zelvora::HelpProtocol;

// Appends what has arrived on fd to buffer; false at end-of-file or on an error.
bool readInto(int fd, QByteArray& buffer)
{
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            buffer.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && errno == EAGAIN;
    }
}

void writeAll(int fd, const QByteArray& data)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        const ssize_t n =
            ::write(fd, data.constData() + sent, static_cast<std::size_t>(data.size() - sent));
        if (n > 0)
            sent += n;
        else if (n < 0 && errno != EINTR)
            return;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (!zelvora::DisplayCheck::prepare("zelvora-help"))
        return zelvora::DisplayCheck::ExitCode;
    const auto game = zelvora::HelpServer::takeStandardStreams();
    int toServer[2];
    int fromServer[2];
    if (!game || pipe2(toServer, O_CLOEXEC) != 0 || pipe2(fromServer, O_CLOEXEC) != 0)
        return 2;
    for (const int tapped : {game->first, fromServer[0]})
        fcntl(tapped, F_SETFL, fcntl(tapped, F_GETFL) | O_NONBLOCK);
    QApplication app(argc, argv);
    zelvora::DisplayCheck::done();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    zelvora::HelpViewer viewer(
        zelvora::DocumentLocator(zelvora::DocumentLocator::defaultDirectories()));
    zelvora::HelpServer server(viewer, toServer[0], fromServer[1]);
    const zelvora::HelpJournal journal = zelvora::HelpJournal::fromEnvironment();
    journal.record({QStringLiteral("started"), QString::number(getpid())});

    // Requests passed on and not answered yet, oldest first.
    QList<QStringList> asked;
    QByteArray requests;
    QByteArray answers;
    QSocketNotifier fromGame(game->first, QSocketNotifier::Read);
    QObject::connect(&fromGame, &QSocketNotifier::activated, [&] {
        const bool open = readInto(game->first, requests);
        QStringList request;
        while (HelpProtocol::take(requests, request) == HelpProtocol::Take::Frame) {
            asked << request;
            writeAll(toServer[1], HelpProtocol::encode(request));
        }
        // The game's end reaches the server as it would without the tap.
        if (!open) {
            fromGame.setEnabled(false);
            ::close(toServer[1]);
        }
    });
    const auto passAnswers = [&] {
        readInto(fromServer[0], answers);
        QStringList answer;
        while (HelpProtocol::take(answers, answer) == HelpProtocol::Take::Frame) {
            QStringList event = asked.isEmpty() ? QStringList() : asked.takeFirst();
            const QString verb = event.value(0);
            event << answer.value(0);
            if (answer.value(0) == QLatin1String(HelpProtocol::Ok)
                && verb != QLatin1String(HelpProtocol::Quit)
                && verb != QLatin1String(HelpProtocol::Place))
                event << viewer.windowTitle();
            journal.record(event);
            writeAll(game->second, HelpProtocol::encode(answer));
        }
    };
    QSocketNotifier fromViewer(fromServer[0], QSocketNotifier::Read);
    QObject::connect(&fromViewer, &QSocketNotifier::activated, passAnswers);
    // The answer to quit is in the pipe already: passed on before the viewer ends.
    QObject::connect(&server, &zelvora::HelpServer::finished, [&] {
        passAnswers();
        QCoreApplication::quit();
    });
    return app.exec();
}
