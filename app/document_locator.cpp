// SPDX-License-Identifier: MIT
#include "document_locator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace zelvora {

namespace {

// Regular and readable, judged on what the name finally points at.
bool isRegularReadable(const QString& path)
{
    struct stat st {};
    // Qt's own file name encoding is used, so the check sees the same bytes that read later opens.
    const QByteArray native = QFile::encodeName(path);
    // The type test is needed because access alone would also accept a readable directory or FIFO.
    return stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode)
        && access(native.constData(), R_OK) == 0;
}

}  // namespace

DocumentLocator::DocumentLocator(QStringList dirs) : dirs_(std::move(dirs)) {}

QStringList DocumentLocator::defaultDirectories()
{
    const QString own = QCoreApplication::applicationDirPath();
    // cleanPath folds the "..": a program in /usr/bin gives /usr/share/zelvora.
    return {own, QDir::cleanPath(own + QStringLiteral("/../share/zelvora"))};
}

bool DocumentLocator::isBareName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

std::optional<QString> DocumentLocator::resolve(const QString& name) const
{
    // An embedded zero would end the C string early, so the file checked would not be the one
    // named.
    if (name.isEmpty() || name.contains(QChar(0)))
        return std::nullopt;
    if (!name.contains(QLatin1Char('/'))) {
        if (!isBareName(name))
            return std::nullopt;
        // The first match wins, so a copy beside the program hides the installed one.
        for (const QString& dir : dirs_) {
            const QString candidate = QDir::cleanPath(QDir(dir).absoluteFilePath(name));
            if (isRegularReadable(candidate))
                return candidate;
        }
        return std::nullopt;
    }
    // A relative name with a slash is taken from the working directory; dirs_ plays no part.
    const QString path = QDir::cleanPath(QFileInfo(name).absoluteFilePath());
    if (!isRegularReadable(path))
        return std::nullopt;
    return path;
}

std::optional<QByteArray> DocumentLocator::read(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking so that a FIFO swapped in after the check cannot hang the open.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    // Checked on the open descriptor, so a file swapped at the path cannot slip past the type and
    // size tests.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxFileBytes) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // One byte over the limit shows growth since fstat: 8388608 bytes pass, 8388609 are refused.
    QByteArray data = file.read(MaxFileBytes + 1);
    if (data.size() > MaxFileBytes || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return data;
}

}  // namespace zelvora
