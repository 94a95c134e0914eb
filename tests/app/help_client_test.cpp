// SPDX-License-Identifier: MIT
// The game's side of help (the jump macro, where the game's help document is) and its title.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/application_title.h"
#include "app/help_client.h"
#include "tests/support/test_support.h"

namespace zelvora {
namespace {

// A name that fits gives the filled-in command, and one that is too long gives no value at all, so
// a cut-off command never comes back in its place.
TEST(HelpClientJump, TemplateFilledIntoABoundedBuffer)
{
    EXPECT_EQ(HelpClient::jumpCommand(""), std::optional<std::string>("JumpID(\"\",\"\")"));
    EXPECT_EQ(HelpClient::jumpCommand("rules"),
              std::optional<std::string>("JumpID(\"\",\"rules\")"));
    // The template takes 13 characters of the 255.
    const std::string fits(255 - 13, 't');
    ASSERT_TRUE(HelpClient::jumpCommand(fits.c_str()).has_value());
    EXPECT_EQ(HelpClient::jumpCommand(fits.c_str())->size(), 255u);
    // 243 characters and the template's 13 make 256, one over the limit.
    const std::string tooLong(256 - 13, 't');
    EXPECT_FALSE(HelpClient::jumpCommand(tooLong.c_str()).has_value());
}

TEST(HelpClientPath, GameHelpIsStagedCopyOrTheInstalledOne)
{
    QTemporaryDir root;
    const QString bin = root.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString installed = root.filePath(QStringLiteral("share/zelvora/Zelvora.hlp"));
    // Neither file exists yet, so the installed path is the fallback and comes back without having
    // to exist.
    EXPECT_EQ(HelpClient::gameHelpPath(bin), installed);
    QFile staged(bin + QStringLiteral("/Zelvora.hlp"));
    ASSERT_TRUE(staged.open(QIODevice::WriteOnly));
    // An empty file is enough: the staged copy wins by being there, whatever it holds.
    staged.close();
    EXPECT_EQ(HelpClient::gameHelpPath(bin), bin + QStringLiteral("/Zelvora.hlp"));
    EXPECT_TRUE(QDir::isAbsolutePath(HelpClient::gameHelpPath(QStringLiteral("relative/bin"))));
}

TEST(ApplicationTitle, ProgramFileNameWithoutDirectoryOrExtensionRestInLowerCase)
{
    // The first character keeps its case and the rest is lowered, so "zElVoRa" becomes "zelvora"
    // with no capital. Just the last extension is dropped, and a leading dot does not start one.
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

}  // namespace
}  // namespace zelvora
