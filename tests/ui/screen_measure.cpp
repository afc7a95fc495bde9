// What the X-driven tests read off their screenshots, where the shell cannot:
//   screen_measure ink PICTURE X Y WIDTH HEIGHT
//       prints the percentage of the area's ink that is solid black (tests/support/solid_ink.h),
//       then the two counts
//   screen_measure same-caption PICTURE X Y WIDTH HEIGHT PICTURE X Y WIDTH HEIGHT
//       whether the second title bar shows the caption whole, as the first shows it: the ink of
//       the first bar's caption (its widest run of ink columns) is found, pixel for pixel, in the
//       second bar. Prints where; exit code 1 when it is not there.
//   screen_measure changed PICTURE PICTURE X Y WIDTH HEIGHT
//       where, within the area, the second picture shows something new over the first: the
//       bounds of the pixels that differ together with all their neighbors four pixels around
//       (a window, not the pointer nor the text that changes color on another window), as
//       "LEFT TOP WIDTH HEIGHT";
//       exit code 1 when nothing is new
//   screen_measure extent PICTURE RRGGBB
//       the bounds of the pixels of exactly that color, as "LEFT TOP WIDTH HEIGHT"; exit code 1
//       when there are none
#include <QImage>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "tests/support/solid_ink.h"

namespace {

std::optional<QRect> AreaArgument(char** argv) {
    bool ok = true;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool valueOk = false;
        values[i] = QString::fromLocal8Bit(argv[i]).toInt(&valueOk);
        ok = ok && valueOk;
    }
    if (!ok) {
        return std::nullopt;
    }
    return QRect(values[0], values[1], values[2], values[3]);
}

// The pixels of the area that differ clearly from their row's background: a title bar's background
// changes from row to row.
std::vector<std::vector<bool>> InkByRow(const QImage& image, const QRect& area) {
    std::vector<std::vector<bool>> ink(std::size_t(area.height()),
                                       std::vector<bool>(std::size_t(area.width())));
    for (int y = 0; y < area.height(); ++y) {
        const QRect row(area.left(), area.top() + y, area.width(), 1);
        const QRgb background = MostCommonColor(image, row);
        for (int x = 0; x < area.width(); ++x) {
            ink[std::size_t(y)][std::size_t(x)] =
                ChannelDistance(image.pixel(area.left() + x, area.top() + y), background) > 48;
        }
    }
    return ink;
}

bool ColumnHasInk(const std::vector<std::vector<bool>>& ink, int x) {
    for (const std::vector<bool>& row : ink) {
        if (row[std::size_t(x)]) {
            return true;
        }
    }
    return false;
}

// Whether the ink has a pixel at (x, y) or next to it.
bool InkNear(const std::vector<std::vector<bool>>& ink, int x, int y) {
    for (int row = std::max(y - 1, 0); row <= std::min(y + 1, int(ink.size()) - 1); ++row) {
        const std::vector<bool>& pixels = ink[std::size_t(row)];
        for (int column = std::max(x - 1, 0); column <= std::min(x + 1, int(pixels.size()) - 1);
             ++column) {
            if (pixels[std::size_t(column)]) {
                return true;
            }
        }
    }
    return false;
}

int Ink(const QImage& image, const QRect& area) {
    const InkCount count = CountInk(image, area);
    std::printf("%d %d %d\n", int(100 * count.SolidShare()), count.solid, count.ink);
    return 0;
}

