// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>
#include <sys/types.h>

namespace zelvora::test {

// Polls until done() holds or timeoutMs has passed, letting Qt handle its events meanwhile.
bool waitUntil(const std::function<bool()>& done, int timeoutMs);
// Whether a process has ended (gone, or a zombie nobody has reaped yet).
bool processEnded(pid_t pid);
// The lines of a help journal, each split back into its fields.
QList<QStringList> readJournal(const QString& path);
// The directory of the built programs and their data files.
QString programDirectory();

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
