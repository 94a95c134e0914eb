// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "help/help_protocol.h"

class QProcess;

namespace zelvora {

class LocalConnection;

// The game's side of the help viewer: holds the current help file and makes the help
// requests. The viewer, zelvora-help from the game's own directory, is started at the first
// request that needs it, told where to listen, and then talked to over a private local
// socket. Every wait is bounded, so a dead or hung viewer can hold the game only for moments;
// a viewer that died is started again at the next request. When help cannot be had, one line
// on standard error says why.
class HelpClient {
public:
    static constexpr const char* ViewerProgram = "zelvora-help";
    // The jump macro for a topic: an empty document name stands for the current document.
    static constexpr const char* JumpTemplate = "JumpID(\"\",\"%s\")";
    // Room for 255 characters and the terminating zero.
    static constexpr std::size_t JumpBufferSize = 256;

    static constexpr int ConnectTimeoutMs = 1000;
    // A new viewer is a new Qt program: give it time to come up.
    static constexpr int StartTimeoutMs = 10000;
    static constexpr int AnswerTimeoutMs = 5000;
    static constexpr int QuitWaitMs = 2000;
    // How long a viewer that closed a request unanswered is given to end before the next try.
    static constexpr int EndingWaitMs = 500;

    // viewerDirectory holds the viewer; the game passes its own directory.
    explicit HelpClient(QString viewerDirectory,
                        QString viewerProgram = QString::fromLatin1(ViewerProgram));
    ~HelpClient();
    HelpClient(const HelpClient&) = delete;
    HelpClient& operator=(const HelpClient&) = delete;

    // The fixed absolute path of the game's help document: the first copy found where the
    // game looks for its data files, else where it is installed.
    static QString gameHelpPath(const QString& programDirectory);
    // JumpTemplate filled with topic, or nothing when it would not fit the buffer.
    static std::optional<std::string> jumpCommand(const char* topic);

    void setHelpFile(const QString& fileName) { helpFile_ = fileName; }
    const QString& helpFile() const { return helpFile_; }

    // Makes fileName the current help file, asks for its contents and, only when the viewer
    // reports success, sends the empty jump.
    void showHelpFile(const QString& fileName);
    // Asks for a context of the current help file.
    void context(int contextId);
    // Where the game's window is now; told to the viewer before each request that may open it,
    // so it opens beside the game. Nothing is told while none is set.
    void setGamePlace(std::optional<GameWindowPlace> place) { gamePlace_ = std::move(place); }
    // Tells a running viewer to quit, naming the current help file; starts none.
    void quit();

    // The viewer this client started, 0 when none is running.
    qint64 viewerProcessId() const;
    // Where the viewer of this game listens, worked out at the first call; empty when no
    // private directory can hold it.
    QString socketPath();

private:
    enum class Start { IfNeeded, Never };
    // Whether the game's place goes before the request.
    enum class Place { Tell, Omit };
    // How one request went: answered, the viewer's end closed, or no answer in time.
    enum class Exchange { Answered, Closed, NoAnswer };

    // The viewer's answer: true for success, false for failure or no answer.
    bool request(const QStringList& fields, Start start, Place place = Place::Omit);
    Exchange exchange(const QStringList& fields, QStringList& answer);
    bool connectToViewer(Start start);
    bool tryConnect();
    bool startViewer();
    void dropConnection();
    void stopViewer();

    QString viewerDirectory_;
    QString viewerProgram_;
    QString helpFile_;
    std::optional<GameWindowPlace> gamePlace_;
    std::optional<QString> socketPath_;
    QString socketProblem_;
    std::unique_ptr<LocalConnection> socket_;
    QProcess* viewer_ = nullptr;
};

}  // namespace zelvora
