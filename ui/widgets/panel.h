// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

namespace zelvora {

// A container that paints a background, an optional sunken border, two bevels and a centred
// caption, all beneath its children. Children are placed by the owner at
// clientOrigin() + (left, top). To assistive technology it is a group of its children, led by
// its caption as a static text when it has one.
class Panel : public QWidget {
public:
    enum class BevelCut { None, Raised, Lowered };

    // Width in pixels of the sunken border drawn when setBorderSingle(true).
    static constexpr int BorderWidth = 2;

    explicit Panel(QWidget* parent = nullptr);

    void setBevelOuter(BevelCut cut);
    BevelCut bevelOuter() const { return bevelOuter_; }

    void setBevelInner(BevelCut cut);
    BevelCut bevelInner() const { return bevelInner_; }

    // Width of each bevel line band, at least 1.
    void setBevelWidth(int width);
    int bevelWidth() const { return bevelWidth_; }

    void setBorderSingle(bool on);
    bool borderSingle() const { return borderSingle_; }

    void setCaption(const QString& caption);
    QString caption() const { return caption_; }

    void setCaptionColor(const QColor& color);
    QColor captionColor() const { return captionColor_; }

    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return backgroundColor_; }

    // Top-left of the client area, inside the border.
    QPoint clientOrigin() const;
    // The client area in the panel's own coordinates.
    QRect clientRect() const;
    // Where the caption's text is drawn, in the panel's own coordinates.
    QRect captionRect() const;

    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int CaptionFlags = Qt::AlignCenter | Qt::TextSingleLine;

    // Raised and lowered defaults match a plain panel: one raised outer bevel, no border.
    BevelCut bevelOuter_ = BevelCut::Raised;
    BevelCut bevelInner_ = BevelCut::None;
    int bevelWidth_ = 1;
    bool borderSingle_ = false;
    QString caption_;
    QColor captionColor_{0, 0, 0};
    QColor backgroundColor_{192, 192, 192};
};

}  // namespace zelvora
