// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace zelvora {

// One bordered cell of the keno board. It knows only its number and its look; a click leaves
// it as that number, so the owner never maps pixels to numbers. To assistive technology it is
// a button named by its number, described by the state its owner gives it in words.
class NumberCell : public QWidget {
    Q_OBJECT

public:
    explicit NumberCell(int number, QWidget* parent = nullptr);

    int number() const { return number_; }

    void setText(const QString& text);
    QString text() const { return text_; }

    void setTextColor(const QColor& color);
    QColor textColor() const { return textColor_; }

    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return backgroundColor_; }

    // What the cell's look means, for a screen reader: "drawn", "picked on card A", ...
    void setStateDescription(const QString& description);
    QString stateDescription() const { return stateDescription_; }

    QSize sizeHint() const override { return size(); }

    // Reports a click, as a left-button press and release inside the cell do.
    void click();

signals:
    // A left-button press and release both inside the cell.
    void clicked(int number);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int number_;
    QString text_;
    QColor textColor_{0, 0, 0};
    QColor backgroundColor_{255, 255, 255};
    QString stateDescription_;
    bool pressed_ = false;
};

}  // namespace zelvora
