// SPDX-License-Identifier: MIT
// The viewer's window in-process (offscreen): what it shows, where its links may lead, and
// that its history and buttons work.
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "document_locator.h"
#include "help_browser.h"
#include "help_viewer.h"

namespace zelvora {
namespace {

// Drives a HelpViewer against the documents staged beside the test program, going in through
// showContents, followLink, loadResource and runCommand and reading the outcome from the browser's
// current document, the window title, the scroll bar and the buttons. Each test gets a fixture of
// its own, so history and scroll position start afresh. Each one opens a document first, which
// gives the links, loads and jumps that follow a known starting point.
class HelpViewerWindow : public ::testing::Test {
protected:
    HelpViewerWindow() : viewer_(DocumentLocator({QCoreApplication::applicationDirPath()})) {}

    // The result is compared as plain text with currentDocument(), so it has to be absolute and
    // free of dot segments.
    QString staged(const char* name) const
    {
        return QDir::cleanPath(
            QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QLatin1String(name)));
    }
    // findChild goes by object name and gives null when nothing matches, which ties these tests to
    // the names back, forward and close.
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
    EXPECT_EQ(viewer_.browser().currentDocument(), staged("Zelvora.hlp"));
    EXPECT_TRUE(viewer_.browser().toPlainText().contains(QStringLiteral("Play Game 3")));
    ASSERT_NE(button("back"), nullptr);
    ASSERT_NE(button("forward"), nullptr);
    ASSERT_NE(button("close"), nullptr);
    button("close")->click();
    EXPECT_FALSE(viewer_.isVisible());
    ASSERT_TRUE(viewer_.showContents(QStringLiteral("Payout.hlp")));
    // The key is sent to the window itself, not to a widget, so the window has to be exposed
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer_));
    QTest::keyClick(viewer_.windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(viewer_.isVisible()) << "Escape did not close the viewer";
    EXPECT_FALSE(viewer_.showContents(QStringLiteral("Missing.hlp")));
}

TEST_F(HelpViewerWindow, LinksLeadOnlyBetweenTheGamesDocuments)
{
    ASSERT_TRUE(viewer_.showContents(QStringLiteral("Zelvora.hlp")));
    const QString game = staged("Zelvora.hlp");
    const QUrl here = QUrl::fromLocalFile(game);
    // K-Ching.wav is resolved into the documents' own directory and two of the URLs end in a
    // document's own name, so neither the right directory nor the right file name is enough for a
    // link to be followed.
    const QUrl elsewhere[] = {
        QUrl(QStringLiteral("https://example.com/Payout.hlp")),
        QUrl(QStringLiteral("ftp://example.com/")),
        QUrl::fromLocalFile(QStringLiteral("/etc/passwd")),
        here.resolved(QUrl(QStringLiteral("K-Ching.wav"))),
        QUrl(QStringLiteral("mailto:someone@example.com")),
        QUrl(QStringLiteral("file://host/share/Zelvora.hlp")),
    };
    for (const QUrl& link : elsewhere) {
        viewer_.browser().followLink(link);
        EXPECT_EQ(viewer_.browser().currentDocument(), game) << link.toString().toStdString();
    }

    viewer_.browser().followLink(here.resolved(QUrl(QStringLiteral("Payout.hlp#picks-10"))));
    EXPECT_EQ(viewer_.browser().currentDocument(), staged("Payout.hlp"));
    EXPECT_EQ(viewer_.windowTitle(), QStringLiteral("Zelvora Help \u2014 Pay table and odds"));
    EXPECT_TRUE(button("back")->isEnabled());

    button("back")->click();
    EXPECT_EQ(viewer_.browser().currentDocument(), game);
    EXPECT_TRUE(button("forward")->isEnabled());
    button("forward")->click();
    EXPECT_EQ(viewer_.browser().currentDocument(), staged("Payout.hlp"));
}

TEST_F(HelpViewerWindow, NothingIsLoadedThatTheViewerDidNotOpenItself)
{
    ASSERT_TRUE(viewer_.showContents(QStringLiteral("Zelvora.hlp")));
    HelpBrowser& browser = viewer_.browser();
    EXPECT_FALSE(browser
                     .loadResource(QTextDocument::HtmlResource,
                                   QUrl::fromLocalFile(QStringLiteral("/etc/hostname")))
                     .isValid());
    // This is the very file the viewer has open, refused because it is asked for as an image.
    EXPECT_FALSE(
        browser
            .loadResource(QTextDocument::ImageResource, QUrl::fromLocalFile(staged("Zelvora.hlp")))
            .isValid());
    EXPECT_FALSE(browser
                     .loadResource(QTextDocument::StyleSheetResource,
                                   QUrl(QStringLiteral("https://example.com/a.css")))
                     .isValid());
    // Asked for as HTML the same file is served, which shows that the refusals above are not those
    // of a loader that refuses everything.
    EXPECT_TRUE(
        browser
            .loadResource(QTextDocument::HtmlResource, QUrl::fromLocalFile(staged("Zelvora.hlp")))
            .isValid());
}

TEST_F(HelpViewerWindow, OnlyTheJumpMacroIsCarriedOut)
{
    ASSERT_TRUE(viewer_.showContents(QStringLiteral("Payout.hlp")));
    // The window is kept small so that the text is taller than the view; otherwise the scroll bar
    // would have no range and its value would stay 0.
    viewer_.resize(400, 300);
    QScrollBar* scroll = viewer_.browser().verticalScrollBar();
    EXPECT_TRUE(viewer_.runCommand(QStringLiteral("Payout.hlp"),
                                   QStringLiteral("JumpID(\"\",\"picks-12\")")));
    EXPECT_GT(scroll->value(), 0);
    // An empty topic means the top of the document. The jump before left the bar above 0, so this
    // one has to move it.
    EXPECT_TRUE(
        viewer_.runCommand(QStringLiteral("Payout.hlp"), QStringLiteral("JumpID(\"\",\"\")")));
    EXPECT_EQ(scroll->value(), scroll->minimum());
    // A file named inside the macro wins over the one passed as the first argument.
    EXPECT_TRUE(viewer_.runCommand(QStringLiteral("Payout.hlp"),
                                   QStringLiteral("JumpID(\"Zelvora.hlp\",\"\")")));
    EXPECT_EQ(viewer_.browser().currentDocument(), staged("Zelvora.hlp"));

    // Refused in turn are another macro, a path outside the documents, a missing argument, an
    // empty command, and a good jump with a second command behind it.
    const char* refused[] = {"ExecProgram(\"xterm\",0)", "JumpID(\"/etc/passwd\",\"\")",
                             "JumpID(\"\")", "", "JumpID(\"\",\"\"); ExecProgram(\"sh\")"};
    for (const char* command : refused)
        EXPECT_FALSE(viewer_.runCommand(QStringLiteral("Zelvora.hlp"), QLatin1String(command)))
            << command;
    EXPECT_EQ(viewer_.browser().currentDocument(), staged("Zelvora.hlp"));
}

}  // namespace
}  // namespace zelvora
