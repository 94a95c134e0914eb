// SPDX-License-Identifier: MIT
#include "app/desktop_services.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

#include <utility>

#include "app/serving_pause.h"
#include "game/draw_deck.h"
#include "platform/frame_extents.h"
#include "ui/fixed_size_guard.h"

namespace zelvora {

DesktopServices::DesktopServices(QString applicationTitle, QString programDirectory)
    : title_(std::move(applicationTitle)), help_(std::move(programDirectory))
{
    // The win sound holds the draw until it has ended, but not the screen reader.
    sound_.setIdle(&ServingPause::wait);
}

void DesktopServices::systemBeep()
{
    sound_.systemBeep();
}

void DesktopServices::playWinSound()
{
    sound_.playWinSound();
}

void DesktopServices::showHelpFile(const QString& fileName)
{
    help_.setGamePlace(gamePlace());
    help_.showHelpFile(fileName);
}

void DesktopServices::showHelpContext(int contextId)
{
    help_.setGamePlace(gamePlace());
    help_.context(contextId);
}

void DesktopServices::quitHelp()
{
    help_.quit();
}

void DesktopServices::pause(int ms)
{
    ServingPause::wait(ms);
}

void DesktopServices::processMessages()
{
    QCoreApplication::processEvents();
}

void DesktopServices::showMessage(const QString& text)
{
    // A dialog transient for the game's window. Not window-modal: QMessageBox makes such a box
    // a sheet, which Wayland shows with no title bar; the game has no other window to keep open.
    QMessageBox box(QMessageBox::NoIcon, title_, text, QMessageBox::Ok, mainWindow_.data());
    box.setWindowModality(Qt::ApplicationModal);
    FixedSizeGuard::install(&box);
    // Over the middle of the game, frame on frame. Qt guesses the box's place before the box
    // has its size and its frame, and a window manager may place a dialog by its own rule
    // (mutter a third of the way down its parent): once the box is framed it is centred.
    QTimer centring;
    centring.setInterval(FrameCheckMs);
    int checks = 0;
    QObject::connect(&centring, &QTimer::timeout, &box, [this, &box, &centring, &checks] {
        if (centreOverGame(box) || ++checks >= FrameChecks)
            centring.stop();
    });
    centring.start();
    box.exec();
}

bool DesktopServices::centreOverGame(QWidget& box) const
{
    if (!mainWindow_ || !box.isVisible())
        return false;
    const auto gameMargins = FrameExtents::of(*mainWindow_);
    const auto boxMargins = FrameExtents::of(box);
    // Where the manager tells no frame (Wayland's compositors, or none drawn yet), Qt's own
    // place stands: only the compositor places a Wayland window.
    if (!gameMargins || !boxMargins)
        return false;
    const QRect game = mainWindow_->geometry().marginsAdded(*gameMargins);
    QRect frame = box.geometry().marginsAdded(*boxMargins);
    frame.moveCenter(game.center());
    // The window's own place, not the frame's: Qt may not know the frame yet.
    box.setGeometry(
        QRect(frame.topLeft() + QPoint(boxMargins->left(), boxMargins->top()), box.size()));
    return true;
}

std::optional<GameWindowPlace> DesktopServices::gamePlace() const
{
    if (!mainWindow_ || !board_ || !mainWindow_->isVisible())
        return std::nullopt;
    // The window manager's own word on the frame where it gives one: Qt's figure can still be
    // the bare window while the manager is framing it, and the viewer would then be placed
    // over the game's border and title bar.
    const QRect inner = mainWindow_->geometry();
    const auto margins = FrameExtents::of(*mainWindow_);
    const QRect frame = margins ? inner.marginsAdded(*margins) : mainWindow_->frameGeometry();
    // What a player reads help about, most needed first: the title bar and menu, the board,
    // the status lines at the bottom left (the win they end with ends 43 of the board's 289
    // pixels right of its left edge; the window scales as a whole), and Game 1's column left
    // of the board. Game 2's column and the commands and options the viewer may cover first.
    // From the window's own place, not mapToGlobal: on Wayland that maps within the window.
    const QRect board(inner.topLeft() + board_->mapTo(mainWindow_, QPoint(0, 0)), board_->size());
    const int statusRight = board.x() + board.width() * 43 / 289;
    const int boardBottom = board.y() + board.height();
    return GameWindowPlace{
        frame,
        inner,
        {QRect(frame.topLeft(), QPoint(frame.right(), board.y() - 1)), board,
         QRect(QPoint(frame.x(), boardBottom), QPoint(statusRight - 1, frame.bottom())),
         QRect(QPoint(frame.x(), board.y()), QPoint(board.x() - 1, boardBottom - 1))}};
}

std::uint32_t DesktopServices::clockSeed()
{
    return zelvora::clockSeed();
}

}  // namespace zelvora
