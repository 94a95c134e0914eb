// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelvora {

// Finds the game's data files (help documents, the win sound) the way the game itself does:
// a bare name in the program's own directory, then in the installed data directory; a name
// with a directory part only when that directory is one of them. Only regular, readable files
// are ever found.
class DocumentLocator {
public:
    // Larger than any of our documents or sounds by far; a bigger file is not one of ours.
    static constexpr qint64 MaxFileBytes = 8 * 1024 * 1024;

    // Searches dirs, in order, for bare names.
    explicit DocumentLocator(QStringList dirs);
    // Where a program in programDirectory finds its data: that directory itself (the build
    // tree), then the installed data directory, found from it by the path the build was
    // configured with (../share/zelvora by default); both absolute.
    static QStringList directoriesOf(const QString& programDirectory);
    // directoriesOf the running program's directory.
    static QStringList defaultDirectories();

    // The absolute, cleaned path of the regular readable file that name stands for.
    std::optional<QString> resolve(const QString& name) const;
    // The contents of the regular file at path (a FIFO or device is never opened for reading
    // and so can never block us); nothing when it is not one or is larger than maxBytes.
    static std::optional<QByteArray> read(const QString& path, qint64 maxBytes = MaxFileBytes);
    // A name without any directory part ("Payout.hlp").
    static bool isBareName(const QString& name);
    // Whether dir (absolute, clean) is one of the directories searched.
    bool searches(const QString& dir) const { return dirs_.contains(dir); }

private:
    QStringList dirs_;
};

}  // namespace zelvora
