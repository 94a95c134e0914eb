// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

#include "help_viewer/help_placement.h"
#include "platform/document_locator.h"

class QPushButton;
class QStackedWidget;

namespace zelvora {

class HelpBrowser;

// The help viewer's window: the document with Back, Forward and Close. It carries out the
// game's requests; closing the window only hides it, the viewer stays ready for the next one.
// Each document has a browser of its own, kept while the viewer runs: turning to a page
// already opened shows its browser, with no parse and no layout. So the history of places
// is the viewer's, over all the pages.
class HelpViewer : public QWidget {
    Q_OBJECT

public:
    // Wide enough for the pay table's fifteen columns.
    static constexpr int DefaultWidth = 820;
    static constexpr int DefaultHeight = 600;
    // A page that could be laid out narrower still is given at least this width: fewer words
    // a line read badly.
    static constexpr int NarrowestPage = 300;
    // Fewer lines than this at a time is no longer reading.
    static constexpr int ReadableLines = 8;

    explicit HelpViewer(DocumentLocator locator, QWidget* parent = nullptr);

    // Shows the contents topic (the top) of the document named; false when it cannot be
    // found or read.
    bool showContents(const QString& fileName);
    // Runs the jump macro JumpID("document","topic") on the document named; an empty document
    // is the current one, an empty topic its contents topic. Anything else is refused.
    bool runCommand(const QString& fileName, const QString& command);
    // Shows a context of the document named. Our documents have one topic per context id
    // "context-<id>"; an id without one shows the contents.
    bool showContext(const QString& fileName, const QString& contextId);

    // Where the game's window is now: the viewer opens beside it, unless the player has
    // moved or resized the viewer since it was last placed.
    void setGamePlace(const GameWindowPlace& place) { gamePlace_ = place; }

    // The smallest client in which the page shown reads without sideways scrolling and shows
    // ReadableLines lines.
    QSize readableSize() const;

protected:
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // How often, and how many times, a newly placed viewer looks whether the window manager
    // has framed it yet.
    static constexpr int FrameCheckMs = 50;
    static constexpr int FrameChecks = 200;

    // A place in the history: a page, the anchor it was turned to, where it was scrolled to,
    // and its caret, on the link that led on, say.
    struct Place {
        HelpBrowser* page;
        QString anchor;
        int across;
        int down;
        int caretAnchor;
        int caret;
    };

    bool present(const QString& fileName);
    HelpBrowser* newPage();
    // The browser of the document at path, opened once; null when it cannot be read.
    HelpBrowser* pageFor(const QString& path);
    // Follows a link to an anchor of the document at path, as a new place in the history.
    void go(const QString& path, const QString& anchor);
    void goTo(HelpBrowser* page, const QString& anchor);
    void stepThroughHistory(int step);
    Place here() const;
    void turnTo(HelpBrowser* page);
    void updateHistoryButtons();
    void reviveWindow();
    void placeOnScreen();
    QRect screenArea() const;
    // On Wayland: the size that lets the compositor put the viewer beside the game.
    QSize sizeForCompositor(const QRect& area) const;
    void placeBesideGame();
    void placeAgainIfTooNarrow();
    void checkOwnFrame();
    void bringToFront();
    void updateTitle();

    DocumentLocator locator_;
    bool placed_ = false;
    // The geometry the viewer last gave itself; another one is the player's doing.
    QRect placedGeometry_;
    std::optional<GameWindowPlace> gamePlace_;
    // This window's own frame, once the window manager has put one round it.
    std::optional<QMargins> ownFrame_;
    QTimer frameCheck_;
    int frameChecks_ = 0;
    QStackedWidget* pages_ = nullptr;
    HelpBrowser* browser_ = nullptr;
    // The anchor the page shown was last turned to.
    QString anchor_;
    QList<Place> backward_;
    QList<Place> forwardPlaces_;
    QPushButton* back_ = nullptr;
    QPushButton* forward_ = nullptr;
    QPushButton* close_ = nullptr;
    QLayout* buttonRow_ = nullptr;
    bool titleHeld_ = false;
    // The native window was destroyed from outside while Qt still takes it for shown.
    bool windowDestroyed_ = false;
};

}  // namespace zelvora
