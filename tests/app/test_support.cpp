// SPDX-License-Identifier: MIT
#include "test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <csignal>

#include "help_journal.h"

namespace zelvora::test {

// The condition is tested before the deadline, so one that already holds gives true even with a
// timeout of 0.
bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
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
    if (kill(pid, 0) != 0)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // The command name sits in parentheses and may itself contain spaces or a closing parenthesis,
    // so the last one is taken. In "12 (a) b) Z 1" the state letter is two characters after it.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}

QList<QStringList> readJournal(const QString& path)
{
    QList<QStringList> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    // A newline at the end of the file makes split yield an empty last piece, which is no entry.
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            entries.append(HelpJournal::decodeLine(line));
    }
    return entries;
}

QString programDirectory()
{
    return QCoreApplication::applicationDirPath();
}

}  // namespace zelvora::test
