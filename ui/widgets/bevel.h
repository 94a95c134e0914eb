// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace zelvora {

// Decorative 3D lines around a group of controls. It paints nothing but its lines and lets
// every mouse event through to what lies beneath.
class Bevel : public QWidget {
public:
    enum class Shape { Box, Frame };
    enum class Style { Raised, Lowered };

    explicit Bevel(QWidget* parent = nullptr);

    void setShape(Shape shape);
    Shape shape() const { return shape_; }

    void setStyle(Style style);
    Style style() const { return style_; }

    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape shape_ = Shape::Box;
    Style style_ = Style::Lowered;
};

}  // namespace zelvora
