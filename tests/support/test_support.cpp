// SPDX-License-Identifier: MIT
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryFile>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/help_journal.h"

namespace zelvora::test {

// Lets a test steer and watch other processes from outside: wait for a condition, tie a child's
// life to its own, read the viewer's journal, and see what reached standard error or which files
// were opened. For the resource traps the order matters. makeResourceTraps() comes first, then an
// OpenWatch on resourceTraps(), because a watch needs existing paths and would otherwise miss
// them; opened() is asked after the viewer has run.
void endWithThisProcess(QProcess& process)
{
    const pid_t parent = getpid();
    // The modifier runs in the child between fork and exec, so the parent's id is taken
    // beforehand; the death signal stays set across the exec of an ordinary program.
    process.setChildProcessModifier([parent] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The test may have gone between the fork and the call above.
        if (getppid() != parent)
            _exit(127);
    });
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // done() is asked before the deadline is looked at, so a timeout of 0 still checks once and a
    // success during the last sleep counts. A slow done() can stretch the wait past the timeout.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return true;
}

bool processEnded(pid_t pid)
{
    // Signal 0 only tests for existence and still succeeds for a zombie, so the state in /proc is
    // read as well.
    if (kill(pid, 0) != 0)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The program's name stands in parentheses and may itself hold blanks or ')', so the last one
    // is sought: in "12 (a) b) Z 1" the state is two places after it.
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}

QList<QStringList> readJournal(const QString& path)
{
    QList<QStringList> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            entries.append(HelpJournal::decodeLine(line));
    return entries;
}

namespace {

QImage red(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

}  // namespace

bool makeResourceTraps(const QString& docs, const QString& outside)
{
    if (!QDir().mkpath(docs + QStringLiteral("/sub")) || !QDir().mkpath(outside))
        return false;
    const QString page =
        QStringLiteral(
            "<html><head><title>Pictures</title><style>@import url(%1/canary.css);"
            " p { background-image: url(%1/canary.png) } @import url(/dev/zero);</style>"
            "<link rel=\"stylesheet\" href=\"%1/canary.css\"></head>"
            "<body background=\"%1/canary.png\"><p><img src=\"Picture.png\"></p><p>"
            "<img src=\"%1/canary.png\"><img src=\"../outside/canary.png\">"
            "<img src=\"file://%1/canary.png\"><img src=\"%1/fifo.png\"><img src=\"Pipe.png\">"
            "<img src=\"Link.png\"><img src=\"sub/Inner.png\"><img src=\"/dev/zero\">"
            "<img src=\"canary.png\"></p>"
            "<table background=\"%1/canary.png\"><tr>"
            "<td style=\"background-image: url(Picture.png)\">x</td></tr></table></body></html>")
            .arg(outside);
    // The folders must be fresh: writeFile(), mkfifo() and link() fail on an existing path, so a
    // second call for the same ones gives false.
    return red(40, 30).save(docs + QStringLiteral("/Picture.png"))
        && red(40, 30).save(docs + QStringLiteral("/sub/Inner.png"))
        && writeFile(docs + QStringLiteral("/Pictures.hlp"), page.toUtf8())
        && red(40, 30).save(outside + QStringLiteral("/canary.png"))
        && writeFile(outside + QStringLiteral("/canary.css"), "p { color: red }")
        && mkfifo(QFile::encodeName(outside + QStringLiteral("/fifo.png")).constData(), 0600) == 0
        && mkfifo(QFile::encodeName(docs + QStringLiteral("/Pipe.png")).constData(), 0600) == 0
        && QFile::link(outside + QStringLiteral("/canary.png"), docs + QStringLiteral("/Link.png"));
}

QStringList resourceTraps(const QString& docs, const QString& outside)
{
    // Link.png needs no entry, since opening it opens the canary in outside. docs itself is left
    // out because the viewer may open the document and Picture.png there.
    return {outside, docs + QStringLiteral("/sub"), docs + QStringLiteral("/Pipe.png")};
}

bool writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(text) == text.size();
}

QString programDirectory()
{
    return QCoreApplication::applicationDirPath();
}

StderrCapture::StderrCapture()
{
    QTemporaryFile file;
    // The file must outlive this local object, as lines() reads it by name; the destructor removes
    // it.
    file.setAutoRemove(false);
    if (!file.open())
        return;
    path_ = file.fileName();
    // Text buffered before the capture still goes to the old target.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    dup2(fd, STDERR_FILENO);
    ::close(fd);
}

StderrCapture::~StderrCapture()
{
    std::fflush(stderr);
    if (saved_ >= 0) {
        dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    if (!path_.isEmpty())
        QFile::remove(path_);
}

QStringList StderrCapture::lines() const
{
    std::fflush(stderr);
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString& line :
         QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The offscreen platform of the tests notes what it cannot do; no display says that.
        if (!line.startsWith(QLatin1String("This plugin does not support ")))
            lines.append(line);
    }
    return lines;
}

OpenWatch::OpenWatch(const QStringList& paths) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    for (const QString& path : paths) {
        const int wd =
            inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS);
        ok_ = ok_ && wd >= 0;
        // The kernel's events carry only this number, so opened() needs the table to get back to a
        // path.
        watched_.insert(wd, path);
    }
}

OpenWatch::~OpenWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

QStringList OpenWatch::opened()
{
    QStringList paths;
    alignas(inotify_event) char buffer[16 * 1024];
    ssize_t n = 0;
    // The descriptor does not block, so read() fails once the queue is empty and ends the loop.
    // Events read are gone from the queue, which is why the next call reports only later ones.
    while ((n = read(fd_, buffer, sizeof buffer)) > 0) {
        for (const char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            QString path = watched_.value(event->wd);
            // A watched file reports no name and keeps its own path; a file inside a watched
            // directory adds its name.
            if (event->len > 0)
                path += QLatin1Char('/') + QFile::decodeName(event->name);
            if (!paths.contains(path))
                paths.append(path);
            // len covers the name with its padding zeros, so this step lands exactly on the next
            // event.
            at += sizeof(inotify_event) + event->len;
        }
    }
    return paths;
}

}  // namespace zelvora::test
