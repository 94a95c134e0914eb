// SPDX-License-Identifier: MIT
// A maximise or full-screen request, from anyone, leaves a guarded window in the normal state at
// its own size. The offscreen platform grants every such request at once and resizes the window
// to the screen, as a window manager that ignores the size hints would.

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>

#include "tests/ui/form_fixture.h"
#include "ui/fixed_size_guard.h"

namespace zelvora {
namespace {

constexpr QSize FixedSize(300, 200);

// Runs the event loop until done() holds or a generous deadline passes; true when it held.
bool settle(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents();
        if (done())
            return true;
    }
    return false;
}

bool unpinned(const QWindow* window)
{
    return window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen);
}

struct RequestCase {
    const char* name;
    Qt::WindowState request;
    FixedSizeGuard::WhileMaximised policy;
};

void PrintTo(const RequestCase& c, std::ostream* os)
{
    *os << c.name;
}

class FixedSizeGuardTest : public ::testing::TestWithParam<RequestCase> {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->setFixedSize(FixedSize);
        window->move(40, 30);
    }
    std::unique_ptr<QWidget> window;
};

TEST_P(FixedSizeGuardTest, WithoutTheGuardTheRequestIsGranted)
{
    // The control: the platform really maximises a fixed-size window, so the guard is what
    // brings it back.
    window->show();
    window->windowHandle()->setWindowStates(GetParam().request);
    ASSERT_TRUE(settle([&] { return window->size() != FixedSize; }));
    EXPECT_TRUE(unpinned(window->windowHandle()));
}

TEST_P(FixedSizeGuardTest, TheWindowReturnsToItsOwnSizeAndState)
{
    FixedSizeGuard::install(window.get(), GetParam().policy);
    window->show();
    QWindow* handle = window->windowHandle();
    const QPoint place = window->pos();

    // What the guard allows at the moment the window system reports the state it granted.
    QSize maximumWhenGranted;
    struct Recorder : QObject {
        std::function<void()> onState;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::WindowStateChange && event->spontaneous())
                onState();
            return false;
        }
    } recorder;
    recorder.onState = [&] {
        if (unpinned(handle))
            maximumWhenGranted = handle->maximumSize();
    };
    handle->installEventFilter(&recorder);

    handle->setWindowStates(GetParam().request);
    ASSERT_TRUE(settle([&] { return !unpinned(handle) && window->size() == FixedSize; }))
        << "state " << int(handle->windowStates()) << ", size " << window->width() << "x"
        << window->height();
    EXPECT_EQ(window->pos(), place);
    EXPECT_EQ(handle->maximumSize(), FixedSize);
    EXPECT_EQ(handle->minimumSize(), FixedSize);

    const bool follows = GetParam().policy == FixedSizeGuard::WhileMaximised::TakesTheSize
        && GetParam().request == Qt::WindowMaximized;
    if (follows) {
        // Only so can the window be drawn at the size the compositor holds it to.
        EXPECT_GT(maximumWhenGranted.width(), FixedSize.width());
        EXPECT_GT(maximumWhenGranted.height(), FixedSize.height());
    } else {
        EXPECT_EQ(maximumWhenGranted, FixedSize);
    }

    // Nothing is left over: the window stays pinned, and a second request is handled the same.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(unpinned(handle));
    handle->setWindowStates(GetParam().request);
    EXPECT_TRUE(settle([&] { return !unpinned(handle) && window->size() == FixedSize; }));
}

INSTANTIATE_TEST_SUITE_P(
    Requests, FixedSizeGuardTest,
    ::testing::Values(RequestCase{"MaximiseOnX11", Qt::WindowMaximized,
                                  FixedSizeGuard::WhileMaximised::KeepsItsSize},
                      RequestCase{"FullScreenOnX11", Qt::WindowFullScreen,
                                  FixedSizeGuard::WhileMaximised::KeepsItsSize},
                      RequestCase{"MaximiseOnWayland", Qt::WindowMaximized,
                                  FixedSizeGuard::WhileMaximised::TakesTheSize},
                      RequestCase{"FullScreenOnWayland", Qt::WindowFullScreen,
                                  FixedSizeGuard::WhileMaximised::TakesTheSize}),
    [](const auto& info) { return std::string(info.param.name); });

// A window system that grants the size of a maximise but never the state (a compositor that
// resizes and stays silent). Once the guard gives up waiting, it puts the window back at its
// size itself: pinning the maximum again does not shrink a window already larger.
TEST(FixedSizeGuardRefusal, AWindowGrownWithoutTheStateIsPutBackAtItsSize)
{
    QWidget window;
    window.setFixedSize(FixedSize);
    window.move(40, 30);
    FixedSizeGuard* guard =
        FixedSizeGuard::install(&window, FixedSizeGuard::WhileMaximised::TakesTheSize);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow* handle = window.windowHandle();
    auto* refusal = guard->findChild<QTimer*>(QStringLiteral("refusal"));
    ASSERT_NE(refusal, nullptr);

    // The request as Qt announces it; the window system answers with a size alone.
    emit handle->windowStateChanged(Qt::WindowMaximized);
    ASSERT_NE(handle->maximumSize(), FixedSize) << "the guard did not let the window grow";
    ASSERT_TRUE(refusal->isActive());
    const QSize granted(800, 600);
    handle->resize(granted);
    ASSERT_TRUE(settle([&] { return window.size() == granted; }))
        << "the window did not take the size: " << window.width() << "x" << window.height();
    EXPECT_FALSE(unpinned(handle));

    // The wait for the state runs out now instead of in RefusalTimeoutMs.
    ASSERT_TRUE(refusal->isActive());
    refusal->setInterval(0);
    EXPECT_TRUE(settle([&] { return window.size() == FixedSize; }))
        << "left at " << window.width() << "x" << window.height();
    EXPECT_FALSE(refusal->isActive());
    EXPECT_EQ(handle->maximumSize(), FixedSize);
    EXPECT_EQ(window.pos(), QPoint(40, 30));
}

// The game's window carries its guard from construction on.
class GameWindowGuardTest : public FormTest {};

TEST_F(GameWindowGuardTest, AMaximiseRequestLeavesTheGameWindowWholeAndWorking)
{
    QWindow* handle = form->windowHandle();
    ASSERT_NE(handle, nullptr);
    const QSize size = form->size();
    QWidget* client = widget(QStringLiteral("ClientArea"));
    ASSERT_NE(client, nullptr);
    for (Qt::WindowState request : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
        handle->setWindowStates(request);
        ASSERT_TRUE(settle([&] { return !unpinned(handle) && form->size() == size; }))
            << "request " << int(request);
        EXPECT_EQ(client->size(), QSize(GameWindow::ClientWidth, GameWindow::ClientHeight));
    }
    QTest::mouseClick(cell(7), Qt::LeftButton);
    EXPECT_EQ(cellState(7), CellState::PickedA);
}

}  // namespace
}  // namespace zelvora
