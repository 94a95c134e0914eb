// SPDX-License-Identifier: MIT
#include "help_viewer/help_server.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include "help/help_protocol.h"
#include "help_viewer/help_viewer.h"

namespace zelvora {

HelpServer::HelpServer(HelpViewer& viewer, int requests, int answers, QObject* parent)
    : QObject(parent), viewer_(viewer), answers_(answers),
      requests_(requests, QSocketNotifier::Read)
{
    // With the descriptor non-blocking, a wake-up that finds nothing to read fails with EAGAIN,
    // which readRequests passes over, instead of stalling the viewer's event loop.
    const int flags = fcntl(requests, F_GETFL);
    if (flags >= 0)
        fcntl(requests, F_SETFL, flags | O_NONBLOCK);
    connect(&requests_, &QSocketNotifier::activated, this, &HelpServer::readRequests);
}

std::optional<std::pair<int, int>> HelpServer::takeStandardStreams()
{
    // A game that has gone makes a write fail rather than end the viewer by signal.
    std::signal(SIGPIPE, SIG_IGN);
    // Numbered from 3 upward, the copies cannot land on a standard descriptor, even one that was
    // closed at the start.
    const int requests = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int answers = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // The copies are checked before dup2 replaces descriptors 0 and 1: if one failed, the game's
    // streams stay where they were.
    const bool moved = requests >= 0 && answers >= 0 && nothing >= 0
        && dup2(nothing, STDIN_FILENO) >= 0 && dup2(STDERR_FILENO, STDOUT_FILENO) >= 0;
    if (nothing >= 0)
        ::close(nothing);
    if (!moved)
        return std::nullopt;
    return std::pair{requests, answers};
}

// Reads once per activation; the notifier fires again while bytes wait. A 5000-byte request needs
// at least two activations, its start kept in pending_, while several short ones in one chunk are
// answered in order.
void HelpServer::readRequests()
{
    char chunk[4096];
    const ssize_t n = ::read(static_cast<int>(requests_.socket()), chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    // Zero is end-of-file; any other error ends the viewer alike, dropping a half-received
    // request.
    if (n <= 0) {
        end();
        return;
    }
    pending_.append(chunk, n);
    QStringList request;
    for (;;) {
        const HelpProtocol::Take taken = HelpProtocol::take(pending_, request);
        if (taken == HelpProtocol::Take::Incomplete)
            return;
        // The game never sends one: whatever writes this is no game of ours.
        if (taken == HelpProtocol::Take::Malformed) {
            end();
            return;
        }
        // The answer goes out before quitting_ is looked at, so a quit is still answered; requests
        // behind it in the buffer are not carried out.
        const QString answer = carryOut(request);
        if (!send(HelpProtocol::encode({answer})) || quitting_) {
            end();
            return;
        }
    }
}

// A missing field reads as an empty string, so the sizes can be checked afterwards. An unknown
// verb or a wrong count is answered as Failed and the viewer goes on.
QString HelpServer::carryOut(const QStringList& request)
{
    const QString verb = request.value(0);
    const QString file = request.value(1);
    const QString argument = request.value(2);
    bool done = false;
    if (request.size() == 2 && verb == QLatin1String(HelpProtocol::Contents)) {
        done = viewer_.showContents(file);
    } else if (request.size() == 3 && verb == QLatin1String(HelpProtocol::Command)) {
        done = viewer_.runCommand(file, argument);
    } else if (request.size() == 3 && verb == QLatin1String(HelpProtocol::Context)) {
        done = viewer_.showContext(file, argument);
    } else if (verb == QLatin1String(HelpProtocol::Place)) {
        const auto place = HelpProtocol::placeFromFields(request.mid(2));
        done = place.has_value();
        if (done)
            viewer_.setGamePlace(*place);
    } else if (request.size() == 2 && verb == QLatin1String(HelpProtocol::Quit)) {
        viewer_.close();
        quitting_ = done = true;
    }
    return QLatin1String(done ? HelpProtocol::Ok : HelpProtocol::Failed);
}

// A write may take only part: if 4 of 10 bytes went, the next starts at byte 4. With SIGPIPE
// ignored, a closed pipe returns false here.
bool HelpServer::send(const QByteArray& data)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::write(answers_, data.constData() + sent,
                                  static_cast<std::size_t>(data.size() - sent));
        if (n > 0)
            sent += n;
        else if (n < 0 && errno != EINTR)
            return false;
    }
    return true;
}

void HelpServer::end()
{
    // Once only: end-of-file stays readable.
    if (std::exchange(ended_, true))
        return;
    // The main program quits through a queued connection, so the event loop may turn again before
    // it ends.
    requests_.setEnabled(false);
    emit finished();
}

}  // namespace zelvora
