#include "toolkit/widgets/image_list.h"

#include <QPainter>
#include <QPixmap>
#include <QRect>

TImageList::TImageList(int width, int height) : size_(width, height) {}

int TImageList::Add(const QImage& image) {
    images_.emplace_back(QPixmap::fromImage(image));
    return Count() - 1;
}

void TImageList::Draw(QPainter& painter, const QPoint& at, int index, bool selected) const {
    if (index < 0 || index >= Count()) {
        return;
    }
    images_[std::size_t(index)].paint(&painter, QRect(at, size_), Qt::AlignCenter,
                                      selected ? QIcon::Selected : QIcon::Normal);
}
