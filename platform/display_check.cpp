// SPDX-License-Identifier: MIT
#include "platform/display_check.h"

#include <QByteArrayList>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace zelvora {

namespace {

// Checks three environment variables for a display and, when one is named, puts a message handler
// in place for the start of Qt that turns a fatal message into one line and an exit. A Qt message
// handler is a plain function with no user data, so the program name and the replaced handler
// reach it through these two variables. prepare() sets both, and done() reinstates the old
// handler, after which fatal messages go there again.
const char* programName = "zelvora";
QtMessageHandler previousHandler = nullptr;

void startupHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        // The platform plugin could not be brought up: there is no usable display.
        std::fprintf(stderr, "%s\n", DisplayCheck::message(programName).constData());
        std::fflush(stderr);
        // Returning would let Qt abort the process. _Exit runs no atexit handlers or static
        // destructors and need not flush streams, hence the fflush before it.
        std::_Exit(DisplayCheck::ExitCode);
    }
    // The plugin's own complaints would only repeat the line above in Qt's words.
    if (context.category && qstrncmp(context.category, "qt.qpa", 6) == 0)
        return;
    // Qt checks the runtime directory for uses of its own that neither program has.
    if (text.startsWith(QLatin1String("QStandardPaths: ")))
        return;
    if (previousHandler)
        previousHandler(type, context, text);
}

}  // namespace

bool DisplayCheck::displayConfigured(const QByteArray& platform, const QByteArray& x11Display,
                                     const QByteArray& waylandDisplay)
{
    // Unset and set-to-nothing count alike, and no connection is tried: DISPLAY=:99 passes even
    // with no server there.
    return !platform.isEmpty() || !x11Display.isEmpty() || !waylandDisplay.isEmpty();
}

QByteArray DisplayCheck::message(const char* program, const QByteArray& platform,
                                 const QByteArray& x11Display, const QByteArray& waylandDisplay)
{
    const QByteArray start = QByteArray(program) + ": cannot open a display: ";
    if (!displayConfigured(platform, x11Display, waylandDisplay))
        return start + "no X11 or Wayland display is available (is DISPLAY set?)";
    QByteArrayList named;
    const std::pair<const char*, const QByteArray&> settings[] = {
        {"QT_QPA_PLATFORM", platform},
        {"WAYLAND_DISPLAY", waylandDisplay},
        {"DISPLAY", x11Display}};
    // With platform "xcb", DISPLAY ":0" and no Wayland name, the list reads "QT_QPA_PLATFORM=xcb,
    // DISPLAY=:0".
    for (const auto& [name, value] : settings)
        if (!value.isEmpty())
            named << QByteArray(name) + "=" + value;
    return start + "no display answers there (" + named.join(", ") + ")";
}

QByteArray DisplayCheck::message(const char* program)
{
    return message(program, qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"),
                   qgetenv("WAYLAND_DISPLAY"));
}

bool DisplayCheck::prepare(const char* program)
{
    programName = program;
    if (!displayConfigured(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"),
                           qgetenv("WAYLAND_DISPLAY"))) {
        std::fprintf(stderr, "%s\n", message(program).constData());
        return false;
    }
    previousHandler = qInstallMessageHandler(startupHandler);
    return true;
}

void DisplayCheck::done()
{
    // A null pointer here makes Qt go back to its default handler.
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

bool DisplayCheck::onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace zelvora
