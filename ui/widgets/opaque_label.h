// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace zelvora {

// A fixed-size text label that paints its whole rectangle, so it can sit on any background.
// Disabled, its text is drawn embossed in the palette's light and dark colours instead of
// being faded, which keeps it readable on a coloured window. To assistive technology it is a
// static text whose name and text are the text it shows.
class OpaqueLabel : public QWidget {
public:
    explicit OpaqueLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }

    // Horizontal left/centre/right, optionally with Qt::AlignVCenter; anything else is top.
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return alignment_; }

    void setWordWrap(bool on);
    bool wordWrap() const { return wordWrap_; }

    void setTextColor(const QColor& color);
    QColor textColor() const { return textColor_; }

    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return backgroundColor_; }

    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int textFlags() const;

    QString text_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap_ = false;
    QColor textColor_{0, 0, 0};
    QColor backgroundColor_{192, 192, 192};
};

}  // namespace zelvora
