// SPDX-License-Identifier: MIT
#include "tests/support/help_journal.h"

#include <QFile>
#include <QUrl>

#include <cstdio>
#include <utility>

namespace zelvora {

HelpJournal::HelpJournal(QString path) : path_(std::move(path)) {}

HelpJournal HelpJournal::fromEnvironment()
{
    return HelpJournal(qEnvironmentVariable(EnvironmentVariable));
}

void HelpJournal::record(const QStringList& fields) const
{
    if (path_.isEmpty())
        return;
    QByteArray line;
    for (const QString& field : fields) {
        if (!line.isEmpty())
            line.append(' ');
        // "-" stands for an empty field so that no two blanks ever meet.
        line.append(field.isEmpty() ? QByteArray("-") : QUrl::toPercentEncoding(field, {}, "-"));
    }
    line.append('\n');
    // A line lost would read as a request never made: say so where the test shows it.
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line) != line.size())
        std::fprintf(stderr, "zelvora-help-journal: a line of the journal was lost: %s\n",
                     qPrintable(file.errorString()));
}

QStringList HelpJournal::decodeLine(const QByteArray& line)
{
    QStringList fields;
    for (const QByteArray& part : line.trimmed().split(' '))
        fields.append(part == "-" ? QString() : QUrl::fromPercentEncoding(part));
    return fields;
}

}  // namespace zelvora
