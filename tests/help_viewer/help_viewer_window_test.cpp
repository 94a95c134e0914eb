// SPDX-License-Identifier: MIT
// The viewer's window in-process (offscreen): what it shows, where its links may lead, and
// that its history and buttons work.
#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <QTextObjectInterface>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "help_viewer/help_browser.h"
#include "help_viewer/help_placement.h"
#include "help_viewer/help_viewer.h"
#include "platform/document_locator.h"
#include "tests/help_viewer/shown_page.h"
#include "tests/support/test_support.h"

namespace zelvora {
namespace {

class HelpViewerWindow : public ::testing::Test {
protected:
    HelpViewerWindow() : viewer_(DocumentLocator({QCoreApplication::applicationDirPath()})) {}

    QString staged(const char* name) const
    {
        return QDir::cleanPath(
            QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QLatin1String(name)));
    }
    QPushButton* button(const char* name)
    {
        return viewer_.findChild<QPushButton*>(QLatin1String(name));
    }

    HelpViewer viewer_;
};

TEST_F(HelpViewerWindow, ContentsShowsTheDocumentInItsWindow)
{
    ASSERT_TRUE(viewer_.showContents(QStringLiteral("Zelvora.hlp")));
    EXPECT_TRUE(viewer_.isVisible());
    EXPECT_EQ(viewer_.windowTitle(), QStringLiteral("Zelvora Help \u2014 How to play"));
    EXPECT_EQ(shownPage(viewer_).currentDocument(), staged("Zelvora.hlp"));
    EXPECT_TRUE(shownPage(viewer_).toPlainText().contains(QStringLiteral("Play Game 3")));
    ASSERT_NE(button("back"), nullptr);
    ASSERT_NE(button("forward"), nullptr);
    ASSERT_NE(button("close"), nullptr);
    button("close")->click();
    EXPECT_FALSE(viewer_.isVisible());
    ASSERT_TRUE(viewer_.showContents(QStringLiteral("Payout.hlp")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer_));
    QTest::keyClick(viewer_.windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(viewer_.isVisible()) << "Escape did not close the viewer";
    EXPECT_FALSE(viewer_.showContents(QStringLiteral("Missing.hlp")));
}

// A page asked for again, whether it shows or another page has shown since, goes back to its
// top without being read, parsed or laid out anew: the file is not opened, the same document
// keeps its revision, and its layout never changes. Back and Forward still lead through the
// places in order, each where it was left.
TEST(HelpViewerPages, APageOpenedOnceIsNeverReadOrLaidOutAgain)
{
    // Copies of the documents: any process reading the staged ones would count as an open.
    QTemporaryDir dir;
    const QDir staged(QCoreApplication::applicationDirPath());
    for (const char* name : {"Zelvora.hlp", "Payout.hlp", "NumberChances.png"})
        ASSERT_TRUE(
            QFile::copy(staged.filePath(QLatin1String(name)), dir.filePath(QLatin1String(name))))
            << name;
    const auto at = [&](const char* name) { return dir.filePath(QLatin1String(name)); };
    HelpViewer viewer{DocumentLocator({dir.path()})};
    const auto button = [&](const char* name) {
        return viewer.findChild<QPushButton*>(QLatin1String(name));
    };
    ASSERT_TRUE(viewer.showContents(QStringLiteral("Payout.hlp")));
    QCoreApplication::processEvents();
    QScrollBar* down = shownPage(viewer).verticalScrollBar();
    down->setValue(down->maximum());
    const int bottom = down->value();
    ASSERT_GT(bottom, 0);
    const QTextDocument* payTable = shownPage(viewer).document();
    const int revision = payTable->revision();
    QSignalSpy laidOut(payTable->documentLayout(), &QAbstractTextDocumentLayout::update);
    test::OpenWatch watch({at("Payout.hlp"), at("Zelvora.hlp")});
    ASSERT_TRUE(watch.ok());

    ASSERT_TRUE(viewer.showContents(QStringLiteral("Payout.hlp")));
    EXPECT_EQ(shownPage(viewer).verticalScrollBar()->value(), 0) << "not shown from its top";
    down->setValue(bottom);
    ASSERT_TRUE(viewer.showContents(QStringLiteral("Zelvora.hlp")));
    const QTextDocument* help = shownPage(viewer).document();
    ASSERT_NE(help, payTable);
    // Each page is laid out as wide as its pane, not as wide as the page before it was.
    const auto laidOutToItsPane = [&] {
        const HelpBrowser& pane = shownPage(viewer);
        return qRound(pane.document()->pageSize().width()) == pane.lineWrapColumnOrWidth();
    };
    EXPECT_TRUE(laidOutToItsPane());
    ASSERT_TRUE(viewer.showContents(QStringLiteral("Payout.hlp")));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownPage(viewer).document(), payTable) << "the pay table was loaded again";
    EXPECT_EQ(shownPage(viewer).verticalScrollBar()->value(), 0) << "not shown from its top";
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Zelvora Help \u2014 Pay table and odds"));
    ASSERT_TRUE(viewer.showContents(QStringLiteral("Zelvora.hlp")));
    EXPECT_EQ(shownPage(viewer).document(), help);
    EXPECT_EQ(watch.opened(), QStringList{at("Zelvora.hlp")});

    // Back from how-to-play: the pay table at its top, then at its bottom, where it was left.
    const struct {
        const char* button;
        const QTextDocument* page;
        int scrolled;
        bool back, forward;
    } steps[] = {
        {"back", payTable, 0, true, true},       {"back", help, 0, true, true},
        {"back", payTable, bottom, false, true}, {"forward", help, 0, true, true},
        {"forward", payTable, 0, true, true},    {"forward", help, 0, true, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.button) + " to " + (step.page == help ? "help" : "pay"));
        button(step.button)->click();
        EXPECT_EQ(shownPage(viewer).document(), step.page);
        EXPECT_EQ(shownPage(viewer).verticalScrollBar()->value(), step.scrolled);
        EXPECT_TRUE(laidOutToItsPane());
        EXPECT_EQ(viewer.windowTitle(),
                  QStringLiteral("Zelvora Help \u2014 ")
                      + (step.page == help ? QStringLiteral("How to play")
                                           : QStringLiteral("Pay table and odds")));
        EXPECT_EQ(button("back")->isEnabled(), step.back);
        EXPECT_EQ(button("forward")->isEnabled(), step.forward);
    }
    // A link within the page is a place of its own too; Alt+Left and Alt+Right step as the
    // buttons do.
    QUrl rules = QUrl::fromLocalFile(at("Zelvora.hlp"));
    rules.setFragment(QStringLiteral("rules"));
    shownPage(viewer).followLink(rules);
    const int atRules = shownPage(viewer).verticalScrollBar()->value();
    EXPECT_GT(atRules, 0);
    EXPECT_FALSE(button("forward")->isEnabled());
    QTest::keyClick(&shownPage(viewer), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(shownPage(viewer).document(), help);
    EXPECT_EQ(shownPage(viewer).verticalScrollBar()->value(), 0);
    QTest::keyClick(&shownPage(viewer), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(shownPage(viewer).verticalScrollBar()->value(), atRules);
    EXPECT_FALSE(button("forward")->isEnabled());
    // Alt+Up: the first page shown, at its top.
    QTest::keyClick(&shownPage(viewer), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(shownPage(viewer).document(), payTable);
    EXPECT_EQ(shownPage(viewer).verticalScrollBar()->value(), 0);
    button("back")->click();
    EXPECT_EQ(shownPage(viewer).verticalScrollBar()->value(), atRules);

    QCoreApplication::processEvents();
    EXPECT_EQ(payTable->revision(), revision) << "the pay table was parsed again";
    EXPECT_EQ(laidOut.count(), 0) << "the pay table was laid out again";
    EXPECT_EQ(watch.opened(), QStringList());
}

TEST_F(HelpViewerWindow, LinksLeadOnlyBetweenTheGamesDocuments)
{
    ASSERT_TRUE(viewer_.showContents(QStringLiteral("Zelvora.hlp")));
    const QString game = staged("Zelvora.hlp");
    const QUrl here = QUrl::fromLocalFile(game);
    const QUrl elsewhere[] = {
        QUrl(QStringLiteral("https://example.com/Payout.hlp")),
        QUrl(QStringLiteral("ftp://example.com/")),
        QUrl::fromLocalFile(QStringLiteral("/etc/passwd")),
        here.resolved(QUrl(QStringLiteral("K-Ching.wav"))),
        QUrl(QStringLiteral("mailto:someone@example.com")),
        QUrl(QStringLiteral("file://host/share/Zelvora.hlp")),
    };
    for (const QUrl& link : elsewhere) {
        shownPage(viewer_).followLink(link);
        EXPECT_EQ(shownPage(viewer_).currentDocument(), game) << link.toString().toStdString();
    }

    shownPage(viewer_).followLink(here.resolved(QUrl(QStringLiteral("Payout.hlp#picks-10"))));
    EXPECT_EQ(shownPage(viewer_).currentDocument(), staged("Payout.hlp"));
    EXPECT_EQ(viewer_.windowTitle(), QStringLiteral("Zelvora Help \u2014 Pay table and odds"));
    EXPECT_TRUE(button("back")->isEnabled());

    button("back")->click();
    EXPECT_EQ(shownPage(viewer_).currentDocument(), game);
    EXPECT_TRUE(button("forward")->isEnabled());
    button("forward")->click();
    EXPECT_EQ(shownPage(viewer_).currentDocument(), staged("Payout.hlp"));
}

// Refused resources come back empty, never as nothing: for nothing, Qt reads the file itself.
TEST_F(HelpViewerWindow, NothingIsLoadedThatTheViewerDidNotOpenItself)
{
    ASSERT_TRUE(viewer_.showContents(QStringLiteral("Zelvora.hlp")));
    HelpBrowser& browser = shownPage(viewer_);
    const QVariant html = browser.loadResource(
        QTextDocument::HtmlResource, QUrl::fromLocalFile(QStringLiteral("/etc/hostname")));
    ASSERT_EQ(html.metaType(), QMetaType::fromType<QString>());
    EXPECT_TRUE(html.toString().isEmpty());
    const QVariant image = browser.loadResource(QTextDocument::ImageResource,
                                                QUrl::fromLocalFile(staged("Zelvora.hlp")));
    ASSERT_EQ(image.metaType(), QMetaType::fromType<QImage>());
    EXPECT_TRUE(image.value<QImage>().isNull());
    const QVariant sheet = browser.loadResource(QTextDocument::StyleSheetResource,
                                                QUrl(QStringLiteral("https://example.com/a.css")));
    ASSERT_EQ(sheet.metaType(), QMetaType::fromType<QString>());
    EXPECT_TRUE(sheet.toString().isEmpty());
    EXPECT_TRUE(
        browser
            .loadResource(QTextDocument::HtmlResource, QUrl::fromLocalFile(staged("Zelvora.hlp")))
            .toString()
            .contains(QStringLiteral("Play Game 3")));
}

TEST_F(HelpViewerWindow, OnlyTheJumpMacroIsCarriedOut)
{
    ASSERT_TRUE(viewer_.showContents(QStringLiteral("Payout.hlp")));
    viewer_.resize(400, 300);
    QScrollBar* scroll = shownPage(viewer_).verticalScrollBar();
    EXPECT_TRUE(viewer_.runCommand(QStringLiteral("Payout.hlp"),
                                   QStringLiteral("JumpID(\"\",\"picks-12\")")));
    EXPECT_GT(scroll->value(), 0);
    EXPECT_TRUE(
        viewer_.runCommand(QStringLiteral("Payout.hlp"), QStringLiteral("JumpID(\"\",\"\")")));
    EXPECT_EQ(scroll->value(), scroll->minimum());
    EXPECT_TRUE(viewer_.runCommand(QStringLiteral("Payout.hlp"),
                                   QStringLiteral("JumpID(\"Zelvora.hlp\",\"\")")));
    EXPECT_EQ(shownPage(viewer_).currentDocument(), staged("Zelvora.hlp"));

    const char* refused[] = {"ExecProgram(\"xterm\",0)", "JumpID(\"/etc/passwd\",\"\")",
                             "JumpID(\"\")", "", "JumpID(\"\",\"\"); ExecProgram(\"sh\")"};
    for (const char* command : refused)
        EXPECT_FALSE(viewer_.runCommand(QStringLiteral("Zelvora.hlp"), QLatin1String(command)))
            << command;
    EXPECT_EQ(shownPage(viewer_).currentDocument(), staged("Zelvora.hlp"));
}

// Every picture our documents name lies beside them and is shown as the file has it.
TEST_F(HelpViewerWindow, ThePicturesOfOurDocumentsAreShown)
{
    static const QRegularExpression img(QStringLiteral(R"re(<img[^>]*\ssrc="([^"]*)")re"));
    int pictures = 0;
    for (const char* name : {"Zelvora.hlp", "Payout.hlp"}) {
        QFile file(staged(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QString html = QString::fromUtf8(file.readAll());
        ASSERT_TRUE(viewer_.showContents(QLatin1String(name))) << name;
        for (auto it = img.globalMatch(html); it.hasNext(); ++pictures) {
            const QString src = it.next().captured(1);
            const QImage shown = shownPage(viewer_).picture(src);
            ASSERT_FALSE(shown.isNull()) << src.toStdString();
            EXPECT_EQ(shown,
                      QImage(staged(src.toUtf8().constData())).convertToFormat(shown.format()))
                << src.toStdString();
        }
    }
    EXPECT_GT(pictures, 0);
}

TEST_F(HelpViewerWindow, AMinimisedViewerComesBackForEveryRequest)
{
    ASSERT_TRUE(viewer_.showContents(QStringLiteral("Zelvora.hlp")));
    const std::function<bool()> requests[] = {
        [&] { return viewer_.showContents(QStringLiteral("Zelvora.hlp")); },
        [&] {
            return viewer_.runCommand(QStringLiteral("Zelvora.hlp"),
                                      QStringLiteral("JumpID(\"\",\"\")"));
        },
        [&] { return viewer_.showContext(QStringLiteral("Payout.hlp"), QStringLiteral("0")); },
    };
    for (const auto& request : requests) {
        viewer_.showMinimized();
        ASSERT_TRUE(viewer_.isMinimized());
        EXPECT_TRUE(request());
        EXPECT_FALSE(viewer_.isMinimized());
        EXPECT_TRUE(viewer_.isVisible());
    }
}

// However narrow the player or the screen makes the viewer, no number in the pay table is
// broken over two lines, where "17000" would read as "1700" and "0": the pane scrolls sideways.
TEST_F(HelpViewerWindow, NoNumberOfThePayTableIsBrokenInANarrowViewer)
{
    ASSERT_TRUE(viewer_.showContents(QStringLiteral("Payout.hlp")));
    for (const int width : {300, 400, 560, 671, 700, 820}) {
        viewer_.resize(width, 500);
        QCoreApplication::processEvents();
        QTextDocument* document = shownPage(viewer_).document();
        document->documentLayout()->documentSize();  // lays the whole document out
        int numbers = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            static const QRegularExpression number(QStringLiteral("^[0-9][0-9,.]*$"));
            if (!number.match(block.text()).hasMatch())
                continue;
            ++numbers;
            ASSERT_NE(block.layout(), nullptr);
            EXPECT_EQ(block.layout()->lineCount(), 1)
                << block.text().toStdString() << " at a width of " << width;
        }
        EXPECT_GT(numbers, 100) << "the pay table's numbers were not found";
    }
    // As wide as it opens beside a centred game on a full HD screen, it shows the whole width.
    viewer_.resize(669, 500);
    QCoreApplication::processEvents();
    shownPage(viewer_).document()->documentLayout()->documentSize();
    QCoreApplication::processEvents();
    EXPECT_EQ(shownPage(viewer_).horizontalScrollBar()->maximum(), 0);
}

// How-to-play reflows to any readable width; the pay table is as wide as its board picture.
TEST_F(HelpViewerWindow, EachPageReadsWithoutSidewaysScrollingAtItsReadableWidth)
{
    const struct {
        const char* document;
        int atMost;
    } pages[] = {{"Zelvora.hlp", 400}, {"Payout.hlp", 700}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.document);
        ASSERT_TRUE(viewer_.showContents(QLatin1String(page.document)));
        QCoreApplication::processEvents();
        const QSize readable = viewer_.readableSize();
        EXPECT_LE(readable.width(), page.atMost);
        EXPECT_GE(readable.width() - HelpViewer::NarrowestPage, 0);
        // Every width: at some, Qt lays a table out a fraction of a pixel wider than the page.
        for (int width = readable.width(); width <= 900; ++width) {
            viewer_.resize(width, readable.height());
            QCoreApplication::processEvents();
            const HelpBrowser& pane = shownPage(viewer_);
            ASSERT_EQ(pane.horizontalScrollBar()->maximum(), 0) << "at a width of " << width;
            // Reflowed to the pane.
            ASSERT_LE(pane.lineWrapColumnOrWidth(), pane.viewport()->width());
            ASSERT_GE(pane.lineWrapColumnOrWidth(), pane.viewport()->width() - 2);
        }
    }
}

// The game's window as the game reports it: a frame with a title bar round its client, and
// the board to keep clear.
GameWindowPlace gameWindowAt(QPoint frameTopLeft)
{
    const QRect frame(frameTopLeft, QSize(579, 422));
    const QRect client = frame.adjusted(3, 22, -3, -3);
    return {frame, client, {QRect(client.x() + 136, client.y() + 22, 289, 257)}};
}

TEST_F(HelpViewerWindow, OpensBesideTheGameAndFollowsItUntilThePlayerMovesIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const GameWindowPlace first = gameWindowAt(area.topLeft());
    viewer_.setGamePlace(first);
    ASSERT_TRUE(viewer_.showContents(QStringLiteral("Zelvora.hlp")));
    const QRect placed = viewer_.geometry();
    EXPECT_TRUE(area.contains(placed));
    EXPECT_FALSE(placed.intersects(first.keepClear[0])) << "the viewer opened over the board";

    // Shown again, a visible viewer stays put wherever the game has gone.
    const GameWindowPlace second = gameWindowAt(area.topLeft() + QPoint(0, area.height() - 422));
    viewer_.setGamePlace(second);
    ASSERT_TRUE(viewer_.showContents(QStringLiteral("Payout.hlp")));
    EXPECT_EQ(viewer_.geometry(), placed);

    // Closed and asked for again, it opens beside the game where the game is now.
    viewer_.close();
    ASSERT_TRUE(viewer_.showContext(QStringLiteral("Zelvora.hlp"), QStringLiteral("0")));
    EXPECT_NE(viewer_.geometry(), placed);
    EXPECT_FALSE(viewer_.geometry().intersects(second.keepClear[0]));
    EXPECT_TRUE(area.contains(viewer_.geometry()));

    // Once the player has moved it, it opens where the player left it.
    viewer_.move(viewer_.pos() + QPoint(7, 5));
    const QRect chosen = viewer_.geometry();
    viewer_.close();
    viewer_.setGamePlace(first);
    ASSERT_TRUE(viewer_.showContents(QStringLiteral("Zelvora.hlp")));
    EXPECT_EQ(viewer_.geometry(), chosen);
}

// Opened on how-to-play in the narrow room beside the game, the viewer moves under the game
// when it turns to the pay table, which that room is too narrow for; and its smallest size
// never takes it off the screen.
TEST_F(HelpViewerWindow, TurnedToAWiderPageItIsPlacedAgainUnlessThePlayerPlacedIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Partly off the screen's left edge, the game leaves a room right of it that is wide
    // enough for how-to-play alone.
    const GameWindowPlace game = gameWindowAt(area.topLeft() + QPoint(area.width() - 400 - 579, 0));
    // A moment after it first shows, the viewer learns its own frame and places itself again
    // for the page it shows then. Here that is over before the test begins: told no frame,
    // the viewer first guesses none round the game, and moves when it knows better.
    viewer_.setGamePlace({game.client, game.client, game.keepClear});
    ASSERT_TRUE(viewer_.showContents(QStringLiteral("Zelvora.hlp")));
    const QRect guessed = viewer_.geometry();
    QTRY_VERIFY(viewer_.geometry() != guessed);
    viewer_.setGamePlace(game);
    auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    for (const bool playerMovedIt : {false, true}) {
        SCOPED_TRACE(playerMovedIt ? "moved by the player" : "as placed");
        viewer_.close();
        ASSERT_TRUE(viewer_.showContents(QStringLiteral("Zelvora.hlp")));
        settle();
        const QRect narrow = viewer_.geometry();
        EXPECT_GE(narrow.width(), viewer_.readableSize().width());
        if (playerMovedIt)
            viewer_.move(viewer_.pos() + QPoint(-1, 0));
        const QRect before = viewer_.geometry();
        ASSERT_TRUE(viewer_.showContents(QStringLiteral("Payout.hlp")));
        settle();
        ASSERT_LT(before.width(), viewer_.readableSize().width()) << "nothing to widen";
        if (playerMovedIt) {
            EXPECT_EQ(viewer_.geometry(), before);
        } else {
            EXPECT_GE(viewer_.width(), qMin(viewer_.readableSize().width(), area.width() - 6));
            EXPECT_TRUE(area.contains(viewer_.geometry()));
        }
        const QSize smallest = viewer_.minimumSize();
        EXPECT_LE(smallest.width(), viewer_.width());
        EXPECT_LE(smallest.height(), viewer_.height());
    }
}

// Documents of the test's own, with the traps of test::makeResourceTraps.
class HelpViewerResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        docs_ = tree_.filePath(QStringLiteral("docs"));
        outside_ = tree_.filePath(QStringLiteral("outside"));
        ASSERT_TRUE(test::makeResourceTraps(docs_, outside_));
    }

    // Red pixels in the document pane as it is painted now.
    static int redPixels(HelpViewer& viewer)
    {
        const QImage shot = shownPage(viewer).viewport()->grab().toImage();
        int red = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                red += shot.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
        return red;
    }

    QTemporaryDir tree_;
    QString docs_, outside_;
};

TEST_F(HelpViewerResources, OnlyPicturesBesideTheDocumentsAreLoadedAndNothingElseIsOpened)
{
    test::OpenWatch watch(test::resourceTraps(docs_, outside_));
    ASSERT_TRUE(watch.ok());
    HelpViewer viewer{DocumentLocator({docs_})};
    ASSERT_TRUE(viewer.showContents(QStringLiteral("Pictures.hlp")));
    // The one picture of ours, at its own size; no background took it up.
    EXPECT_EQ(redPixels(viewer), 40 * 30);
    EXPECT_EQ(watch.opened(), QStringList());

    // A document named with a directory other than the documents' is not shown, nor anything
    // beside it opened.
    const QString elsewhere = outside_ + QStringLiteral("/Elsewhere.hlp");
    ASSERT_TRUE(test::writeFile(elsewhere, "<p><img src=\"canary.png\"></p>"));
    test::OpenWatch canary({elsewhere, outside_ + QStringLiteral("/canary.png")});
    EXPECT_FALSE(viewer.showContents(elsewhere));
    EXPECT_EQ(redPixels(viewer), 40 * 30);
    EXPECT_EQ(canary.opened(), QStringList());
}

// A picture takes the size its document gives it; with one side given, the other follows the
// picture's proportions, and a picture that cannot be loaded has none, so that side is 0. The
// text after a picture stays below it, where the page goes on.
TEST_F(HelpViewerResources, PicturesTakeTheSizeTheirDocumentGivesThem)
{
    const struct {
        const char* what;
        const char* picture;
        QSizeF expected;
    } cases[] = {
        {"unloadable, a width only", R"(<img src="Missing.png" width="100">)", {100, 0}},
        {"unloadable, a height only", R"(<img src="Missing.png" height="50">)", {0, 50}},
        {"unloadable, no size", R"(<img src="Missing.png">)", {0, 0}},
        {"unloadable, both sides", R"(<img src="Missing.png" width="100" height="50">)", {100, 50}},
        // Ours is 40 by 30.
        {"ours, a width only", R"(<img src="Picture.png" width="80">)", {80, 60}},
        {"ours, a height only", R"(<img src="Picture.png" height="15">)", {20, 15}},
        {"ours, no size", R"(<img src="Picture.png">)", {40, 30}},
    };
    HelpViewer viewer{DocumentLocator({docs_})};
    int documents = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("Sized%1.hlp").arg(++documents);
        ASSERT_TRUE(
            test::writeFile(docs_ + QLatin1Char('/') + name,
                            QByteArray("<p>before</p><p>") + c.picture + "</p><p>after</p>"));
        ASSERT_TRUE(viewer.showContents(name));
        QTextDocument* document = shownPage(viewer).document();
        QAbstractTextDocumentLayout* layout = document->documentLayout();
        QTextObjectInterface* pictures = layout->handlerForObject(QTextFormat::ImageObject);
        ASSERT_NE(pictures, nullptr);
        std::optional<QSizeF> size;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (fragment.charFormat().isImageFormat())
                    size = pictures->intrinsicSize(document, fragment.position(),
                                                   fragment.charFormat());
            }
        }
        ASSERT_TRUE(size) << "no picture in the document";
        EXPECT_EQ(*size, c.expected) << size->width() << " by " << size->height();

        const QRectF before = layout->blockBoundingRect(document->firstBlock());
        const QRectF after = layout->blockBoundingRect(document->lastBlock());
        EXPECT_GE(after.top(), before.bottom() + c.expected.height())
            << "the text after the picture is at " << after.top();
        EXPECT_LT(after.top(), 1000) << "the text after the picture is at " << after.top();
    }
}

}  // namespace
}  // namespace zelvora
