// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QString>
#include <QWidget>

class QPainter;

namespace zelvora {

// One bordered cell of the keno board. It knows only its number and its look; a click leaves
// it as that number, so the owner never maps pixels to numbers. To assistive technology it is
// a button named by its number, described by the state its owner gives it in words. It takes
// no focus from Tab or the mouse; given the focus by its owner, it shows a dotted frame inside
// its border for as long as it has it.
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
    // A change is told only to assistive technology that has read the cell's state; one that
    // is only a look (Tell::WhenReached) only once the cell has the focus or the pointer, or
    // is pressed by its action: then, or when it next gets one of them.
    enum class Tell { Now, WhenReached };
    void setStateDescription(const QString& description, Tell tell = Tell::Now);
    QString stateDescription() const { return stateDescription_; }
    // Assistive technology has read the state, or been told it: from now on it hears of every
    // change.
    void noteDescriptionKnown() const { descriptionKnown_ = true; }

    QSize sizeHint() const override { return size(); }

    // Reports a click, as a left-button press and release inside the cell do.
    void click();
    // The press action of assistive technology: a click, unless the pointer clicked the cell
    // a moment ago (see SamePressMs).
    void pressAction();

    // A screen reader's click on a cell may arrive twice, as a pointer click at the cell's
    // centre and through the press action (Orca 43 falls back to the action when it cannot
    // see the pointer move). A click by one soon after a click by the other is the same press.
    static constexpr int SamePressMs = 500;

signals:
    // A left-button press and release both inside the cell.
    void clicked(int number);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    enum class ClickSource { None, Pointer, Action };
    void clickFrom(ClickSource source);
    void paintFocusFrame(QPainter& painter) const;
    void tellStateChange();

    int number_;
    QString text_;
    QColor textColor_{0, 0, 0};
    QColor backgroundColor_{255, 255, 255};
    QString stateDescription_;
    mutable bool descriptionKnown_ = false;
    bool changeUntold_ = false;
    bool pressed_ = false;
    ClickSource lastSource_ = ClickSource::None;
    QElapsedTimer lastClick_;
};

}  // namespace zelvora
