// SPDX-License-Identifier: MIT
// The program shell's pieces that need no other process: the request framing, the jump text,
// the data file lookup, WAVE lengths, the title rule and the display check.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "application_title.h"
#include "display_check.h"
#include "document_locator.h"
#include "help_client.h"
#include "help_protocol.h"
#include "wav_file.h"

namespace zelvora {
namespace {

// Calls the shell's helpers directly and compares their results mostly with tables of cases, whose
// labels are printed when one fails. Broken messages and sound files are built byte by byte with
// count() and wave(), so that lengths inside them can be made to lie. The socket and document
// tests work on real directories under a QTemporaryDir, because the answers depend on file type,
// owner and permissions. SocketPlace also changes environment variables, which belong to the whole
// process, so it saves them before SetUp and puts them back in TearDown.
TEST(HelpProtocol, FieldsSurviveTheWireWhateverTheyHold)
{
    // Newlines, an empty field, text outside ASCII and a NUL character could each upset a framing
    // that relied on separators or terminators.
    const QList<QStringList> messages = {
        {"contents", "Zelvora.hlp"},
        {"contents", "two words.hlp"},
        {"command", "a\nquit b\n", "JumpID(\"\",\"\")"},
        {"context", "", "0"},
        {"contents", QString::fromUtf8("Z\xc3\xa9lvora \xe2\x80\x94 aide.hlp")},
        {"contents", QString(QChar(0)) + "x"},
    };
    // The messages are joined into one buffer, so take() has to remove exactly one frame per call
    // and leave the next one whole.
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
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        QByteArray part = whole.left(cut);
        QStringList fields;
        EXPECT_EQ(HelpProtocol::take(part, fields), HelpProtocol::Take::Incomplete) << cut;
        // An incomplete frame has to stay in the buffer untouched, since the rest will be appended
        // to it.
        EXPECT_EQ(part.size(), cut);
    }
}

// A length as it stands on the wire: four bytes, highest first, so 5 becomes 00 00 00 05. Both the
// frame and each field in it start with one.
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
    QByteArray tooMany;
    for (int i = 0; i <= HelpProtocol::MaxFields; ++i)
        tooMany += count(1) + "x";
    // The first two are a bare length with nothing behind it and still have to be refused at once,
    // not reported as incomplete. In the third the frame holds 5 bytes, 4 for the field's length
    // and 1 for its text, while the field claims 100. The fourth has 2 bytes where a field length
    // needs 4.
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
    // A path may look like an option: with --game as the socket path, the game number still has to
    // be read as 4321.
    for (const QString& path :
         {QStringLiteral("/run/user/1000/zelvora-help-12"),
          QStringLiteral("/tmp/a b\n\"c\"/--socket"), QStringLiteral("--game")}) {
        const QStringList arguments = HelpProtocol::viewerArguments(path, 4321);
        EXPECT_EQ(HelpProtocol::optionValue(arguments, HelpProtocol::SocketOption), path);
        EXPECT_EQ(HelpProtocol::optionValue(arguments, HelpProtocol::GameOption), "4321");
    }
    EXPECT_EQ(HelpProtocol::optionValue({"-platform", "xcb"}, HelpProtocol::SocketOption), "");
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
        // Made private here, the directory can be refused for its length alone. Its two levels
        // take 101 characters, and a Linux socket address holds 108 bytes in all.
        ASSERT_EQ(chmod(QFile::encodeName(deep_).constData(), 0700), 0);
        fallback_ = temp_ + QStringLiteral("/zelvora-") + QString::number(getuid());
    }
    void TearDown() override
    {
        qputenv("XDG_RUNTIME_DIR", savedRuntime_);
        qputenv("TMPDIR", savedTemp_);
    }
    // A null runtime makes the variable empty, which socketPath() has to treat as not set.
    static void use(const QString& runtime, const QString& temp)
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        qputenv("TMPDIR", QFile::encodeName(temp));
    }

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
    // Only root can give a directory away, so for other users the last case turns into one more
    // private directory that is accepted.
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(QFile::encodeName(others).constData(), 65534, 65534), 0);
    }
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
        // The mode is set anew for each case because an earlier one may have opened the directory.
        // In the link case the target is private again, so the link itself is the reason for the
        // refusal.
        ASSERT_EQ(chmod(QFile::encodeName(runtime_).constData(), c.mode), 0);
        use(c.runtime, temp_);
        QString problem;
        const QString path = HelpProtocol::socketPath(4242, &problem);
        // The first case to fall back finds no directory there and has it made; the later ones
        // have to accept the one already standing.
        const QString dir = c.usesRuntime ? c.runtime : fallback_;
        EXPECT_EQ(path, dir + QStringLiteral("/zelvora-help-4242")) << c.what;
        EXPECT_EQ(problem, QString()) << c.what;
        struct stat st {};
        // lstat does not follow links, so a link to a proper directory would fail the next check.
        ASSERT_EQ(lstat(QFile::encodeName(dir).constData(), &st), 0) << c.what;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.what;
        EXPECT_EQ(st.st_mode & 077, 0u) << c.what;
        EXPECT_EQ(st.st_uid, getuid()) << c.what;
    }
}

