// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>
#include <sys/types.h>
#include <vector>

namespace zelvora::test {

// Polls until done() holds or timeoutMs has passed, letting Qt handle its events meanwhile.
bool waitUntil(const std::function<bool()>& done, int timeoutMs);

// Has the process end with the test's process, however that ends (a timeout's SIGKILL too):
// the kernel kills it when the thread that started it has gone. Set before start().
void endWithThisProcess(QProcess& process);
// Whether a process has ended (gone, or a zombie nobody has reaped yet).
bool processEnded(pid_t pid);
// The lines of a help journal, each split back into its fields.
QList<QStringList> readJournal(const QString& path);
// Lays out traps for the viewer's resource policy: in docs, a document Pictures.hlp that
// names every kind of resource, the one picture of ours it may show (Picture.png, 40 by 30
// red pixels), and pictures it must refuse (a FIFO, a link out, one in a subdirectory); in
// outside, a canary picture, a style sheet and a FIFO that nothing may open. False when any
// of it cannot be made.
bool makeResourceTraps(const QString& docs, const QString& outside);
// The files makeResourceTraps made that the viewer must never open (directories stand for
// every file in them).
QStringList resourceTraps(const QString& docs, const QString& outside);
// Writes text to a new file at path; false when it cannot.
bool writeFile(const QString& path, const QByteArray& text);
// The directory of the built programs and their data files.
QString programDirectory();
// The viewer's test build: the viewer's parts plus a journal of what it does.
inline const QString JournalViewer = QStringLiteral("zelvora-help-journal");

// What this process (and any child started meanwhile) writes to standard error while it lives.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    // The lines written so far, but for the offscreen platform's notes.
    QStringList lines() const;

private:
    QString path_;
    int saved_ = -1;
};

// Tells whether anything opened the files watched: a file itself, or every file in a
// directory (inotify, so no process is traced and nothing is slowed).
class OpenWatch {
public:
    explicit OpenWatch(const QStringList& paths);
    ~OpenWatch();
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;
    bool ok() const { return fd_ >= 0 && ok_; }
    // The paths opened since the last call, each once.
    QStringList opened();

private:
    int fd_ = -1;
    bool ok_ = true;
    QHash<int, QString> watched_;
};

}  // namespace zelvora::test

// Readable failure messages for Qt's strings.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *out << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *out << '}';
}
