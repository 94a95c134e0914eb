// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace zelvora {

class HelpViewer;

// The viewer's end of the pipe from its game: reads the game's requests, has the viewer carry
// them out and answers each once it is done. It ends the viewer when told to quit and at
// end-of-file, which is how the game's end, however it ends, reaches the viewer.
class HelpServer : public QObject {
    Q_OBJECT

public:
    HelpServer(HelpViewer& viewer, int requests, int answers, QObject* parent = nullptr);

    // The standard input and output the game speaks over, moved to descriptors of their own:
    // whatever a library prints goes to the standard error instead of into an answer. Nothing
    // when they cannot be moved.
    static std::optional<std::pair<int, int>> takeStandardStreams();

signals:
    // The viewer should end: quit was asked, or the game has gone.
    void finished();

private:
    void readRequests();
    QString carryOut(const QStringList& request);
    bool send(const QByteArray& data);
    void end();

    HelpViewer& viewer_;
    int answers_;
    QSocketNotifier requests_;
    QByteArray pending_;
    bool quitting_ = false;
    bool ended_ = false;
};

}  // namespace zelvora
