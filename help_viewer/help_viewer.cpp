// SPDX-License-Identifier: MIT
#include "help_viewer/help_viewer.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWindow>
#include <QtMath>

#include <utility>

#include "help_viewer/help_browser.h"
#include "help_viewer/help_browser_accessible.h"
#include "platform/display_check.h"
#include "platform/native_window.h"
#include "platform/window_activation.h"

namespace zelvora {

HelpViewer::HelpViewer(DocumentLocator locator, QWidget* parent)
    : QWidget(parent), locator_(std::move(locator))
{
    setObjectName(QStringLiteral("HelpViewer"));
    pages_ = new QStackedWidget(this);
    browser_ = newPage();
    back_ = new QPushButton(tr("&Back"), this);
    back_->setObjectName(QStringLiteral("back"));
    forward_ = new QPushButton(tr("&Forward"), this);
    forward_->setObjectName(QStringLiteral("forward"));
    close_ = new QPushButton(tr("&Close"), this);
    close_->setObjectName(QStringLiteral("close"));
    back_->setEnabled(false);
    forward_->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back_);
    buttons->addWidget(forward_);
    buttons->addStretch(1);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    // Narrow margins: beside the game on a full HD screen every pixel of width is the page's.
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttons);
    buttonRow_ = buttons;
    layout->addWidget(pages_, 1);

    connect(
        back_, &QPushButton::clicked, this, [this] { stepThroughHistory(-1); });
    connect(forward_, &QPushButton::clicked, this, [this] { stepThroughHistory(1); });
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    resize(DefaultWidth, DefaultHeight);
    updateTitle();
    frameCheck_.setSingleShot(true);
    frameCheck_.setInterval(FrameCheckMs);
    connect(&frameCheck_, &QTimer::timeout, this, &HelpViewer::checkOwnFrame);
}

bool HelpViewer::present(const QString& fileName)
{
    reviveWindow();
    const auto path = locator_.resolve(fileName);
    if (!path)
        return false;
    // The title names the document shown only once the window is placed and in front: laying
    // a long page out takes a moment, and whoever watches the title must not act before it.
    titleHeld_ = true;
    HelpBrowser* page = pageFor(*path);
    if (page) {
        // The page showing is shown again from its top, as no new place in the history.
        if (page == browser_)
            page->jumpTo({});
        else
            goTo(page, {});
        if (!isVisible())
            placeOnScreen();
        bringToFront();
    }
    titleHeld_ = false;
    updateTitle();
    return page != nullptr;
}

HelpBrowser* HelpViewer::newPage()
{
    auto* page = new HelpBrowser(locator_, pages_);
    page->setObjectName(QStringLiteral("document"));
    page->setAccessibleName(tr("Help text"));
    connect(page, &HelpBrowser::linkFollowed, this, &HelpViewer::go);
    connect(page, &HelpBrowser::historyAsked, this, &HelpViewer::stepThroughHistory);
    // The first page keeps the first document.
    connect(page, &HelpBrowser::homeAsked, this, [this] {
        auto* first = static_cast<HelpBrowser*>(pages_->widget(0));
        if (!first->currentDocument().isEmpty())
            goTo(first, {});
    });
    pages_->addWidget(page);
    return page;
}

HelpBrowser* HelpViewer::pageFor(const QString& path)
{
    for (int i = 0; i < pages_->count(); ++i) {
        auto* page = static_cast<HelpBrowser*>(pages_->widget(i));
        if (page->currentDocument() == path)
            return page;
    }
    // The empty page the viewer starts with takes the first document.
    const bool empty = browser_->currentDocument().isEmpty();
    HelpBrowser* page = empty ? browser_ : newPage();
    if (page->openDocument(path))
        return page;
    if (!empty)
        delete page;
    return nullptr;
}

void HelpViewer::go(const QString& path, const QString& anchor)
{
    if (HelpBrowser* page = pageFor(path))
        goTo(page, anchor);
}

void HelpViewer::goTo(HelpBrowser* page, const QString& anchor)
{
    // As in a web browser: the place shown is no new place, and the one Forward would lead to
    // is that step forward.
    if (page != browser_ || anchor != anchor_) {
        backward_.append(here());
        const bool ahead = !forwardPlaces_.isEmpty() && forwardPlaces_.last().page == page
            && forwardPlaces_.last().anchor == anchor;
        if (ahead)
            forwardPlaces_.removeLast();
        else
            forwardPlaces_.clear();
    }
    // A page turned to at its top is read from there, as when it was first opened.
    if (page != browser_ && anchor.isEmpty())
        page->setTextCursor(QTextCursor(page->document()));
    turnTo(page);
    anchor_ = anchor;
    page->jumpTo(anchor);
    updateHistoryButtons();
}

