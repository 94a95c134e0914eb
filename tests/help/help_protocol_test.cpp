// SPDX-License-Identifier: MIT
// The request protocol on the wire, and where the viewer's socket may live.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "help/help_protocol.h"
#include "tests/support/test_support.h"

namespace zelvora {
namespace {

// Checks how requests are framed, how the viewer's arguments are read back, and which path is
// chosen for its socket. The framing tests pass whole, cut and broken buffers to take, where a
// message is a four-byte count of what follows and then fields that each carry a count of their
// own. The socket tests build real directories, point XDG_RUNTIME_DIR and TMPDIR at them and
// compare the path or the reason that socketPath gives. Those variables belong to the whole
// process, so the fixture saves them first and puts them back after each test. Some cases need
// root and are replaced or skipped without it.
TEST(HelpProtocol, FieldsSurviveTheWireWhateverTheyHold)
{
    const QList<QStringList> messages = {
        {"contents", "Zelvora.hlp"},
        {"contents", "two words.hlp"},
        {"command", "a\nquit b\n", "JumpID(\"\",\"\")"},
        {"context", "", "0"},
        {"contents", QString::fromUtf8("Z\xc3\xa9lvora \xe2\x80\x94 aide.hlp")},
        {"contents", QString(QChar(0)) + "x"},
    };
    // All messages share one buffer, so take must remove exactly one frame from the front each
    // time. A byte too many or too few would spoil the next message or leave the buffer not empty
    // at the end.
    QByteArray wire;
    for (const QStringList& message : messages)
        wire += HelpProtocol::encode(message);
    for (const QStringList& expected : messages) {
        QStringList fields;
        ASSERT_EQ(HelpProtocol::take(wire, fields), HelpProtocol::Take::Frame);
        EXPECT_EQ(fields, expected);
    }
    EXPECT_TRUE(wire.isEmpty());
}

TEST(HelpProtocol, PartialMessageWaitsForTheRest)
{
    const QByteArray whole = HelpProtocol::encode({"contents", "Payout.hlp"});
    // The cuts run from an empty buffer to one byte short of the whole, so some fall inside the
    // leading count itself.
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        QByteArray part = whole.left(cut);
        QStringList fields;
        EXPECT_EQ(HelpProtocol::take(part, fields), HelpProtocol::Take::Incomplete) << cut;
        // An incomplete message must stay in the buffer untouched, so that bytes added later can
        // complete it.
        EXPECT_EQ(part.size(), cut);
    }
}

// Four bytes, highest first, as they stand before a message and before each field. With it the
// tests can build by hand frames whose counts do not fit their contents.
QByteArray count(std::uint32_t n)
{
    char b[4];
    qToBigEndian(n, b);
    return QByteArray(b, 4);
}

TEST(HelpProtocol, BrokenMessagesAreRefused)
{
    struct Case {
        const char* what;
        QByteArray wire;
    };
    // The loop includes MaxFields itself, so it adds one field more than is allowed. Each takes 5
    // bytes, a count of 1 and an "x", and the outer count added below matches their sum.
    QByteArray tooMany;
    for (int i = 0; i <= HelpProtocol::MaxFields; ++i)
        tooMany += count(1) + "x";
    // The first two hold nothing but the count, so they must be refused on that alone instead of
    // waiting for the rest. In the third the message has 5 bytes, 4 for the field's count and 1 of
    // text, while the field claims 100. In the fourth only 2 of the 4 count bytes are there.
    const Case cases[] = {
        {"larger than any request", count(HelpProtocol::MaxFrameBytes + 1)},
        {"largest count there is", count(0xFFFFFFFFu)},
        {"field longer than the message", count(5) + count(100) + "x"},
        {"field count cut short", count(2) + QByteArray(2, '\0')},
        {"too many fields", count(static_cast<std::uint32_t>(tooMany.size())) + tooMany},
    };
    for (const Case& c : cases) {
        QByteArray wire = c.wire;
        QStringList fields;
        EXPECT_EQ(HelpProtocol::take(wire, fields), HelpProtocol::Take::Malformed) << c.what;
    }
}

TEST(HelpProtocol, ViewerArgumentsCarryTheSocketPathWhateverItHoldsAndTheGame)
{
    // The last path looks like an option itself. It must come back as the socket path and must not
    // be mistaken for the start of the game option.
    for (const QString& path :
         {QStringLiteral("/run/user/1000/zelvora-help-12"),
          QStringLiteral("/tmp/a b\n\"c\"/--socket"), QStringLiteral("--game")}) {
        const QStringList arguments = HelpProtocol::viewerArguments(path, 4321);
        EXPECT_EQ(HelpProtocol::optionValue(arguments, HelpProtocol::SocketOption), path);
        EXPECT_EQ(HelpProtocol::optionValue(arguments, HelpProtocol::GameOption), "4321");
    }
    EXPECT_EQ(HelpProtocol::optionValue({"-platform", "xcb"}, HelpProtocol::SocketOption), "");
    // An option at the very end has no value after it, and gives the same empty answer as an
    // option that is absent.
    EXPECT_EQ(HelpProtocol::optionValue({"--socket"}, HelpProtocol::SocketOption), "");
}

// Each case with its own runtime and temporary directories, so /tmp itself is never touched.
class SocketPlace : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        runtime_ = root_.filePath(QStringLiteral("runtime"));
        temp_ = root_.filePath(QStringLiteral("temp"));
        for (const QString& dir : {runtime_, temp_})
            ASSERT_EQ(mkdir(QFile::encodeName(dir).constData(), 0700), 0);
        // Deep enough that no socket name fits below it.
        deep_ = root_.filePath(QString(50, QLatin1Char('d')) + QLatin1Char('/')
                               + QString(50, QLatin1Char('e')));
        ASSERT_TRUE(QDir().mkpath(deep_));
        // mkpath leaves the mode to the umask, so it is set here; otherwise the directory could be
        // refused for being open instead of for its length. The two names and the slash between
        // them take 101 characters, and "/zelvora-help-4242" adds 18, which is already past the
        // 108 bytes of a Linux socket address.
        ASSERT_EQ(chmod(QFile::encodeName(deep_).constData(), 0700), 0);
        // Only the name is worked out here. The directory is not made, since socketPath has to
        // make it when it falls back.
        fallback_ = temp_ + QStringLiteral("/zelvora-") + QString::number(getuid());
    }
    void TearDown() override
    {
        qputenv("XDG_RUNTIME_DIR", savedRuntime_);
        qputenv("TMPDIR", savedTemp_);
    }
    // An empty string leaves the variable set but empty, which the tests expect to be treated as
    // not set.
    static void use(const QString& runtime, const QString& temp)
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        qputenv("TMPDIR", QFile::encodeName(temp));
    }

    // Member initialisers run before SetUp and before the first call of use, so these hold the
    // values from outside the test.
    const QByteArray savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemp_ = qgetenv("TMPDIR");
    QTemporaryDir root_;
    QString runtime_, temp_, deep_, fallback_;
};