// Nowhere to put the socket: no path, and a reason that names both places tried.
TEST_F(SocketPlace, NoPrivatePlaceGivesNoPathAndSaysWhy)
{
    const QString elsewhere = root_.filePath(QStringLiteral("elsewhere"));
    ASSERT_EQ(mkdir(QFile::encodeName(elsewhere).constData(), 0700), 0);
    const bool root = geteuid() == 0;
    // prepare puts an obstacle where the fallback directory belongs, or does nothing when temp
    // itself is the obstacle; reason is the part of the message that has to name it.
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
             // Without root the directory cannot be handed to someone else, so it is opened to the
             // group instead and that reason is expected.
             const QByteArray path = QFile::encodeName(fallback_);
             const bool made = mkdir(path.constData(), 0700) == 0;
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
        // The case before may have left a directory or a link. The first call removes a directory;
        // a link survives it and is removed by the second.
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

TEST(HelpClientJump, TemplateFilledIntoABoundedBuffer)
{
    EXPECT_EQ(HelpClient::jumpCommand(""), std::optional<std::string>("JumpID(\"\",\"\")"));
    EXPECT_EQ(HelpClient::jumpCommand("rules"),
              std::optional<std::string>("JumpID(\"\",\"rules\")"));
    // The template takes 13 characters of the 255.
    const std::string fits(255 - 13, 't');
    ASSERT_TRUE(HelpClient::jumpCommand(fits.c_str()).has_value());
    EXPECT_EQ(HelpClient::jumpCommand(fits.c_str())->size(), 255u);
    // One character more makes 243 + 13 = 256. The answer is then no command at all, as a
    // shortened one would lose its closing quote and bracket.
    const std::string tooLong(256 - 13, 't');
    EXPECT_FALSE(HelpClient::jumpCommand(tooLong.c_str()).has_value());
}

TEST(HelpClientPath, GameHelpIsStagedCopyOrTheInstalledOne)
{
    QTemporaryDir root;
    const QString bin = root.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString installed = root.filePath(QStringLiteral("share/zelvora/Zelvora.hlp"));
    // Nothing exists at either place yet; the installed path is still returned, so a result does
    // not prove that the file is there.
    EXPECT_EQ(HelpClient::gameHelpPath(bin), installed);
    QFile staged(bin + QStringLiteral("/Zelvora.hlp"));
    ASSERT_TRUE(staged.open(QIODevice::WriteOnly));
    staged.close();
    EXPECT_EQ(HelpClient::gameHelpPath(bin), bin + QStringLiteral("/Zelvora.hlp"));
    EXPECT_TRUE(QDir::isAbsolutePath(HelpClient::gameHelpPath(QStringLiteral("relative/bin"))));
}

class DocumentLocatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        own_ = dir_.filePath(QStringLiteral("bin"));
        data_ = dir_.filePath(QStringLiteral("share/zelvora"));
        ASSERT_TRUE(QDir().mkpath(own_));
        ASSERT_TRUE(QDir().mkpath(data_));
        write(own_ + "/Both.hlp", "own");
        write(data_ + "/Both.hlp", "data");
        write(data_ + "/Installed.hlp", "installed");
        ASSERT_TRUE(QDir().mkpath(own_ + "/Folder.hlp"));
        ASSERT_EQ(mkfifo(QFile::encodeName(own_ + "/Pipe.hlp").constData(), 0600), 0);
        // The link's target is a regular file, so the link counts as one and is found under its
        // own path, not the target's.
        ASSERT_TRUE(QFile::link(data_ + "/Installed.hlp", own_ + "/Link.hlp"));
    }
    static void write(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir dir_;
    QString own_, data_;
};

