// SPDX-License-Identifier: MIT
#pragma once

#include <QSet>
#include <QString>
#include <QTextBrowser>
#include <QUrl>

#include "document_locator.h"

namespace zelvora {

// The document pane of the help viewer. It shows only documents the viewer has checked
// itself: no images or style sheets from elsewhere, no network, and a link is followed only
// when it leads to a place in one of the game's own documents.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT

public:
    HelpBrowser(const DocumentLocator& locator, QWidget* parent = nullptr);

    // Shows the regular file at absolutePath from its top; false when it cannot be read.
    bool openDocument(const QString& absolutePath);
    // The absolute path of the document shown, empty before the first.
    QString currentDocument() const;
    // Scrolls to the named anchor of the current document, or to its top for an empty name.
    void jumpTo(const QString& anchor);

    QVariant loadResource(int type, const QUrl& name) override;

public slots:
    // What a click on a link does: only places in the game's own documents are opened.
    void followLink(const QUrl& link);

private:
    const DocumentLocator& locator_;
    // Documents this browser has resolved itself; the history may revisit only these.
    QSet<QString> opened_;
};

}  // namespace zelvora
