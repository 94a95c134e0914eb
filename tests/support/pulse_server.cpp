// SPDX-License-Identifier: MIT
#include "tests/support/pulse_server.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>
#include <QtEndian>

#include <cmath>
#include <csignal>
#include <cstdint>

#include "tests/support/test_support.h"

namespace zelvora::test {

// Runs PulseAudio and its command-line tools as child processes around one temporary directory,
// which holds the server's socket, its log and the raw recording. start() has to succeed first,
// since the stream counter and the recorder connect to the address it brings up. Counting reads
// the event text of a running pactl; recording lets parec write a file that recordedMs() measures
// and stopRecording() reads back. RecordingAnalysis relies on the format asked of parec: 16-bit
// little-endian, mono, at Rate.
PulseServer::PulseServer() = default;

PulseServer::~PulseServer()
{
    if (subscriber_) {
        subscriber_->kill();
        subscriber_->waitForFinished(2000);
    }
    if (recorder_) {
        recorder_->kill();
        recorder_->waitForFinished(2000);
    }
    kill();
}

QString PulseServer::serverAddress() const
{
    return QStringLiteral("unix:") + dir_.filePath(QStringLiteral("native"));
}

bool PulseServer::start()
{
    if (!dir_.isValid())
        return false;
    server_ = std::make_unique<QProcess>();
    endWithThisProcess(*server_);
    server_->setProcessChannelMode(QProcess::MergedChannels);
    server_->setStandardOutputFile(dir_.filePath(QStringLiteral("server.log")));
    server_->start(QStringLiteral(ZELVORA_PRIVATE_PULSEAUDIO),
                   {dir_.path(), QLatin1String(Sink), QString::number(Rate), QStringLiteral("1")});
    if (!server_->waitForStarted(5000))
        return false;
    // A socket file can outlive a killed server, so only an accepted connection counts as up, not
    // the file's presence.
    const bool up = waitUntil(
        [&] {
            QLocalSocket probe;
            probe.connectToServer(dir_.filePath(QStringLiteral("native")));
            return probe.waitForConnected(100);
        },
        10000);
    if (!up)
        return false;
    // Set only once the server answers, so a failed start leaves the environment as it was.
    qputenv("PULSE_SERVER", serverAddress().toUtf8());
    qputenv("PULSE_RUNTIME_PATH",
            QFile::encodeName(dir_.filePath(QStringLiteral("client-runtime"))));
    return true;
}

void PulseServer::kill()
{
    // Without a subscriber streamsStarted() returns 0 until counting is started again; a recorder
    // is left for stopRecording() or the destructor.
    if (subscriber_) {
        subscriber_->kill();
        subscriber_->waitForFinished(2000);
        subscriber_.reset();
    }
    if (!server_)
        return;
    server_->kill();
    server_->waitForFinished(5000);
    server_.reset();
}

void PulseServer::suspend()
{
    if (server_)
        ::kill(static_cast<pid_t>(server_->processId()), SIGSTOP);
}

qint64 PulseServer::processId() const
{
    // 0 means no server; never hand it to the system's kill(), which takes 0 for the caller's
    // whole process group.
    return server_ ? server_->processId() : 0;
}

void PulseServer::resume()
{
    if (server_)
        ::kill(static_cast<pid_t>(server_->processId()), SIGCONT);
}

int PulseServer::clientsNamed(const QString& applicationName) const
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("--server=") + serverAddress(), QStringLiteral("list"),
                 QStringLiteral("clients")});
    // A suspended server does not answer pactl, so this waits the full 10 seconds and gives -1,
    // kept apart from 0 clients.
    if (!pactl.waitForFinished(10000) || pactl.exitCode() != 0)
        return -1;
    const QByteArray wanted = QByteArray("application.name = \"") + applicationName.toUtf8() + '"';
    int count = 0;
    for (const QByteArray& line : pactl.readAllStandardOutput().split('\n'))
        count += line.trimmed() == wanted ? 1 : 0;
    return count;
}

