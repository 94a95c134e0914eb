// SPDX-License-Identifier: MIT
// The viewer's server in-process, short of descriptors: Qt's server gives up its socket at the
// first accept that finds no descriptor free, and this one must listen again and serve on.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "help/document_locator.h"
#include "help/help_protocol.h"
#include "help/local_connection.h"
#include "help_viewer/help_server.h"
#include "help_viewer/help_viewer.h"
#include "tests/support/test_support.h"

namespace zelvora {
namespace {

using Status = LocalConnection::Status;

// Descriptors used up on purpose, under a limit lowered for the while so that running out takes
// a few of them, not thousands. The limit and the descriptors are given back at the end.
class DescriptorShortage {
public:
    DescriptorShortage()
    {
        const auto open = static_cast<rlim_t>(
            QDir(QStringLiteral("/proc/self/fd"))
                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                .size());
        lowered_ = getrlimit(RLIMIT_NOFILE, &saved_) == 0;
        const rlimit low{open + 16, saved_.rlim_max};
        lowered_ = lowered_ && setrlimit(RLIMIT_NOFILE, &low) == 0;
    }
    ~DescriptorShortage() { end(); }
    DescriptorShortage(const DescriptorShortage&) = delete;
    DescriptorShortage& operator=(const DescriptorShortage&) = delete;

    bool lowered() const { return lowered_; }
    // Takes every descriptor still free.
    void exhaust()
    {
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            held_.push_back(fd);
    }
    // Gives one back, if it holds any.
    void freeOne()
    {
        if (held_.empty())
            return;
        ::close(held_.back());
        held_.pop_back();
    }
    void end()
    {
        for (const int fd : held_)
            ::close(fd);
        held_.clear();
        if (lowered_)
            setrlimit(RLIMIT_NOFILE, &saved_);
        lowered_ = false;
    }

private:
    rlimit saved_{};
    bool lowered_ = false;
    std::vector<int> held_;
};

// The answer to one request, or nothing when the connection closed or no answer came.
std::optional<QStringList> ask(LocalConnection& connection, const QStringList& request)
{
    if (connection.writeAll(HelpProtocol::encode(request), QDeadlineTimer(1000)) != Status::Done)
        return std::nullopt;
    QByteArray buffer;
    QStringList answer;
    bool closed = false;
    const bool answered = test::waitUntil(
        [&] {
            closed = connection.readSome(buffer, QDeadlineTimer(0)) == Status::Closed;
            return closed || HelpProtocol::take(buffer, answer) == HelpProtocol::Take::Frame;
        },
        5000);
    if (!answered || closed)
        return std::nullopt;
    return answer;
}

// The newcomer that found no descriptor is closed, not left waiting; the server listens again
// while the shortage lasts, having given up its oldest connection to make room, and the next
// connection is served.
TEST(HelpServerTest, ListensAgainWhenDescriptorsRunOut)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("s"));
    HelpViewer viewer(DocumentLocator({QCoreApplication::applicationDirPath()}));
    HelpServer server(viewer, path, getppid());
    QString error;
    ASSERT_TRUE(server.listen(&error)) << error.toStdString();
    // Needs no file, so it can be served with no descriptor to spare.
    const QStringList place{"place", "Zelvora.hlp", "100,80,579,422", "103,102,573,397",
                            "239,124,289,257"};
    const std::optional<QStringList> ok = QStringList{"ok"};
    LocalConnection oldest;
    ASSERT_TRUE(oldest.connectTo(path, 1000));
    ASSERT_EQ(ask(oldest, place), ok);

    DescriptorShortage shortage;
    ASSERT_TRUE(shortage.lowered());
    LocalConnection newcomer;
    ASSERT_TRUE(newcomer.connectTo(path, 1000));
    shortage.exhaust();
    QByteArray unused;
    Status newcomerStatus = Status::TimedOut;
    test::waitUntil(
        [&] {
            newcomerStatus = newcomer.readSome(unused, QDeadlineTimer(0));
            return newcomerStatus != Status::TimedOut;
        },
        5000);
    // Qt's server removed its socket file as it closed the newcomer.
    const bool listensAgain = test::waitUntil([&] { return QFileInfo::exists(path); }, 5000);
    const Status oldestStatus = oldest.readSome(unused, QDeadlineTimer(1000));
    // One descriptor more for this end of the next connection; the server's end has the room
    // it made.
    shortage.freeOne();
    LocalConnection next;
    const bool connectedNext = next.connectTo(path, 1000);
    const auto nextAnswer = connectedNext ? ask(next, place) : std::nullopt;
    shortage.end();

    EXPECT_EQ(newcomerStatus, Status::Closed) << "the newcomer was left waiting";
    EXPECT_TRUE(listensAgain) << "the server stopped listening for good";
    EXPECT_EQ(oldestStatus, Status::Closed) << "no room was made";
    EXPECT_TRUE(connectedNext);
    EXPECT_EQ(nextAnswer, ok);
    LocalConnection after;
    ASSERT_TRUE(after.connectTo(path, 1000));
    EXPECT_EQ(ask(after, {"contents", "Zelvora.hlp"}), ok);
}

}  // namespace
}  // namespace zelvora
