// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>

namespace zelvora {

// The notification an Announcer shows to assistive technology: only its text, never a pixel.
class Announcement : public QWidget {
    Q_OBJECT

public:
    explicit Announcement(QWidget* parent);

    QString text() const { return text_; }
    void setText(const QString& text) { text_ = text; }

private:
    QString text_;
};

}  // namespace zelvora