int SameCaption(const QImage& first, const QRect& firstBar, const QImage& second,
                const QRect& secondBar) {
    if (firstBar.height() != secondBar.height()) {
        std::fprintf(stderr, "the bars differ in height\n");
        return 2;
    }
    const auto model = InkByRow(first, firstBar);
    const auto seen = InkByRow(second, secondBar);
    // The caption: the widest run of ink columns, with gaps of a few pixels between its
    // characters; the buttons of a title bar are narrower runs beside it, and window managers set
    // the caption in the middle or at the left.
    constexpr int Gap = 4;
    int left = -1;
    int right = -1;
    for (int x = 0; x < firstBar.width();) {
        if (!ColumnHasInk(model, x)) {
            ++x;
            continue;
        }
        int end = x;
        for (int next = x + 1; next < firstBar.width() && next - end <= Gap + 1; ++next) {
            if (ColumnHasInk(model, next)) {
                end = next;
            }
        }
        if (end - x > right - left) {
            left = x;
            right = end;
        }
        x = end + 1;
    }
    if (left < 0) {
        std::fprintf(stderr, "no caption in the first bar\n");
        return 2;
    }
    const int width = right - left + 1;
    int modelInk = 0;
    for (const std::vector<bool>& row : model) {
        for (int x = left; x <= right; ++x) {
            modelInk += row[std::size_t(x)];
        }
    }
    // Ink of one bar that has no ink of the other within a pixel differs: a title font drawn
    // with antialiasing at a fraction of a pixel further along shades a stroke's edge otherwise.
    for (int offset = 0; offset + width <= secondBar.width(); ++offset) {
        int differing = 0;
        for (int y = 0; y < int(model.size()); ++y) {
            for (int x = 0; x < width; ++x) {
                differing +=
                    (model[std::size_t(y)][std::size_t(left + x)] &&
                     !InkNear(seen, offset + x, y)) ||
                    (seen[std::size_t(y)][std::size_t(offset + x)] && !InkNear(model, left + x, y));
            }
        }
        if (differing * 50 <= modelInk) {
            std::printf("the caption, %d pixels wide, at %d of the second bar\n", width, offset);
            return 0;
        }
    }
    std::printf("the caption, %d pixels wide, is not whole in the second bar\n", width);
    return 1;
}

int Changed(const QImage& before, const QImage& after, const QRect& area) {
    constexpr int Reach = 4;
    auto differs = [&](int x, int y) {
        return QRect(QPoint(0, 0), before.size()).contains(x, y) &&
               ChannelDistance(before.pixel(x, y), after.pixel(x, y)) > 16;
    };
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            bool whole = true;
            for (int dy = -Reach; dy <= Reach && whole; ++dy) {
                for (int dx = -Reach; dx <= Reach && whole; ++dx) {
                    whole = differs(x + dx, y + dy);
                }
            }
            if (whole) {
                bounds |= QRect(x - Reach, y - Reach, 2 * Reach + 1, 2 * Reach + 1);
            }
        }
    }
    if (bounds.isNull()) {
        return 1;
    }
    std::printf("%d %d %d %d\n", bounds.left(), bounds.top(), bounds.width(), bounds.height());
    return 0;
}

int Extent(const QImage& picture, QRgb color) {
    QRect bounds;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if ((picture.pixel(x, y) | 0xff000000u) == (color | 0xff000000u)) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    if (bounds.isNull()) {
        return 1;
    }
    std::printf("%d %d %d %d\n", bounds.left(), bounds.top(), bounds.width(), bounds.height());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (command == QLatin1String("ink") && argc == 7) {
        const QImage picture(QString::fromLocal8Bit(argv[2]));
        const std::optional<QRect> area = AreaArgument(argv + 3);
        if (!picture.isNull() && area) {
            return Ink(picture, *area);
        }
    } else if (command == QLatin1String("same-caption") && argc == 12) {
        const QImage first(QString::fromLocal8Bit(argv[2]));
        const QImage second(QString::fromLocal8Bit(argv[7]));
        const std::optional<QRect> firstBar = AreaArgument(argv + 3);
        const std::optional<QRect> secondBar = AreaArgument(argv + 8);
        if (!first.isNull() && !second.isNull() && firstBar && secondBar &&
            first.rect().contains(*firstBar) && second.rect().contains(*secondBar)) {
            return SameCaption(first, *firstBar, second, *secondBar);
        }
    } else if (command == QLatin1String("changed") && argc == 8) {
        const QImage before(QString::fromLocal8Bit(argv[2]));
        const QImage after(QString::fromLocal8Bit(argv[3]));
        const std::optional<QRect> area = AreaArgument(argv + 4);
        if (!before.isNull() && before.size() == after.size() && area &&
            before.rect().contains(*area)) {
            return Changed(before, after, *area);
        }
    } else if (command == QLatin1String("extent") && argc == 4) {
        const QImage picture(QString::fromLocal8Bit(argv[2]));
        bool ok = false;
        const QRgb color = QString::fromLocal8Bit(argv[3]).toUInt(&ok, 16);
        if (!picture.isNull() && ok) {
            return Extent(picture, color);
        }
    }
    std::fprintf(stderr,
                 "usage: %s ink PICTURE X Y WIDTH HEIGHT\n"
                 "       %s same-caption PICTURE X Y WIDTH HEIGHT PICTURE X Y WIDTH HEIGHT\n"
                 "       %s changed PICTURE PICTURE X Y WIDTH HEIGHT\n"
                 "       %s extent PICTURE RRGGBB\n",
                 argv[0], argv[0], argv[0], argv[0]);
    return 2;
}
