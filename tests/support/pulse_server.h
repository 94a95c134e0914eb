// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace zelvora::test {

// A private PulseAudio server with one null sink, and a recorder on that sink's monitor:
// what the game plays ends up, sample for sample, in the recording.
class PulseServer {
public:
    static constexpr int Rate = 44100;
    static constexpr const char* Sink = "zelvora_test_sink";

    PulseServer();
    ~PulseServer();

    // Starts the server and points this process's PulseAudio clients at it.
    bool start();
    // Kills the server; its socket stays behind and refuses connections.
    void kill();
    // Stops the server (SIGSTOP), a hung server: connections are still taken into the kernel's
    // queue, and nothing is ever answered; resume() lets it go on.
    void suspend();
    void resume();
    // The server's process, for a signal from another thread (the object is not thread-safe).
    qint64 processId() const;
    // How many clients with this application name are connected; -1 when the server cannot
    // be asked.
    int clientsNamed(const QString& applicationName) const;
    QString serverAddress() const;

    // Counts the playback streams the server opens from now on (each sound is one); false when
    // the count cannot be started. A kill ends it; start it again on the new server.
    bool startCountingStreams();
    int streamsStarted();

    bool startRecording();
    // How many milliseconds of sound the recorder has written so far.
    int recordedMs() const;
    // Stops the recorder; the mono 16-bit samples it took.
    QByteArray stopRecording();

private:
    QTemporaryDir dir_;
    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QProcess> recorder_;
    std::unique_ptr<QProcess> subscriber_;
    QByteArray events_;
};

// Loudness of a recording in 10 ms windows.
class RecordingAnalysis {
public:
    static constexpr int WindowSamples = PulseServer::Rate / 100;
    // Full scale is 1.0; about -40 dBFS counts as sound.
    static constexpr double AudibleRms = 0.01;

    explicit RecordingAnalysis(const QByteArray& samples);
    double peak() const { return peak_; }
    // From the first to the last audible window, in milliseconds; 0 for silence.
    int audibleSpanMs() const { return audibleSpanMs_; }
    // Where the audible part begins and ends, in milliseconds from the recording's start.
    int firstAudibleMs() const { return firstAudibleMs_; }
    int lastAudibleMs() const { return lastAudibleMs_; }

private:
    double peak_ = 0;
    int audibleSpanMs_ = 0;
    int firstAudibleMs_ = -1;
    int lastAudibleMs_ = -1;
};

}  // namespace zelvora::test
