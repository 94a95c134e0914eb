// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>

namespace zelvora {

class Announcement;

// Tells a screen reader a short text and shows nothing: a status bar of no size holding one
// notification of no size. Screen readers speak a notification when it is shown, and inside a
// status bar without calling it one; they ignore text changes of controls that lack the focus.
class Announcer : public QWidget {
    Q_OBJECT

public:
    explicit Announcer(QWidget* parent);

    // Spoken after whatever the screen reader is saying; an empty text is not sent.
    void announce(const QString& text);
    QString lastText() const;

signals:
    void announced(const QString& text);

private:
    Announcement* note_;
};

}  // namespace zelvora
