// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace zelvora {

// A record of what the viewer was asked and what it showed, one line per event, appended to
// the file named by ZELVORA_HELP_JOURNAL. Only the viewer's test build, zelvora-help-journal,
// keeps one; it lets a test watch the real viewer from outside.
class HelpJournal {
public:
    static constexpr const char* EnvironmentVariable = "ZELVORA_HELP_JOURNAL";

    explicit HelpJournal(QString path);
    static HelpJournal fromEnvironment();

    // Each field is percent-encoded, so a line always splits back into the same fields.
    void record(const QStringList& fields) const;
    static QStringList decodeLine(const QByteArray& line);

private:
    QString path_;
};

}  // namespace zelvora
