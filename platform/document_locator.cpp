// SPDX-License-Identifier: MIT
#include "platform/document_locator.h"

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
    const QByteArray native = QFile::encodeName(path);
    return stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode)
        && access(native.constData(), R_OK) == 0;
}

}  // namespace

DocumentLocator::DocumentLocator(QStringList dirs) : dirs_(std::move(dirs)) {}

QStringList DocumentLocator::directoriesOf(const QString& programDirectory)
{
    const QString own = QDir::cleanPath(QDir(programDirectory).absolutePath());
    return {own, QDir::cleanPath(own + QStringLiteral("/" ZELVORA_DATA_FROM_PROGRAMS))};
}

QStringList DocumentLocator::defaultDirectories()
{
    return directoriesOf(QCoreApplication::applicationDirPath());
}

bool DocumentLocator::isBareName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

std::optional<QString> DocumentLocator::resolve(const QString& name) const
{
    if (name.isEmpty() || name.contains(QChar(0)))
        return std::nullopt;
    if (!name.contains(QLatin1Char('/'))) {
        if (!isBareName(name))
            return std::nullopt;
        for (const QString& dir : dirs_) {
            const QString candidate = QDir::cleanPath(QDir(dir).absoluteFilePath(name));
            if (isRegularReadable(candidate))
                return candidate;
        }
        return std::nullopt;
    }
    // A path only where it names a file in one of the data directories: the start-up path.
    const QString path = QDir::cleanPath(QFileInfo(name).absoluteFilePath());
    if (!dirs_.contains(QFileInfo(path).path()) || !isRegularReadable(path))
        return std::nullopt;
    return path;
}

std::optional<QByteArray> DocumentLocator::read(const QString& path, qint64 maxBytes)
{
    const QByteArray native = QFile::encodeName(path);
    // Looked at before it is opened, as opening a FIFO or device may act by itself; and opened
    // non-blocking, so that a FIFO swapped in after the look cannot hang the open.
    struct stat st {};
    if (stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes)
        return std::nullopt;
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray data = file.read(maxBytes + 1);
    if (data.size() > maxBytes || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return data;
}

}  // namespace zelvora