void HelpViewer::stepThroughHistory(int step)
{
    QList<Place>& from = step < 0 ? backward_ : forwardPlaces_;
    QList<Place>& to = step < 0 ? forwardPlaces_ : backward_;
    if (from.isEmpty())
        return;
    to.append(here());
    const Place place = from.takeLast();
    turnTo(place.page);
    anchor_ = place.anchor;
    // Only where the page was turned meanwhile: set anew, a link's selection would no longer
    // be drawn as the focus on it.
    if (const QTextCursor now = place.page->textCursor();
        now.anchor() != place.caretAnchor || now.position() != place.caret) {
        QTextCursor caret(place.page->document());
        caret.setPosition(place.caretAnchor);
        caret.setPosition(place.caret, QTextCursor::KeepAnchor);
        place.page->setTextCursor(caret);
    }
    place.page->horizontalScrollBar()->setValue(place.across);
    place.page->verticalScrollBar()->setValue(place.down);
    updateHistoryButtons();
}

HelpViewer::Place HelpViewer::here() const
{
    const QTextCursor caret = browser_->textCursor();
    return {browser_,
            anchor_,
            browser_->horizontalScrollBar()->value(),
            browser_->verticalScrollBar()->value(),
            caret.anchor(),
            caret.position()};
}

void HelpViewer::turnTo(HelpBrowser* page)
{
    if (page == browser_)
        return;
    // The stack moves the focus along when the page left had it.
    pages_->setCurrentWidget(page);
    browser_ = page;
    HelpBrowserAccessible::notifyPageChanged(page);
    updateTitle();
    // Queued: after the request that turned the page has placed the window.
    QMetaObject::invokeMethod(this, &HelpViewer::placeAgainIfTooNarrow, Qt::QueuedConnection);
}

void HelpViewer::updateHistoryButtons()
{
    back_->setEnabled(!backward_.isEmpty());
    forward_->setEnabled(!forwardPlaces_.isEmpty());
}

bool HelpViewer::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    if (NativeWindow::destroyedBy(eventType, message, internalWinId()))
        windowDestroyed_ = true;
    return QWidget::nativeEvent(eventType, message, result);
}

void HelpViewer::reviveWindow()
{
    if (!std::exchange(windowDestroyed_, false))
        return;
    // Let Qt's idea of the old window go: the next show makes a new one, placed afresh.
    hide();
    destroy();
}

void HelpViewer::placeOnScreen()
{
    // Where the player put the viewer, it stays.
    if (placed_ && geometry() != placedGeometry_)
        return;
    const QRect area = screenArea();
    const QSize wanted(DefaultWidth, DefaultHeight);
    if (DisplayCheck::onWayland()) {
        // Wayland clients cannot place their windows: the compositor does, so only the size
        // is ours to choose.
        if (!placed_)
            resize(sizeForCompositor(area));
    } else if (gamePlace_) {
        placeBesideGame();
        if (!ownFrame_) {
            frameChecks_ = 0;
            frameCheck_.start();
        }
    } else {
        // No game to stand beside: the middle of the screen, no larger than most of it.
        QRect middle(QPoint(), wanted.boundedTo(area.size() * 9 / 10));
        middle.moveCenter(area.center());
        setGeometry(middle);
    }
    placed_ = true;
    placedGeometry_ = geometry();
}

QSize HelpViewer::sizeForCompositor(const QRect& area) const
{
    const QSize wanted(DefaultWidth, DefaultHeight);
    if (!gamePlace_)
        return wanted.boundedTo(area.size() * 9 / 10);
    // The game's place is the compositor's secret, but its size is not: the viewer takes the
    // size it would have beside the game centred on the screen, where the compositors that
    // centre new windows put it. No wider than the room beside the game, a compositor that
    // places windows where they cover least (KWin's smart placement, mutter's first fit) can
    // put it there; where there is no such room it is as large as the reader needs and no
    // larger, so it covers as little as it can wherever it goes.
    GameWindowPlace game = *gamePlace_;
    const QPoint shift = area.center() - game.frame.center();
    game.frame.translate(shift);
    game.client.translate(shift);
    for (QRect& part : game.keepClear)
        part.translate(shift);
    const QMargins frame = HelpPlacement::frameMargins(game.frame, game.client);
    return HelpPlacement::place(wanted, readableSize(), frame, game, area).size();
}

QRect HelpViewer::screenArea() const
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (gamePlace_) {
        QList<QRect> geometries;
        for (const QScreen* each : screens)
            geometries << each->geometry();
        if (const qsizetype at = HelpPlacement::screenOf(gamePlace_->frame, geometries); at >= 0)
            screen = screens[at];
    }
    return screen ? screen->availableGeometry() : QRect(0, 0, DefaultWidth, DefaultHeight);
}

