// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <QTextBrowser>
#include <QUrl>

#include "help_viewer/reading_text.h"
#include "platform/document_locator.h"

namespace zelvora {

// One page of the help viewer: a browser shows one document, read, parsed and laid out once,
// so that turning back to it costs none of that. It shows only the document the viewer has
// checked itself and only pictures that lie beside it; every other resource (style sheets,
// background images, anything elsewhere) is answered with an empty one, so that Qt reads
// nothing on its own. A link leads on only to a place in one of the game's documents, and
// where to, like Back and Forward, is the viewer's to say: its history spans the pages.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT

public:
    HelpBrowser(const DocumentLocator& locator, QWidget* parent = nullptr);

    // Shows the regular file at absolutePath, the first time; then true only for that file.
    // False when it cannot be read.
    bool openDocument(const QString& absolutePath);
    // The absolute path of the document shown, empty before the first.
    QString currentDocument() const;
    // Scrolls to the named anchor of the current document, or to its top for an empty name.
    void jumpTo(const QString& anchor);
    // The narrowest width the page shown can be laid out in, margins included: no word is
    // ever broken, so its widest word, picture or table. Narrower than this, the pane scrolls
    // sideways; at this width and more, the page reflows to the pane.
    int narrowestLayout() const { return narrowestLayout_; }
    // The picture src of the document shown, as Qt reads it: a regular file (not a link) with
    // a bare name in the document's directory, which must be one of the game's document
    // directories. Any other is a null image.
    QImage picture(const QString& src);

    QVariant loadResource(int type, const QUrl& name) override;
    // The page as a screen reader reads it, kept up to date with the document.
    const ReadingText& reading() const;

public slots:
    // What a click on a link does: only places in the game's own documents are asked for.
    void followLink(const QUrl& link);
    // Alt+Left, Alt+Right and Alt+Up as well as the viewer's buttons.
    void backward() override { emit historyAsked(-1); }
    void forward() override { emit historyAsked(1); }
    void home() override { emit homeAsked(); }

signals:
    // A link to the document at path, at anchor (its top when empty).
    void linkFollowed(const QString& path, const QString& anchor);
    // A step back (-1) or forward (1) in the viewer's history.
    void historyAsked(int step);
    // The top of the first page the viewer showed.
    void homeAsked();

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Puts the caret at the start of the named anchor, where a screen reader reads on from.
    void placeCaretAt(const QString& anchor);
    void measureNarrowestLayout();
    void fitToPane();

    const DocumentLocator& locator_;
    // The document shown, resolved by the viewer; nothing else is loaded.
    QString path_;
    QString pictureDirectory_;
    QHash<QString, QImage> pictures_;
    // The page's source, for what its document drops: alt texts and header cells.
    QString markup_;
    mutable ReadingText reading_;
    mutable const QTextDocument* readingOf_ = nullptr;
    mutable int readingRevision_ = -1;
    int narrowestLayout_ = 0;
};

}  // namespace zelvora
