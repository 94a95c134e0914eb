// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QLineEdit;
class QToolButton;

namespace zelvora {

// The bet entry: a one-line edit for a whole number with an up/down arrow pair at its right
// edge. The text is free while it is being typed; it is brought into Minimum..Maximum when the
// focus leaves, and anything that is not a whole number reads as Minimum. The box itself
// takes the keyboard focus; its edit shows the caret and edits the text.
class BetBox : public QWidget {
    Q_OBJECT

public:
    static constexpr int Minimum = 1;
    static constexpr int Maximum = 100;
    // Width of the arrow pair at the right edge, inside the box's two-pixel sunken edge.
    static constexpr int ArrowWidth = 15;

    explicit BetBox(QWidget* parent = nullptr);

    // The whole number the text holds (saturated into int), or Minimum for any other text.
    int value() const;
    // The value the box reads once the focus has left it: always Minimum..Maximum, whatever
    // is typed. For reading the bet while the box may still hold the focus.
    int clampedValue() const;
    // Clamped to Minimum..Maximum; replaces the text.
    void setValue(int value);

    QString text() const;
    // Exactly as given, no clamp, as if typed.
    void setText(const QString& text);

    // value() + steps, clamped to Minimum..Maximum.
    void stepBy(int steps);

    void setTextColor(const QColor& color);
    QColor textColor() const { return textColor_; }

    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return backgroundColor_; }

    QLineEdit* lineEdit() const { return edit_; }

    // The whole number in text, saturated into int: optional blanks around an optional sign
    // and ASCII digits. Empty for any other text.
    static std::optional<int> parseWholeNumber(const QString& text);
    // What value() returns for text.
    static int parseValue(const QString& text);
    // What the box shows once the focus has left it: a whole number outside
    // Minimum..Maximum becomes the nearer bound, any other text stays exactly as it is.
    static QString clampedText(const QString& text);

    QSize sizeHint() const override;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyClamp();
    void applyColors();
    void layoutChildren();

    QLineEdit* edit_;
    QToolButton* up_;
    QToolButton* down_;
    QColor textColor_{0, 0, 0};
    QColor backgroundColor_{255, 255, 255};
};

}  // namespace zelvora