TEST_F(SocketPlace, RuntimeDirectoryWhenItIsPrivateElseOurOwnInTheTemporaryDirectory)
{
    const QString file = root_.filePath(QStringLiteral("file"));
    const QString link = root_.filePath(QStringLiteral("link"));
    const QString others = root_.filePath(QStringLiteral("others"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(runtime_, link));
    ASSERT_EQ(mkdir(QFile::encodeName(others).constData(), 0700), 0);
    const bool root = geteuid() == 0;
    // Only root can give a directory away. Without root the last case below uses runtime_ instead
    // and expects it to be accepted, which repeats the private case.
    if (root)
        ASSERT_EQ(chown(QFile::encodeName(others).constData(), 65534, 65534), 0);
    const struct {
        const char* what;
        QString runtime;
        mode_t mode;
        bool usesRuntime;
    } cases[] = {
        {"private", runtime_, 0700, true},
        {"open to others", runtime_, 0750, false},
        {"unset", QString(), 0700, false},
        {"relative", QStringLiteral("runtime"), 0700, false},
        {"a link to a private directory", link, 0700, false},
        {"a file", file, 0700, false},
        {"too long a path for a socket", deep_, 0700, false},
        {"another user's", root ? others : runtime_, 0700, !root},
    };
    for (const auto& c : cases) {
        // Set again on every pass, so the 0750 of one case does not carry over. It also keeps the
        // link's target private, leaving the link itself as the only ground for refusal.
        ASSERT_EQ(chmod(QFile::encodeName(runtime_).constData(), c.mode), 0);
        use(c.runtime, temp_);
        QString problem;
        const QString path = HelpProtocol::socketPath(4242, &problem);
        // The fallback directory is not removed between cases, so the first one that needs it has
        // it made and the later ones find it there and must accept it again.
        const QString dir = c.usesRuntime ? c.runtime : fallback_;
        EXPECT_EQ(path, dir + QStringLiteral("/zelvora-help-4242")) << c.what;
        // Falling back is no failure, so no reason may be given even though the runtime directory
        // was passed over.
        EXPECT_EQ(problem, QString()) << c.what;
        // lstat does not follow links, so a link put in the directory's place would fail the check
        // below.
        struct stat st {};
        ASSERT_EQ(lstat(QFile::encodeName(dir).constData(), &st), 0) << c.what;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.what;
        // 077 covers the rights of group and others: 0750 would leave 050 here, while 0700 leaves
        // nothing.
        EXPECT_EQ(st.st_mode & 077, 0u) << c.what;
        EXPECT_EQ(st.st_uid, getuid()) << c.what;
    }
}

// Nowhere to put the socket: no path, and a reason that names both places tried.
TEST_F(SocketPlace, NoPrivatePlaceGivesNoPathAndSaysWhy)
{
    // Private and our own, so the case that links to it can be refused only for being a link.
    const QString elsewhere = root_.filePath(QStringLiteral("elsewhere"));
    ASSERT_EQ(mkdir(QFile::encodeName(elsewhere).constData(), 0700), 0);
    const bool root = geteuid() == 0;
    // prepare puts an obstacle at fallback_, which socketPath would otherwise make for itself. The
    // last two cases need none, because the temporary directory already rules the place out.
    const struct {
        const char* what;
        QString temp;
        std::function<void()> prepare;
        const char* reason;
    } cases[] = {
        {"ours but open to others", temp_,
         [&] { EXPECT_EQ(mkdir(QFile::encodeName(fallback_).constData(), 0755), 0); },
         "is open to other users"},
        {"a link", temp_, [&] { EXPECT_TRUE(QFile::link(elsewhere, fallback_)); },
         "is not a directory"},
        {"made by another user first", temp_,
         [&] {
             const QByteArray path = QFile::encodeName(fallback_);
             const bool made = mkdir(path.constData(), 0700) == 0;
             // Without root the directory cannot be handed to another user, so it is opened to the
             // group instead, and the expected reason changes with it.
             EXPECT_TRUE(made
                         && (root ? chown(path.constData(), 65534, 65534) == 0
                                  : chmod(path.constData(), 0750) == 0));
         },
         root ? "belongs to another user" : "is open to other users"},
        {"in a missing directory", root_.filePath(QStringLiteral("missing/deeper")), [] {},
         "cannot be made"},
        {"too long a path for a socket", deep_, [] {}, "is too long a path for a socket"},
    };
    for (const auto& c : cases) {
        // The first call clears a directory and the second a link, whichever the case before left.
        // Often there is nothing to remove, so the results are not looked at.
        QDir(fallback_).removeRecursively();
        QFile::remove(fallback_);
        c.prepare();
        use(QString(), c.temp);
        QString problem;
        EXPECT_EQ(HelpProtocol::socketPath(4242, &problem), QString()) << c.what;
        EXPECT_TRUE(problem.contains(QStringLiteral("$XDG_RUNTIME_DIR is not set"))) << c.what;
        EXPECT_TRUE(problem.contains(QLatin1String(c.reason)))
            << c.what << ": " << problem.toStdString();
    }
}

// A file system that would refuse the socket file: out of inodes (bind fails with "No space
// left on device") or mounted read-only. The runtime directory on one is passed over for our
// own; our own on one leaves no place, and says why.
TEST_F(SocketPlace, FileSystemsWithNoRoomForASocketArePassedOver)
{
    // mode=700 makes the root of each mount private, so the runtime directory is passed over for
    // the state of its file system and not for its rights. The reason is expected only in the
    // second half, where no other place is left.
    const struct {
        const char* what;
        QByteArray options;
        bool readOnly;
        bool useUpInodes;
        const char* reason;
    } cases[] = {
        {"without free inodes", "nr_inodes=8,mode=700", false, true, "has no free inodes"},
        {"read-only", "mode=700", true, false, "cannot be made (Read-only file system)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString mounted = root_.filePath(QLatin1String(c.what));
        ASSERT_TRUE(QDir().mkpath(mounted));
        test::Tmpfs fs(mounted, c.options, c.readOnly);
        // The skip leaves the whole test, so the remaining cases are not tried either.
        if (!fs.ok())
            GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
        // Our own directory made there while there was room.
        const QString ours = mounted + QStringLiteral("/zelvora-") + QString::number(getuid());
        // The order matters: once the inodes are gone this directory could not be made, and the
        // failure would be about making it. On the read-only mount it cannot be made beforehand,
        // and that is the reason expected there.
        if (c.useUpInodes) {
            ASSERT_EQ(mkdir(QFile::encodeName(ours).constData(), 0700), 0);
            ASSERT_TRUE(fs.useUpInodes());
        }
        use(mounted, temp_);
        QString problem;
        EXPECT_EQ(HelpProtocol::socketPath(4242, &problem),
                  fallback_ + QStringLiteral("/zelvora-help-4242"));
        EXPECT_EQ(problem, QString());

        // The temporary directory on it too: nowhere is left.
        QDir(fallback_).removeRecursively();
        use(QString(), mounted);
        // With the inodes used up our own directory is there and private, yet it must still be
        // refused, because the socket file would need an inode of its own.
        EXPECT_EQ(HelpProtocol::socketPath(4242, &problem), QString());
        EXPECT_TRUE(problem.contains(QLatin1String(c.reason))) << problem.toStdString();
    }
}

}  // namespace
}  // namespace zelvora
