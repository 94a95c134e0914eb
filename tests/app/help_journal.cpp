// SPDX-License-Identifier: MIT
#include "help_journal.h"

#include <QFile>
#include <QUrl>

#include <utility>

namespace zelvora {

HelpJournal::HelpJournal(QString path) : path_(std::move(path)) {}

// With the variable unset the path is empty, which turns record() into a no-op.
HelpJournal HelpJournal::fromEnvironment()
{
    return HelpJournal(qEnvironmentVariable(EnvironmentVariable));
}

void HelpJournal::record(const QStringList& fields) const
{
    if (path_.isEmpty())
        return;
    QByteArray line;
    // A field that is itself "-" is written as "%2D", so decodeLine() can tell it from an empty
    // one.
    for (const QString& field : fields) {
        if (!line.isEmpty())
            line.append(' ');
        // "-" stands for an empty field so that no two blanks ever meet.
        line.append(field.isEmpty() ? QByteArray("-") : QUrl::toPercentEncoding(field, {}, "-"));
    }
    line.append('\n');
    QFile file(path_);
    // Appending lets successive viewers share one journal. A file that cannot be opened loses the
    // entry without a report.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line);
}

QStringList HelpJournal::decodeLine(const QByteArray& line)
{
    QStringList fields;
    for (const QByteArray& part : line.trimmed().split(' '))
        fields.append(part == "-" ? QString() : QUrl::fromPercentEncoding(part));
    return fields;
}

}  // namespace zelvora
