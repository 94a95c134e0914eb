// SPDX-License-Identifier: MIT
// Zelvora.hlp as built: it names every control the player meets, and its links lead only to
// its own places and to the pay schedule.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace zelvora {
namespace {

// Reads the help file from the directory of the test program, so the document must be built there
// before these tests run. Each test loads its own copy.
class GameHelpDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile file(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Zelvora.hlp")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        html_ = QString::fromUtf8(file.readAll());
    }
    QString html_;
};

TEST_F(GameHelpDocument, ExplainsEveryControlAndTheFiguresOfTheGame)
{
    // The texts are matched literally, including case and spacing. With the tags included, a
    // control's name counts only where it is set in bold, not where the word merely occurs in a
    // sentence.
    const char* mentions[] = {
        "<b>Play</b>",
        "<b>New Game</b>",
        "<b>Reset</b>",
        "<b>Game 1</b>",
        "<b>Game 2</b>",
        "<b>Game 3</b>",
        "<b>Play Game 3</b>",
        "<b>Sound</b>",
        "<b>Bet $</b>",
        "Exit (Alt+X)",
        "Payout (Alt+T)",
        "Help (Alt+H)",
        "(Fast)",
        "(Slow)",
        "1000 dollars",
        "up to 15 numbers",
        "20 different numbers",
        "1 to 100",
        "Number Already Selected",
        "You Have the MAXIMUM 15 numbers selected!",
        "K E N O",
    };
    for (const char* text : mentions)
        EXPECT_TRUE(html_.contains(QLatin1String(text))) << text;
}

TEST_F(GameHelpDocument, LinksStayInsideTheGamesDocuments)
{
    // The raw strings need the re delimiter because the pattern itself contains a closing
    // parenthesis followed by a quote, which would end a plain one.
    static const QRegularExpression href(QStringLiteral(R"re(href="([^"]*)")re"));
    static const QRegularExpression id(QStringLiteral(R"re(id="([^"]*)")re"));
    QSet<QString> anchors;
    // All ids are gathered before any link is checked, so a link may point forward in the
    // document.
    for (auto it = id.globalMatch(html_); it.hasNext();)
        anchors.insert(it.next().captured(1));
    QFile payout(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Payout.hlp")));
    ASSERT_TRUE(payout.open(QIODevice::ReadOnly));
    const QString payoutHtml = QString::fromUtf8(payout.readAll());
    int payoutLinks = 0;
    for (auto it = href.globalMatch(html_); it.hasNext();) {
        const QString link = it.next().captured(1);
        if (link == QLatin1String("Payout.hlp") || link.startsWith(QLatin1String("Payout.hlp#"))) {
            // Takes what follows the first #. Plain "Payout.hlp" gives an empty place and needs no
            // matching id.
            const QString place = link.section(QLatin1Char('#'), 1);
            EXPECT_TRUE(place.isEmpty()
                        || payoutHtml.contains(QStringLiteral("id=\"%1\"").arg(place)))
                << "no such place in Payout.hlp: " << link.toStdString();
            ++payoutLinks;
            continue;
        }
        // Any other target ends the test here, since the next line takes the first character to be
        // #.
        ASSERT_TRUE(link.startsWith(QLatin1Char('#'))) << link.toStdString();
        EXPECT_TRUE(anchors.contains(link.mid(1))) << "no such place: " << link.toStdString();
    }
    // Without this, a document that never links to the pay schedule would pass.
    EXPECT_GT(payoutLinks, 0);
}

}  // namespace
}  // namespace zelvora
