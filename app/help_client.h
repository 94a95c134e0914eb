// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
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

// The game's side of the help viewer: holds the current help file and makes the help
// requests. The viewer, zelvora-help from the game's own directory, is started at the first
// request that needs it as the game's child and talked to over its standard input and output.
// Every wait is bounded, so a dead or hung viewer can hold the game only for moments; a viewer
// that died is started again at the next request. When help cannot be had, one line on
// standard error says why.
class HelpClient {
public:
    static constexpr const char* ViewerProgram = "zelvora-help";
    // The jump macro for a topic: an empty document name stands for the current document.
    static constexpr const char* JumpTemplate = "JumpID(\"\",\"%s\")";
    // Room for 255 characters and the terminating zero.
    static constexpr std::size_t JumpBufferSize = 256;

    // A new viewer is a new Qt program: give it time to come up before its first answer.
    static constexpr int StartTimeoutMs = 10000;
    static constexpr int AnswerTimeoutMs = 5000;
    static constexpr int QuitWaitMs = 2000;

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

private:
    enum class Start { IfNeeded, Never };
    // Whether the game's place goes before the request.
    enum class Place { Tell, Omit };
    // How one request went: answered, the viewer ended, or no answer in time.
    enum class Exchange { Answered, Ended, NoAnswer };

    // The viewer's answer: true for success, false for failure or no answer.
    bool request(const QStringList& fields, Start start, Place place = Place::Omit);
    Exchange exchange(const QStringList& fields, QStringList& answer);
    bool viewerRunning() const;
    bool startViewer();
    void stopViewer();

    QString viewerDirectory_;
    QString viewerProgram_;
    QString helpFile_;
    std::optional<GameWindowPlace> gamePlace_;
    std::unique_ptr<QProcess> viewer_;
    // Whether the running viewer has answered yet: until then it is still coming up.
    bool answered_ = false;
    QByteArray received_;
};

}  // namespace zelvora
