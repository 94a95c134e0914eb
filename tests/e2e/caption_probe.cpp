// SPDX-License-Identifier: MIT
// caption_probe: the game's window as the game builds it, with whatever fonts this machine has,
// and whether every caption fits its fixed-size control. The window is laid out for a face of
// Liberation Sans's width; where the package's font dependency is missing, fontconfig hands out
// a wider face and captions are clipped or wrap. Run where the package was installed with only
// its Depends, it tells whether those bring the font the layout needs.
//
// Prints one line per caption (the control, its room, the text's width) and the faces in use;
// exits 1 when any caption does not fit, 0 otherwise.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QRect>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextStream>

#include <cstdio>

#include "tests/ui/fake_window_services.h"
#include "ui/application_style.h"
#include "ui/game_window.h"
#include "ui/widgets/opaque_label.h"

namespace {

QTextStream out(stdout);
int clipped = 0;
QSet<QString> faces;

void judge(const QWidget* control, const QString& text, int width, int room)
{
    const bool fits = width <= room;
    clipped += !fits;
    faces.insert(QFontInfo(control->font()).family());
    out << (fits ? "fits    " : "CLIPPED ") << control->objectName() << " \"" << text
        << "\": " << width << " of " << room << " px (" << QFontInfo(control->font()).family()
        << ")\n";
}

}  // namespace

int main(int argc, char** argv)
{
    // Fonts are what it measures, not a screen: it needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(new zelvora::ApplicationStyle);
    zelvora::FakeWindowServices services;
    zelvora::GameState game;
    zelvora::GameWindow form(game, services);
    form.show();
    QApplication::processEvents();

    // The same measures as the layout's own test: a check box's text within its contents
    // rectangle, a button's text and icon within its width less the frame, a label's text on
    // one line within its width (wider, a word-wrapped one breaks).
    for (const QCheckBox* box : form.findChildren<QCheckBox*>()) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.rect = box->rect();
        option.text = box->text();
        const QRect contents =
            box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        judge(box, box->text(), box->fontMetrics().horizontalAdvance(box->text().trimmed()),
              contents.width());
    }
    for (const QPushButton* b : form.findChildren<QPushButton*>()) {
        if (b->text().isEmpty())
            continue;
        const int textWidth = b->fontMetrics().horizontalAdvance(QString(b->text()).remove('&'));
        judge(b, b->text(), textWidth + b->iconSize().width() * !b->icon().isNull(),
              b->width() - 8);
    }
    // OpaqueLabel has no meta-object of its own, so findChildren cannot tell it from a QWidget.
    for (const QWidget* child : form.findChildren<QWidget*>()) {
        const auto* l = dynamic_cast<const zelvora::OpaqueLabel*>(child);
        if (!l)
            continue;
        const QString text = l->objectName() == QLatin1String("LWinLoss")
            ? QStringLiteral("  STAKE $-2147483648")  // the widest stake
            : l->text().trimmed();
        if (text.isEmpty())
            continue;
        judge(l, text, l->fontMetrics().horizontalAdvance(text), l->width());
    }
    out << "faces: " << QStringList(faces.values()).join(QStringLiteral(", ")) << "\n";
    out << (clipped ? QStringLiteral("%1 captions do not fit").arg(clipped)
                    : QStringLiteral("every caption fits"))
        << "\n";
    out.flush();
    return clipped ? 1 : 0;
}
