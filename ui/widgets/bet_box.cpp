// SPDX-License-Identifier: MIT
#include "ui/widgets/bet_box.h"

#include <QAccessible>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QToolButton>

#include <algorithm>
#include <limits>

#include "ui/widgets/bet_box_accessible.h"
#include "ui/widgets/edge_lines.h"
#include "ui/widgets/text_contrast.h"
#include "ui/widgets/widget_accessibility.h"

namespace zelvora {

namespace {

// Width of the sunken edge the box paints around its edit and arrows.
constexpr int EdgeWidth = 2;

}  // namespace

namespace {

// Before the edit is made: an interface asked for while it is built must already be ours.
QLineEdit* newEdit(QWidget* box)
{
    WidgetAccessibility::install();
    return new QLineEdit(box);
}

}  // namespace

BetBox::BetBox(QWidget* parent)
    : QWidget(parent), edit_(newEdit(this)), up_(new QToolButton(this)),
      down_(new QToolButton(this))
{
    // The box holds the keyboard focus and hands the keys to its edit, as Qt's own spin boxes
    // do: a screen reader then meets one focused spin button, with its name and value, and not
    // a bare text inside it.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    edit_->setFocusPolicy(Qt::StrongFocus);
    edit_->setFocusProxy(this);
    edit_->setText(QString::number(Minimum));
    // The box draws its own sunken edge, the same whatever the style, around edit and arrows.
    edit_->setFrame(false);

    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    up_->setAccessibleName(QStringLiteral("Up"));
    down_->setAccessibleName(QStringLiteral("Down"));
    for (QToolButton* arrow : {up_, down_}) {
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setAutoRepeat(true);
        arrow->setAutoRaise(false);
    }
    connect(
        up_, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(down_, &QToolButton::clicked, this, [this] { stepBy(-1); });

    setAttribute(Qt::WA_OpaquePaintEvent);
    applyColors();
    layoutChildren();

    connect(
        edit_, &QLineEdit::textChanged, this,
        [this] {
            if (QAccessible::isActive())
                BetBoxAccessible::notifyValueChanged(this);
        });
    connect(edit_, &QLineEdit::cursorPositionChanged, this, [this](int, int position) {
        if (QAccessible::isActive() && hasFocus())
            BetBoxAccessible::notifyCursorMoved(this, position);
    });
    // Only while the box has the focus: the selection the edit drops as the focus leaves is
    // no news to a player who has gone elsewhere.
    connect(edit_, &QLineEdit::selectionChanged, this, [this] {
        if (QAccessible::isActive() && hasFocus())
            BetBoxAccessible::notifySelectionChanged(this);
    });
}

std::optional<int> BetBox::parseWholeNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    if (i == t.size())
        return std::nullopt;
    // Accumulate towards the sign's side, so INT_MIN fits and nothing overflows; once past
    // the int range the value stays at the bound while the remaining digits are checked.
    constexpr int lo = std::numeric_limits<int>::min();
    constexpr int hi = std::numeric_limits<int>::max();
    int value = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        if (negative)
            value = value < (lo + digit) / 10 ? lo : value * 10 - digit;
        else
            value = value > (hi - digit) / 10 ? hi : value * 10 + digit;
    }
    return value;
}

int BetBox::parseValue(const QString& text)
{
    return parseWholeNumber(text).value_or(Minimum);
}

QString BetBox::clampedText(const QString& text)
{
    const std::optional<int> value = parseWholeNumber(text);
    if (!value)
        return text;
    if (*value < Minimum)
        return QString::number(Minimum);
    if (*value > Maximum)
        return QString::number(Maximum);
    return text;
}

int BetBox::value() const
{
    return parseValue(edit_->text());
}

int BetBox::clampedValue() const
{
    return std::clamp(value(), Minimum, Maximum);
}

void BetBox::setValue(int value)
{
    edit_->setText(QString::number(std::clamp(value, Minimum, Maximum)));
}

QString BetBox::text() const
{
    return edit_->text();
}

void BetBox::setText(const QString& text)
{
    edit_->setText(text);
}

void BetBox::stepBy(int steps)
{
    // Wide arithmetic: value() may be near either end of int.
    const long long next = static_cast<long long>(value()) + steps;
    setValue(static_cast<int>(std::clamp<long long>(next, Minimum, Maximum)));
}

void BetBox::setTextColor(const QColor& color)
{
    textColor_ = color;
    applyColors();
}

void BetBox::setBackgroundColor(const QColor& color)
{
    backgroundColor_ = color;
    applyColors();
}

void BetBox::applyColors()
{
    update();
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Base, backgroundColor_);
    pal.setColor(QPalette::Active, QPalette::Text, textColor_);
    pal.setColor(QPalette::Inactive, QPalette::Text, textColor_);
    // Greyed while disabled, as the platform's boxes are, but a grey that reads on the box's
    // own ground: the bet stays legible through a draw.
    pal.setColor(QPalette::Disabled, QPalette::Text, readableGreyOn(backgroundColor_));
    edit_->setPalette(pal);
}

QSize BetBox::sizeHint() const
{
    return {65, 34};
}

void BetBox::applyClamp()
{
    const QString clamped = clampedText(edit_->text());
    if (clamped != edit_->text())
        edit_->setText(clamped);
}

bool BetBox::event(QEvent* event)
{
    switch (event->type()) {
    // The edit claims the keys it edits with (Home, Ctrl+A, ...) before any shortcut.
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod: return edit_->event(event);
    default: break;
    }
    return QWidget::event(event);
}

QVariant BetBox::inputMethodQuery(Qt::InputMethodQuery query) const
{
    return edit_->inputMethodQuery(query);
}

void BetBox::keyPressEvent(QKeyEvent* event)
{
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        stepBy(event->key() == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    }
    // What the edit ignores (Return, Escape, ...) goes on to the window, as from the edit.
    edit_->event(event);
}

void BetBox::keyReleaseEvent(QKeyEvent* event)
{
    edit_->event(event);
}

void BetBox::focusInEvent(QFocusEvent* event)
{
    edit_->event(event);
    QWidget::focusInEvent(event);
}

void BetBox::focusOutEvent(QFocusEvent* event)
{
    // Switching to another window or opening the edit's context menu does not leave the box;
    // the player comes back to the text as typed.
    const auto reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        applyClamp();
    edit_->event(event);
    QWidget::focusOutEvent(event);
}

void BetBox::changeEvent(QEvent* event)
{
    // Disabling the box takes the focus from it; clamp here as well, since no focus-out
    // event arrives while the window is inactive.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        applyClamp();
    QWidget::changeEvent(event);
}

void BetBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void BetBox::layoutChildren()
{
    const QRect inside = rect().adjusted(EdgeWidth, EdgeWidth, -EdgeWidth, -EdgeWidth);
    const int arrowWidth = std::min(ArrowWidth, std::max(0, inside.width()));
    edit_->setGeometry(inside.adjusted(0, 0, -arrowWidth, 0));
    const int upHeight = inside.height() / 2;
    const int x = inside.right() + 1 - arrowWidth;
    up_->setGeometry(x, inside.top(), arrowWidth, upHeight);
    down_->setGeometry(x, inside.top() + upHeight, arrowWidth, inside.height() - upHeight);
}

void BetBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor_);
    drawSunkenEdge(painter, rect(), palette());
}

}  // namespace zelvora