TEST_F(DocumentLocatorTest, BareNamesLookInTheProgramDirectoryFirstAndOnlyFindRegularFiles)
{
    const DocumentLocator locator({own_, data_});
    struct Case {
        QString name;
        std::optional<QString> found;
    };
    // Both.hlp lies in both directories and the first one listed wins, while an absolute path goes
    // straight to its file, here the copy in data_. Dot segments in an absolute path are cleaned
    // out of the answer.
    const Case cases[] = {
        {"Both.hlp", own_ + "/Both.hlp"},
        {"Installed.hlp", data_ + "/Installed.hlp"},
        {"Link.hlp", own_ + "/Link.hlp"},
        {"Missing.hlp", std::nullopt},
        {"Folder.hlp", std::nullopt},
        {"Pipe.hlp", std::nullopt},
        {"", std::nullopt},
        {"..", std::nullopt},
        {".", std::nullopt},
        {data_ + "/Both.hlp", data_ + "/Both.hlp"},
        {own_ + "/../share/zelvora/Installed.hlp", data_ + "/Installed.hlp"},
        {own_ + "/Pipe.hlp", std::nullopt},
        {own_ + "/Folder.hlp", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(locator.resolve(c.name), c.found) << c.name.toStdString();
}

TEST_F(DocumentLocatorTest, ReadNeverOpensAnythingButARegularFile)
{
    EXPECT_EQ(DocumentLocator::read(own_ + "/Both.hlp"), std::optional<QByteArray>("own"));
    // A FIFO would block a plain open; it must come back at once, unread.
    EXPECT_FALSE(DocumentLocator::read(own_ + "/Pipe.hlp"));
    EXPECT_FALSE(DocumentLocator::read(own_ + "/Folder.hlp"));
    EXPECT_FALSE(DocumentLocator::read(own_ + "/Missing.hlp"));
}

// The limit is the largest file that is read, not the first one refused.
TEST_F(DocumentLocatorTest, ReadTakesAFileOfExactlyTheLimitAndNotOneByteMore)
{
    const struct {
        const char* what;
        qint64 size;
        std::optional<qint64> limit;  // none: the default
        bool read;
    } cases[] = {
        {"the default limit", DocumentLocator::MaxFileBytes, std::nullopt, true},
        {"a byte over the default limit", DocumentLocator::MaxFileBytes + 1, std::nullopt, false},
        {"a limit given", 1000, 1000, true},
        {"a byte over a limit given", 1001, 1000, false},
        {"an empty file", 0, 0, true},
    };
    int files = 0;
    for (const auto& c : cases) {
        const QString path = own_ + QStringLiteral("/Sized%1.hlp").arg(++files);
        const QByteArray text(c.size, 'x');
        write(path, text);
        // Without a limit the call leaves the argument out, so the default itself is tested.
        const auto got =
            c.limit ? DocumentLocator::read(path, *c.limit) : DocumentLocator::read(path);
        // For the empty file this tells an empty result from a refusal.
        EXPECT_EQ(got.has_value(), c.read) << c.what;
        if (got) {
            // EXPECT_TRUE keeps a failure from printing the contents, which EXPECT_EQ would do.
            EXPECT_TRUE(*got == text) << c.what << ": " << got->size() << " bytes read";
        }
    }
}

// Builds a minimal mono 16-bit WAVE file. A sample takes two bytes, so the sample rate is half of
// byteRate: 88200 gives 44100 samples a second. The last two arguments can leave out the data
// chunk or set a format code other than 1, which is PCM.
QByteArray wave(std::uint32_t byteRate, std::uint32_t dataBytes, bool withData = true,
                std::uint16_t format = 1)
{
    QByteArray fmt(16, '\0');
    qToLittleEndian<std::uint16_t>(format, fmt.data());
    qToLittleEndian<std::uint16_t>(1, fmt.data() + 2);
    qToLittleEndian<std::uint32_t>(byteRate / 2, fmt.data() + 4);
    qToLittleEndian<std::uint32_t>(byteRate, fmt.data() + 8);
    qToLittleEndian<std::uint16_t>(2, fmt.data() + 12);
    qToLittleEndian<std::uint16_t>(16, fmt.data() + 14);
    auto le = [](std::uint32_t v) {
        char b[4];
        qToLittleEndian(v, b);
        return QByteArray(b, 4);
    };
    QByteArray body = "WAVE" + QByteArray("fmt ") + le(16) + fmt;
    if (withData)
        body += "data" + le(dataBytes) + QByteArray(static_cast<qsizetype>(dataBytes), '\0');
    // The RIFF length covers what follows it, WAVE and the chunks: 46 bytes for 10 bytes of sound.
    return "RIFF" + le(static_cast<std::uint32_t>(body.size())) + body;
}

TEST(WavFile, LengthComesFromTheHeader)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        std::optional<int> ms;
    };
    // The header still promises 88200 bytes but 44100 are left, half a second.
    QByteArray truncated = wave(88200, 88200);
    truncated.chop(44100);
    QByteArray hugeChunk = wave(88200, 10);
    // Offset 16 is the size of the fmt chunk, after RIFF, its length, WAVE and the chunk's name at
    // four bytes each.
    hugeChunk.replace(16, 4, QByteArray("\xff\xff\xff\xff", 4));
    // Length is bytes * 1000 / byteRate, rounded up: 89 bytes at 88200 are 1.009 ms and give 2. An
    // empty data chunk has a valid length of 0, whereas a missing one gives no value, and so does
    // a rate of 0, which could not be divided by.
    const Case cases[] = {
        {"one second mono 16-bit", wave(88200, 88200), 1000},
        {"rounded up", wave(88200, 89), 2},
        {"empty data", wave(88200, 0), 0},
        {"truncated data plays what is there", truncated, 500},
        {"no data chunk", wave(88200, 0, false), std::nullopt},
        {"zero byte rate", wave(0, 100), std::nullopt},
        {"compressed", wave(88200, 100, true, 2), std::nullopt},
        {"chunk size beyond the file", hugeChunk, std::nullopt},
        {"not RIFF", QByteArray("OggS and more bytes"), std::nullopt},
        {"nothing", QByteArray(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WavFile::durationMs(c.bytes), c.ms) << c.what;
}

TEST(WavFile, TheGameSoundIsUnderASecond)
{
    const auto ms = WavFile::fileDurationMs(
        QDir(QCoreApplication::applicationDirPath()).filePath("K-Ching.wav"));
    ASSERT_TRUE(ms.has_value());
    EXPECT_GT(*ms, 300);
    EXPECT_LT(*ms, 1000);
}

TEST(ApplicationTitle, ProgramFileNameWithoutDirectoryOrExtensionRestInLowerCase)
{
    // The first letter keeps its case and the rest is lowered, so zElVoRa gives zelvora and KENO
    // gives Keno. Only the last extension goes, and a dot at the start of the name begins none.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/games/zelvora", "zelvora"},
        {"/opt/ZELVORA.EXE", "Zelvora"},
        {"C:/Games/KENO.exe", "Keno"},
        {"bin/zElVoRa", "zelvora"},
        {"Zelvora.tar.gz", "Zelvora.tar"},
        {"/x/.hidden", ".hidden"},
        {"", ""},
    };
    for (const auto& [path, title] : cases)
        EXPECT_EQ(applicationTitle(QString::fromUtf8(path)), QString::fromUtf8(title)) << path;
}

TEST(DisplayCheck, AnyDisplayOrPlatformCounts)
{
    // The braces stand for settings that are empty; one of the three with a value is enough.
    EXPECT_FALSE(DisplayCheck::displayConfigured({}, {}, {}));
    EXPECT_TRUE(DisplayCheck::displayConfigured("offscreen", {}, {}));
    EXPECT_TRUE(DisplayCheck::displayConfigured({}, ":0", {}));
    EXPECT_TRUE(DisplayCheck::displayConfigured({}, {}, "wayland-0"));
}

}  // namespace
}  // namespace zelvora
