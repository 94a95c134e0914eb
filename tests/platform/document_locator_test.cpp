// SPDX-License-Identifier: MIT
// Where the documents are found, and how much of one is read.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/document_locator.h"
#include "tests/support/test_support.h"

namespace zelvora {
namespace {

// Builds a temporary tree with two document directories, bin and share/zelvora, then checks which
// names resolve to a path and which files can be read. Each test gets a fresh tree from SetUp, and
// QTemporaryDir removes it along with the fixture. The lookup test gives a locator both
// directories in order, while the read tests call the static read with full paths and need no
// locator.
class DocumentLocatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        own_ = dir_.filePath(QStringLiteral("bin"));
        data_ = dir_.filePath(QStringLiteral("share/zelvora"));
        ASSERT_TRUE(QDir().mkpath(own_));
        ASSERT_TRUE(QDir().mkpath(data_));
        // The same name goes into both directories with different contents, so a lookup of
        // Both.hlp shows which directory wins.
        write(own_ + "/Both.hlp", "own");
        write(data_ + "/Both.hlp", "data");
        write(data_ + "/Installed.hlp", "installed");
        write(dir_.filePath(QStringLiteral("Outside.hlp")), "outside");
        ASSERT_TRUE(QDir().mkpath(data_ + "/deeper"));
        write(data_ + "/deeper/Deeper.hlp", "deeper");
        ASSERT_TRUE(QDir().mkpath(own_ + "/Folder.hlp"));
        ASSERT_EQ(mkfifo(QFile::encodeName(own_ + "/Pipe.hlp").constData(), 0600), 0);
        // A link counts as the regular file it leads to, and the lookup is expected to give the
        // link's own path under own_, not the target's.
        ASSERT_TRUE(QFile::link(data_ + "/Installed.hlp", own_ + "/Link.hlp"));
    }
    // A failed ASSERT here leaves only this helper: the failure is recorded but the caller carries
    // on. Closing the file in QFile's destructor flushes it, so the bytes can be read once this
    // returns.
    static void write(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir dir_;
    QString own_, data_;
};

TEST_F(DocumentLocatorTest, BareNamesLookInTheProgramDirectoryFirstAndOnlyFindRegularFilesThere)
{
    const DocumentLocator locator({own_, data_});
    struct Case {
        QString name;
        std::optional<QString> found;
    };
    // Absolute paths are expected back with their ".." steps worked out:
    // own_/../share/zelvora/Installed.hlp gives data_/Installed.hlp. By the same rule
    // data_/../Outside.hlp is refused, though its text starts with data_.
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
        // A path only into the data directories themselves.
        {dir_.filePath(QStringLiteral("Outside.hlp")), std::nullopt},
        {data_ + "/../Outside.hlp", std::nullopt},
        {data_ + "/deeper/Deeper.hlp", std::nullopt},
        {"deeper/Deeper.hlp", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"/proc/self/environ", std::nullopt},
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
        // A new name per case, Sized1.hlp, Sized2.hlp and so on, keeps one case from reading what
        // another wrote.
        const QString path = own_ + QStringLiteral("/Sized%1.hlp").arg(++files);
        const QByteArray text(c.size, 'x');
        write(path, text);
        const auto got =
            c.limit ? DocumentLocator::read(path, *c.limit) : DocumentLocator::read(path);
        EXPECT_EQ(got.has_value(), c.read) << c.what;
        // Compared inside EXPECT_TRUE so that a mismatch reports a size instead of printing both
        // byte arrays in full.
        if (got)
            EXPECT_TRUE(*got == text) << c.what << ": " << got->size() << " bytes read";
    }
}

}  // namespace
}  // namespace zelvora
