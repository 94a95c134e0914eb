// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QObject>
#include <QTextObjectInterface>

#include <functional>

namespace zelvora {

// Lays out and draws the pictures of a help document from images handed over by its loader.
// It takes the place of Qt's own picture handler, which reads any file a picture names
// whenever it is given no image for it.
class HelpPictures : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    // The picture a document names by src; a null image draws nothing.
    using Loader = std::function<QImage(const QString& src)>;

    explicit HelpPictures(Loader load, QObject* parent = nullptr);

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

private:
    Loader load_;
};

}  // namespace zelvora
