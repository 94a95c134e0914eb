// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

namespace zelvora {

class Panel;

// A panel as assistive technology sees it: a group of its child controls. A panel with a
// caption has one more child before them, the caption as a static text (it is painted, not a
// widget of its own).
class PanelAccessible : public QAccessibleWidget {
public:
    explicit PanelAccessible(Panel* panel);
    ~PanelAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    // The caption's interface, or nullptr while the panel has no caption.
    QAccessibleInterface* caption() const;

    static void notifyCaptionChanged(Panel* panel, const QString& before, const QString& after);

private:
    Panel* panel() const;
    bool hasCaption() const;

    // Made on first use and kept in Qt's cache of interfaces until this one goes.
    mutable QAccessible::Id captionId_ = 0;
};

}  // namespace zelvora