bool PulseServer::startCountingStreams()
{
    events_.clear();
    subscriber_ = std::make_unique<QProcess>();
    endWithThisProcess(*subscriber_);
    subscriber_->start(
        QStringLiteral("pactl"),
        {QStringLiteral("--server=") + serverAddress(), QStringLiteral("subscribe")});
    if (!subscriber_->waitForStarted(5000))
        return false;
    // The subscription is in place once a change made after it is reported; the sink's
    // volume goes back and forth, since setting it to what it is changes nothing.
    int volume = 100;
    return waitUntil(
        [&] {
            volume = volume == 100 ? 99 : 100;
            QProcess::execute(QStringLiteral("pactl"),
                              {QStringLiteral("--server=") + serverAddress(),
                               QStringLiteral("set-sink-volume"), QLatin1String(Sink),
                               QStringLiteral("%1%").arg(volume)});
            streamsStarted();
            // The '#' keeps "on sink-input #" from matching: only an event of a sink shows that
            // the volume change was reported.
            return events_.contains("on sink #");
        },
        10000);
}

int PulseServer::streamsStarted()
{
    if (!subscriber_)
        return 0;
    subscriber_->waitForReadyRead(10);
    // Output is kept across calls, since a read may end in the middle of an event line. The result
    // is the total since counting began, without streams whose event has not arrived yet.
    events_ += subscriber_->readAllStandardOutput();
    return static_cast<int>(events_.count("Event 'new' on sink-input"));
}

bool PulseServer::startRecording()
{
    recorder_ = std::make_unique<QProcess>();
    endWithThisProcess(*recorder_);
    recorder_->setStandardOutputFile(dir_.filePath(QStringLiteral("recording.raw")));
    recorder_->start(QStringLiteral("parec"),
                     {QStringLiteral("--server=") + serverAddress(),
                      QStringLiteral("--device=%1.monitor").arg(QLatin1String(Sink)),
                      QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                      QStringLiteral("--rate=%1").arg(Rate), QStringLiteral("--channels=1"),
                      QStringLiteral("--latency-msec=20")});
    if (!recorder_->waitForStarted(5000))
        return false;
    // Let the recording stream get going before anything is played.
    QThread::msleep(300);
    return true;
}

int PulseServer::recordedMs() const
{
    const qint64 bytes = QFileInfo(dir_.filePath(QStringLiteral("recording.raw"))).size();
    // Two bytes make a sample: 88200 bytes are 44100 samples, or 1000 ms.
    return static_cast<int>(bytes / 2 * 1000 / Rate);
}

QByteArray PulseServer::stopRecording()
{
    if (!recorder_)
        return {};
    // Whatever is still on its way through the null sink.
    QThread::msleep(1000);
    // The recorder is asked to end, and waited for, before the file is read, so that it can still
    // write what it holds.
    recorder_->terminate();
    recorder_->waitForFinished(3000);
    recorder_.reset();
    QFile file(dir_.filePath(QStringLiteral("recording.raw")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

RecordingAnalysis::RecordingAnalysis(const QByteArray& samples)
{
    const qsizetype count = samples.size() / 2;
    int first = -1;
    int last = -1;
    // Only full windows count: 1000 samples give two of 441, and the last 118 touch neither the
    // loudness nor the peak.
    for (qsizetype start = 0, window = 0; start + WindowSamples <= count;
         start += WindowSamples, ++window) {
        double sum = 0;
        for (qsizetype i = start; i < start + WindowSamples; ++i) {
            const double v = qFromLittleEndian<std::int16_t>(samples.constData() + 2 * i) / 32768.0;
            sum += v * v;
            peak_ = std::max(peak_, std::abs(v));
        }
        // The window is judged as a whole: one sample of 0.2 among 440 zeros gives 0.2 / 21, about
        // 0.0095, and stays silent.
        if (std::sqrt(sum / WindowSamples) >= AudibleRms) {
            if (first < 0)
                first = static_cast<int>(window);
            last = static_cast<int>(window);
        }
    }
    // With windows 30 to 49 audible the span is 200 ms, from 300 to 500, and quiet windows in
    // between are included. Silence gives 0, -1 and -1.
    audibleSpanMs_ = first < 0 ? 0 : (last - first + 1) * 10;
    firstAudibleMs_ = first < 0 ? -1 : first * 10;
    lastAudibleMs_ = last < 0 ? -1 : (last + 1) * 10;
}

}  // namespace zelvora::test
