#include "ui/app_icon.h"

#include <QApplication>
#include <QDir>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The build puts each size's picture into the resources as :/app_icon/SIZE.png.
const QString kFolder = QStringLiteral(":/app_icon");

// Reads a size's picture only when it is first asked for: on a platform that shows no window
// icon none is read, and the start does not wait for them.
class ResourceIconEngine : public QIconEngine {
public:
    // sizes: those of the pictures in kFolder, the smallest first.
    explicit ResourceIconEngine(std::vector<int> sizes)
        : sizes_(std::move(sizes)), pictures_(sizes_.size()) {}

    // The picture of the smallest size that covers the request, scaled down to it where it is
    // larger; never more than the largest picture.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        if (sizes_.empty()) {
            return {};
        }
        const std::size_t index = Covering(size);
        QPixmap& picture = pictures_[index];
        if (picture.isNull()) {
            // With the format named and no guessing from the contents, Qt's reader loads none
            // of its image format plugins.
            QImageReader reader(kFolder + QStringLiteral("/%1.png").arg(sizes_[index]), "png");
            reader.setAutoDetectImageFormat(false);
            picture = QPixmap::fromImage(reader.read());
        }
        QPixmap result = picture;
        const QSize actual = actualSize(size, mode, state);
        if (result.size() != actual) {
            result = result.scaled(actual, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        if (mode != QIcon::Normal) {
            QStyleOption option;
            option.palette = QApplication::palette();
            result = QApplication::style()->generatedIconPixmap(mode, result, &option);
        }
        return result;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const QPixmap picture = pixmap(rect.size(), mode, state);
        QRect target(QPoint(), picture.size());
        target.moveCenter(rect.center());
        painter->drawPixmap(target, picture);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        if (sizes_.empty()) {
            return {};
        }
        const int side = std::min({size.width(), size.height(), sizes_.back()});
        return QSize(side, side);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int size : sizes_) {
            sizes.append(QSize(size, size));
        }
        return sizes;
    }

    QIconEngine* clone() const override { return new ResourceIconEngine(*this); }

private:
    std::size_t Covering(const QSize& size) const {
        const int side = std::min(size.width(), size.height());
        const auto covering = std::lower_bound(sizes_.begin(), sizes_.end(), side);
        return covering == sizes_.end() ? sizes_.size() - 1 : covering - sizes_.begin();
    }

    std::vector<int> sizes_;
    std::vector<QPixmap> pictures_;
};

}  // namespace

// The sizes are offered from the smallest up: the X11 window icon takes them in that order and
// leaves out the rest once the next would make its data too large.
QIcon AppIcon() {
    std::vector<int> sizes;
    for (const QString& name : QDir(kFolder).entryList(QDir::Files)) {
        sizes.push_back(QString(name).remove(QStringLiteral(".png")).toInt());
    }
    std::sort(sizes.begin(), sizes.end());
    return QIcon(new ResourceIconEngine(std::move(sizes)));
}
