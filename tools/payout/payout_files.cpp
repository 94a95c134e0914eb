// SPDX-License-Identifier: MIT
#include "tools/payout/payout_files.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include "tools/payout/chance_picture.h"
#include "tools/payout/payout_document.h"

namespace zelvora {

namespace {

// Turns a finished count into a PNG picture and an HTML document that names it. The picture is
// encoded in memory, then saved ahead of the document, so the document is written only once its
// picture is in place. Every failure handled here leaves through one lambda that removes both
// targets and reports the reason.
bool save(const QString& path, const QByteArray& data)
{
    // Written beside the target and renamed over it, so a failed run never leaves half a file.
    QSaveFile file(path);
    // A short write skips commit(), and QSaveFile then discards its temporary file when it is
    // destroyed.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

}  // namespace

bool PayoutFiles::write(const std::variant<DrawFigures, std::string>& made,
                        const QString& documentPath, const QString& picturePath,
                        std::ostream& errors)
{
    const auto fail = [&](const std::string& why) {
        // Files left by an earlier successful run go too, so old figures do not outlive a failed
        // one.
        QFile::remove(documentPath);
        QFile::remove(picturePath);
        errors << "zelvora-make-payout: " << why << "; no document written\n";
        return false;
    };
    if (const auto* failure = std::get_if<std::string>(&made))
        return fail(*failure);
    const auto& figures = std::get<DrawFigures>(made);

    ChancePicture::Labels labels;
    // Labels are indexed by the number itself, so slot 0 keeps its default.
    for (int n = 1; n <= BoardNumbers; ++n)
        labels[static_cast<std::size_t>(n)] =
            QString::fromStdString(PayoutDocument::percentText(figures, n));
    const QImage image = ChancePicture::render(PayoutDocument::percentDrawn(figures), labels);
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return fail("cannot encode the picture");

    const PayoutDocument::Picture picture{QFileInfo(picturePath).fileName().toStdString(),
                                          image.width(), image.height()};
    if (!save(picturePath, png))
        return fail("cannot write " + picturePath.toStdString());
    if (!save(documentPath, QByteArray::fromStdString(PayoutDocument::html(figures, picture))))
        return fail("cannot write " + documentPath.toStdString());
    return true;
}

}  // namespace zelvora
