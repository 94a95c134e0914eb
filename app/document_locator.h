// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelvora {

// Finds the game's data files (help documents, the win sound) the way the game itself does:
// a bare name in the program's own directory, then in the installed data directory; a name
// with a directory part as given. Only regular, readable files are ever found.
class DocumentLocator {
public:
    // Larger than any of our documents or sounds by far; a bigger file is not one of ours.
    static constexpr qint64 MaxFileBytes = 8 * 1024 * 1024;

    // Searches dirs, in order, for bare names.
    explicit DocumentLocator(QStringList dirs);
    // The program's own directory, then <program dir>/../share/zelvora.
    static QStringList defaultDirectories();

    // The absolute, cleaned path of the regular readable file that name stands for.
    std::optional<QString> resolve(const QString& name) const;
    // The contents of the regular file at path (a FIFO or device is never opened for reading
    // and so can never block us); nothing when it is not one or is too large.
    static std::optional<QByteArray> read(const QString& path);
    // A name without any directory part ("Payout.hlp").
    static bool isBareName(const QString& name);

    const QStringList& directories() const { return dirs_; }

private:
    QStringList dirs_;
};

}  // namespace zelvora