void HelpViewer::placeBesideGame()
{
    // Until the window manager has framed this window, the game's frame is the best guess.
    const QMargins gameMargins = HelpPlacement::frameMargins(gamePlace_->frame, gamePlace_->client);
    const QMargins frame = ownFrame_.value_or(gameMargins);
    GameWindowPlace game = *gamePlace_;
    // A game that tells no frame round its window may not know it yet (Qt learns it from the
    // window manager some time after the window shows): the manager that framed this window
    // framed the game's too, so its frame is the better guess than none.
    if (gameMargins.isNull())
        game.frame = game.client.marginsAdded(frame);
    const QRect target = HelpPlacement::place(QSize(DefaultWidth, DefaultHeight), readableSize(),
                                              frame, game, screenArea());
    // Larger than its place, the window would stick out of the screen.
    setMinimumSize(layout()->totalMinimumSize().boundedTo(target.size()));
    if (target != geometry())
        setGeometry(target);
    placedGeometry_ = geometry();
}

void HelpViewer::placeAgainIfTooNarrow()
{
    // Turned to a page wider than the viewer, it is placed again for it, unless the player
    // has placed it.
    if (!isVisible() || !gamePlace_ || !placed_ || geometry() != placedGeometry_
        || width() >= readableSize().width() || DisplayCheck::onWayland())
        return;
    placeBesideGame();
}

QSize HelpViewer::readableSize() const
{
    const QMargins margins = layout()->contentsMargins();
    const int frame = 2 * browser_->frameWidth();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, browser_);
    const int page = qMax(browser_->narrowestLayout(), NarrowestPage);
    const QFontMetrics metrics(browser_->document()->defaultFont());
    const int lines =
        ReadableLines * metrics.lineSpacing() + qCeil(2 * browser_->document()->documentMargin());
    const int spacing = qMax(layout()->spacing(), 0);
    return {margins.left() + margins.right() + frame + scrollBar + page,
            margins.top() + margins.bottom() + buttonRow_->sizeHint().height() + spacing + frame
                + lines};
}

void HelpViewer::checkOwnFrame()
{
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    if (outer == inner) {
        if (++frameChecks_ < FrameChecks)
            frameCheck_.start();
        return;
    }
    ownFrame_ = HelpPlacement::frameMargins(outer, inner);
    // Placed again with its own frame, unless the player has moved it meanwhile: a resizable
    // window may have borders the game's fixed one lacks (a grip at the bottom), and a game
    // that told no frame is given one like this.
    if (isVisible() && gamePlace_ && geometry() == placedGeometry_)
        placeBesideGame();
}

void HelpViewer::bringToFront()
{
    // Qt 6.4 activates a Wayland window through xdg-activation only with a token, and the
    // viewer has none for the player's click in the game (Qt gives the game no public way to
    // ask for one to pass on). A window mapped anew is put in front by mutter and KWin, so a
    // viewer that is not the active window is shown afresh.
    if (DisplayCheck::onWayland() && isVisible() && !isActiveWindow())
        hide();
    show();
    // The player may have minimised the viewer: help that was asked for must be seen.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
    // A manager that prevents focus stealing refuses a viewer that the player has not touched
    // since the game took the focus: the request is made again on the game's behalf.
    if (const QWindow* handle = windowHandle())
        WindowActivation::onBehalfOfParent(*handle);
}

bool HelpViewer::showContents(const QString& fileName)
{
    return present(fileName);
}

bool HelpViewer::runCommand(const QString& fileName, const QString& command)
{
    static const QString pattern =
        QString::fromLatin1(R"re(^\s*JumpID\(\s*"([^"]*)"\s*,\s*"([^"]*)"\s*\)\s*$)re");
    static const QRegularExpression jump(pattern);
    const QRegularExpressionMatch match = jump.match(command);
    if (!match.hasMatch())
        return false;
    const QString document = match.captured(1);
    const QString topic = match.captured(2);
    // The macro may name another of the game's documents, never a path.
    if (!document.isEmpty() && !DocumentLocator::isBareName(document))
        return false;
    const QString target = document.isEmpty() ? fileName : document;
    const auto path = locator_.resolve(target);
    if (!path)
        return false;
    if (*path != browser_->currentDocument() && !present(target))
        return false;
    reviveWindow();
    bringToFront();
    browser_->jumpTo(topic);
    return true;
}

bool HelpViewer::showContext(const QString& fileName, const QString& contextId)
{
    bool isNumber = false;
    const qint64 id = contextId.toLongLong(&isNumber);
    if (!isNumber || !present(fileName))
        return false;
    if (id != 0)
        browser_->jumpTo(QStringLiteral("context-") + QString::number(id));
    return true;
}

void HelpViewer::updateTitle()
{
    if (titleHeld_)
        return;
    const QString title = browser_->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Zelvora Help")
                                   : QStringLiteral("Zelvora Help \u2014 ") + title);
}

}  // namespace zelvora
