#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>
#include <vector>

class QPainter;
class QPoint;

// Pictures of one size, addressed by the index at which each was added, for the lines of a
// list to show beside their text.
class TImageList {
public:
    // width, height: the size every picture is shown at.
    TImageList(int width, int height);

    // Appends the picture and returns its index: 0 for the first, then 1, 2, ...
    int Add(const QImage& image);
    int Count() const { return int(images_.size()); }
    QSize Size() const { return size_; }

    // Draws picture `index` with its top-left corner at `at`, tinted with the highlight color
    // of the painter's widget style when `selected`, as item views show a selected line's
    // icon. An index outside 0..Count()-1 draws nothing.
    void Draw(QPainter& painter, const QPoint& at, int index, bool selected) const;

private:
    QSize size_;
    // QIcon makes and keeps the tinted form on first use.
    std::vector<QIcon> images_;
};
