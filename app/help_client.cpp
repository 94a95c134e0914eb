// SPDX-License-Identifier: MIT
#include "app/help_client.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>

#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

#include "help/help_documents.h"
#include "help/help_protocol.h"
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
    if (viewerRunning() && request({QLatin1String(HelpProtocol::Quit), helpFile_}, Start::Never)) {
        viewer_->closeWriteChannel();
        if (viewer_->waitForFinished(QuitWaitMs))
            viewer_.reset();
    }
    stopViewer();
}

bool HelpClient::viewerRunning() const
{
    return viewer_ && viewer_->state() == QProcess::Running;
}

bool HelpClient::request(const QStringList& fields, Start start, Place place)
{
    // A viewer that has died since the last request is noticed only now: one new viewer is
    // started in its place.
    for (int attempt = 0;; ++attempt) {
        if (!viewerRunning() && (start == Start::Never || !startViewer()))
            return false;
        QStringList answer;
        Exchange outcome = Exchange::Answered;
        // Just before: a viewer that cannot use the place still serves the request, so its
        // answer does not matter.
        if (place == Place::Tell && gamePlace_)
            outcome = exchange(QStringList{QLatin1String(HelpProtocol::Place), helpFile_}
                                   + HelpProtocol::placeFields(*gamePlace_),
                               answer);
        if (outcome == Exchange::Answered)
            outcome = exchange(fields, answer);
        if (outcome == Exchange::Answered)
            return answer.value(0) == QLatin1String(HelpProtocol::Ok);
        const bool starting = !answered_;
        if (outcome == Exchange::Ended && !starting && attempt == 0) {
            stopViewer();
            continue;
        }
        // A viewer that ended by itself while starting has said why on the shared standard
        // error, unless it crashed.
        if (outcome == Exchange::NoAnswer)
            complain(
                starting
                    ? QStringLiteral("the help viewer did not start in time and was stopped")
                    : QStringLiteral("the help viewer did not answer in time and was stopped"));
        else if (viewer_->exitStatus() == QProcess::CrashExit)
            complain(starting ? QStringLiteral("the help viewer crashed while starting")
                              : QStringLiteral("the help viewer ended without answering"));
        stopViewer();
        return false;
    }
}

HelpClient::Exchange HelpClient::exchange(const QStringList& fields, QStringList& answer)
{
    const QDeadlineTimer deadline(answered_ ? AnswerTimeoutMs : StartTimeoutMs);
    viewer_->write(HelpProtocol::encode(fields));
    for (;;) {
        received_ += viewer_->readAllStandardOutput();
        const HelpProtocol::Take taken = HelpProtocol::take(received_, answer);
        if (taken == HelpProtocol::Take::Frame) {
            answered_ = true;
            return Exchange::Answered;
        }
        if (taken == HelpProtocol::Take::Malformed)
            return Exchange::NoAnswer;
        if (viewer_->state() != QProcess::Running)
            return Exchange::Ended;
        if (deadline.hasExpired())
            return Exchange::NoAnswer;
        viewer_->waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    }
}

bool HelpClient::startViewer()
{
    stopViewer();
    viewer_ = std::make_unique<QProcess>();
    // Our own copy beside the game, never one found through PATH.
    viewer_->setProgram(QDir(viewerDirectory_).absoluteFilePath(viewerProgram_));
    viewer_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    rlimit files{};
    const rlim_t limit = getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
        ? files.rlim_cur
        : 65536;
    viewer_->setChildProcessModifier([limit] { closeOnExecAbove(STDERR_FILENO + 1, limit); });
    viewer_->start(QIODevice::ReadWrite);
    if (!viewer_->waitForStarted(StartTimeoutMs)) {
        complain(QStringLiteral("cannot start the help viewer ") + viewer_->program()
                 + QStringLiteral(": ") + viewer_->errorString());
        stopViewer();
        return false;
    }
    answered_ = false;
    received_.clear();
    return true;
}

void HelpClient::stopViewer()
{
    if (viewer_ && viewer_->state() != QProcess::NotRunning) {
        viewer_->kill();
        viewer_->waitForFinished(QuitWaitMs);
    }
    viewer_.reset();
}

}  // namespace zelvora
