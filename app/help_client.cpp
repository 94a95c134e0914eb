// SPDX-License-Identifier: MIT
#include "app/help_client.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "help/help_documents.h"
#include "help/help_protocol.h"
#include "help/local_connection.h"
#include "platform/document_locator.h"

namespace zelvora {

namespace {

void complain(const QString& text)
{
    std::fprintf(stderr, "zelvora: %s\n", qPrintable(text));
}

// In the viewer's child between fork and exec: every descriptor but the standard streams is
// closed by the exec. Libraries (the sound backend's files, its server connection and shared
// memory) open theirs without close-on-exec, and the viewer has no use for any of them.
// Marking rather than closing keeps QProcess's own pipe, which reports a failed exec, working
// until the exec. Only async-signal-safe calls here.
void closeOnExecAbove(int standardStreams, rlim_t limit)
{
    if (close_range(standardStreams, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    // Kernels before 5.11.
    for (rlim_t fd = standardStreams; fd < limit; ++fd) {
        const int flags = fcntl(static_cast<int>(fd), F_GETFD);
        if (flags >= 0)
            fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
    }
}

}  // namespace

HelpClient::HelpClient(QString viewerDirectory, QString viewerProgram)
    : viewerDirectory_(std::move(viewerDirectory)), viewerProgram_(std::move(viewerProgram))
{}

HelpClient::~HelpClient()
{
    dropConnection();
    stopViewer();
}

QString HelpClient::gameHelpPath(const QString& programDirectory)
{
    const QStringList dirs = DocumentLocator::directoriesOf(programDirectory);
    const QString name = QLatin1String(GameHelpDocument);
    return DocumentLocator(dirs).resolve(name).value_or(dirs.last() + QLatin1Char('/') + name);
}

std::optional<std::string> HelpClient::jumpCommand(const char* topic)
{
    char buffer[JumpBufferSize];
    const int length = std::snprintf(buffer, sizeof buffer, JumpTemplate, topic);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer)
        return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(length));
}

void HelpClient::showHelpFile(const QString& fileName)
{
    helpFile_ = fileName;
    if (!request({QLatin1String(HelpProtocol::Contents), helpFile_}, Start::IfNeeded, Place::Tell))
        return;
    const auto jump = jumpCommand("");
    if (!jump)
        return;
    request({QLatin1String(HelpProtocol::Command), helpFile_, QString::fromStdString(*jump)},
            Start::IfNeeded);
}

void HelpClient::context(int contextId)
{
    request({QLatin1String(HelpProtocol::Context), helpFile_, QString::number(contextId)},
            Start::IfNeeded, Place::Tell);
}

void HelpClient::quit()
{
    if (!connectToViewer(Start::Never)) {
        stopViewer();
        return;
    }
    request({QLatin1String(HelpProtocol::Quit), helpFile_}, Start::Never);
    dropConnection();
    if (viewer_ && !viewer_->waitForFinished(QuitWaitMs))
        stopViewer();
}

qint64 HelpClient::viewerProcessId() const
{
    return viewer_ && viewer_->state() != QProcess::NotRunning ? viewer_->processId() : 0;
}

QString HelpClient::socketPath()
{
    if (!socketPath_)
        socketPath_ = HelpProtocol::socketPath(getpid(), &socketProblem_);
    return *socketPath_;
}

bool HelpClient::request(const QStringList& fields, Start start, Place place)
{
    // A request closed unanswered is tried again: its viewer may have died since the last one,
    // or be dying, its socket still taking connections while its threads end.
    for (int attempt = 0;; ++attempt) {
        if (!connectToViewer(start))
            return false;
        QStringList answer;
        Exchange outcome = Exchange::Answered;
        // On the same connection, just before: a viewer that cannot use the place still
        // serves the request, so its answer does not matter.
        if (place == Place::Tell && gamePlace_)
            outcome = exchange({QLatin1String(HelpProtocol::Place), helpFile_,
                                HelpProtocol::rectField(gamePlace_->frame),
                                HelpProtocol::rectField(gamePlace_->client),
                                HelpProtocol::rectField(gamePlace_->board)},
                               answer);
        if (outcome == Exchange::Answered)
            outcome = exchange(fields, answer);
        if (outcome == Exchange::Answered)
            return answer.value(0) == QLatin1String(HelpProtocol::Ok);
        dropConnection();
        if (outcome == Exchange::Closed && attempt < 2) {
            if (viewer_)
                viewer_->waitForFinished(EndingWaitMs);
            continue;
        }
        // Dead, hung or confused: forget this viewer, the next request starts a new one.
        complain(outcome == Exchange::Closed
                     ? QStringLiteral("the help viewer closed the connection without answering")
                     : QStringLiteral("the help viewer did not answer in time and was stopped"));
        stopViewer();
        return false;
    }
}

HelpClient::Exchange HelpClient::exchange(const QStringList& fields, QStringList& answer)
{
    const QByteArray frame = HelpProtocol::encode(fields);
    const QDeadlineTimer deadline(AnswerTimeoutMs);
    auto failure = [](LocalConnection::Status status) {
        return status == LocalConnection::Status::Closed ? Exchange::Closed : Exchange::NoAnswer;
    };
    if (const auto written = socket_->writeAll(frame, deadline);
        written != LocalConnection::Status::Done)
        return failure(written);
    QByteArray buffer;
    for (;;) {
        const HelpProtocol::Take taken = HelpProtocol::take(buffer, answer);
        if (taken == HelpProtocol::Take::Frame)
            return Exchange::Answered;
        if (taken == HelpProtocol::Take::Malformed)
            return Exchange::NoAnswer;
        if (const auto read = socket_->readSome(buffer, deadline);
            read != LocalConnection::Status::Done)
            return failure(read);
    }
}

bool HelpClient::connectToViewer(Start start)
{
    // A viewer that has gone leaves the connection closed: notice it before writing to it.
    if (socket_ && socket_->isOpen() && !HelpProtocol::peerHasClosed(socket_->descriptor())) {
        socket_->discardPending();
        return true;
    }
    dropConnection();
    if (tryConnect())
        return true;
    if (start == Start::Never)
        return false;
    return startViewer();
}

bool HelpClient::tryConnect()
{
    const QString path = socketPath();
    if (path.isEmpty())
        return false;
    auto socket = std::make_unique<LocalConnection>();
    if (!socket->connectTo(path, ConnectTimeoutMs))
        return false;
    // The private directory already keeps others out; this also catches a socket that is
    // not served by this user.
    const auto uid = HelpProtocol::peerUid(socket->descriptor());
    if (!uid || *uid != getuid())
        return false;
    socket_ = std::move(socket);
    return true;
}

bool HelpClient::startViewer()
{
    stopViewer();
    const QString path = socketPath();
    if (path.isEmpty()) {
        complain(QStringLiteral("help is unavailable: ") + socketProblem_);
        return false;
    }
    viewer_ = new QProcess;
    // Our own copy beside the game, never one found through PATH.
    viewer_->setProgram(QDir(viewerDirectory_).absoluteFilePath(viewerProgram_));
    viewer_->setArguments(HelpProtocol::viewerArguments(path, getpid()));
    viewer_->setProcessChannelMode(QProcess::ForwardedChannels);
    viewer_->setStandardInputFile(QProcess::nullDevice());
    rlimit files{};
    const rlim_t limit = getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
        ? files.rlim_cur
        : 65536;
    viewer_->setChildProcessModifier([limit] { closeOnExecAbove(STDERR_FILENO + 1, limit); });
    viewer_->start();
    if (!viewer_->waitForStarted(StartTimeoutMs)) {
        complain(QStringLiteral("cannot start the help viewer ") + viewer_->program()
                 + QStringLiteral(": ") + viewer_->errorString());
        stopViewer();
        return false;
    }
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (!deadline.hasExpired()) {
        if (tryConnect())
            return true;
        if (viewer_->waitForFinished(20)) {
            // A viewer that exits by itself has said why on the shared standard error.
            if (viewer_->exitStatus() == QProcess::CrashExit)
                complain(QStringLiteral("the help viewer crashed while starting"));
            stopViewer();
            return false;
        }
    }
    complain(QStringLiteral("the help viewer did not start listening in time and was stopped"));
    stopViewer();
    return false;
}

void HelpClient::dropConnection()
{
    socket_.reset();
}

void HelpClient::stopViewer()
{
    if (!viewer_)
        return;
    if (viewer_->state() != QProcess::NotRunning) {
        viewer_->kill();
        viewer_->waitForFinished(QuitWaitMs);
    }
    const bool gone = viewer_->state() == QProcess::NotRunning;
    delete viewer_;
    viewer_ = nullptr;
    // A viewer that was killed or crashed could not remove its socket; nobody serves it now.
    // One that left because another viewer serves the socket leaves it to that one.
    const QByteArray path = QFile::encodeName(socketPath());
    struct stat st {};
    if (gone && !path.isEmpty() && lstat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode)
        && !LocalConnection::answersAt(socketPath()))
        ::unlink(path.constData());
}

}  // namespace zelvora
