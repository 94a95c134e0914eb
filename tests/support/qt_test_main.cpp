// SPDX-License-Identifier: MIT
// The main of every Qt test program: one application object, on the offscreen platform unless
// the environment names another, so that test discovery works without a display too. Each run
// has a runtime and a temporary directory of its own, so that tests running side by side, from
// one clone or two, never meet in a machine-wide one (Qt's /tmp/runtime-$USER, the help
// viewer's fallback folder under /tmp).
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// The offscreen platform cannot pass a fixed size on to a window manager and says so for every
// window; that note is noise here, everything else still prints.
QtMessageHandler defaultHandler = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QStringLiteral("propagateSizeHints")))
        return;
    defaultHandler(type, context, message);
}

// A private folder holding "runtime" and "tmp", or empty when none could be made.
QByteArray makePrivateDirectories()
{
    const QByteArray temp = qgetenv("TMPDIR");
    QByteArray base = (temp.startsWith('/') ? temp : QByteArray("/tmp")) + "/zelvora-test-XXXXXX";
    if (!mkdtemp(base.data()))
        return {};
    for (const char* name : {"/runtime", "/tmp"})
        if (mkdir((base + name).constData(), 0700) != 0)
            return {};
    setenv("XDG_RUNTIME_DIR", (base + "/runtime").constData(), 1);
    setenv("TMPDIR", (base + "/tmp").constData(), 1);
    return base;
}

}  // namespace

int main(int argc, char** argv)
{
    const QByteArray own = makePrivateDirectories();
    if (own.isEmpty()) {
        std::perror("cannot make the tests' private directories");
        return 1;
    }
    defaultHandler = qInstallMessageHandler(quietHandler);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    QDir(QFile::decodeName(own)).removeRecursively();
    return result;
}
