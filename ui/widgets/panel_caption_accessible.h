// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleInterface>
#include <QPointer>

#include "ui/widgets/read_only_text.h"

namespace zelvora {

class Panel;

// A panel's painted caption as a static text of its own, the first child of the panel's
// interface. It has no object behind it; it lives as long as the panel's interface.
class PanelCaptionAccessible : public QAccessibleInterface, public ReadOnlyText {
public:
    explicit PanelCaptionAccessible(Panel* panel);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

protected:
    QString shownText() const override;

private:
    QPointer<Panel> panel_;
};

}  // namespace zelvora
