#include "ui/app_icon.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QResource>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

// The build puts each size's picture into the resources as :/app_icon/SIZE.rgba: its rows of
// pixels alone, so that no image decoder is loaded for them.
const QString Folder = QStringLiteral(":/app_icon");
const QString Suffix = QStringLiteral(".rgba");

QPixmap ReadRows(int side) {
    // The dialogs' sizes are stored uncompressed: their rows are read where the resource lies,
    // without a copy. The larger ones are unpacked into one.
    const QByteArray rows =
        QResource(Folder + QStringLiteral("/%1").arg(side) + Suffix).uncompressedData();
    if (rows.size() != qsizetype(side) * side * 4) {
        return {};
    }
    return QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(rows.constData()), side, side,
                                     side * 4, QImage::Format_RGBA8888));
}

// Reads a size's picture each time it is asked for, and keeps none: each window takes its icon
// once, when it is made, and reading the rows costs no more than a copy of them would. On a
// platform that shows no window icon none is read.
class ResourceIconEngine : public QIconEngine {
public:
    // sizes: those of the pictures in Folder, the smallest first.
    explicit ResourceIconEngine(std::vector<int> sizes) : sizes_(std::move(sizes)) {}

    // The picture of the smallest size that covers the request, scaled down to it where it is
    // larger; never more than the largest picture.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        if (sizes_.empty()) {
            return {};
        }
        const std::size_t index = Covering(size);
        QPixmap result = ReadRows(sizes_[index]);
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
};

}  // namespace

// The sizes are offered from the smallest up: the X11 window icon takes them in that order and
// leaves out the rest once the next would make its data too large.
QIcon AppIconUpTo(int largest) {
    std::vector<int> sizes;
    for (const QString& name : QDir(Folder).entryList(QDir::Files)) {
        const int size = QString(name).remove(Suffix).toInt();
        if (size <= largest) {
            sizes.push_back(size);
        }
    }
    std::sort(sizes.begin(), sizes.end());
    return QIcon(new ResourceIconEngine(std::move(sizes)));
}

QIcon AppIcon() {
    return AppIconUpTo(std::numeric_limits<int>::max());
}
