// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>

#include <array>

namespace zelvora {

class Announcement;

// Tells a screen reader a short text and shows nothing: a status bar of no size holding
// notifications of no size. The status bar's name is the window's status in words (the stake
// and the cards), which a screen reader reads out when asked for the status bar; it changes
// silently, since a screen reader would speak a change of it. Screen readers speak a notification
// when it is shown, and inside a status bar without calling it one; they ignore text changes of
// controls that lack the focus. A screen reader that falls behind reads a notification's text late
// and drops an older event of the same object, so each text goes out on the next of several notes
// in turn.
class Announcer : public QWidget {
    Q_OBJECT

public:
    // More than a draw tells: a screen reader far behind still finds each text on its own
    // note.
    static constexpr int Notes = 24;

    explicit Announcer(QWidget* parent);

    // Spoken after whatever the screen reader is saying; an empty text is not sent.
    void announce(const QString& text);

    void setStatus(const QString& status) { status_ = status; }
    QString status() const { return status_; }

signals:
    void announced(const QString& text);

private:
    std::array<Announcement*, Notes> notes_{};
    std::size_t last_ = 0;
    QString status_;
};

}  // namespace zelvora
