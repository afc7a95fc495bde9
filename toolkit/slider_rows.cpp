#include "toolkit/slider_rows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Styles draw the slider's outline up to a pixel or two beyond its rectangle: the rows that
// far from an end of the slider show that end.
constexpr int kEnd = 2;
// Styles shade the groove's ends over a few rows (Fusion over three): the rows this far from
// them are left as they are.
constexpr int kGrooveEnd = 8;

struct RowKind {
    enum Part { Fixed, TopEnd, BottomEnd, Body, Ground } part;
    // The row for Fixed, the distance from the end for the ends, 0 else.
    int offset = 0;
    bool operator==(const RowKind&) const = default;
};

RowKind KindOf(int row, const QRect& slider, const QRect& groove) {
    if (row < groove.top() + kGrooveEnd || row > groove.bottom() - kGrooveEnd) {
        return {RowKind::Fixed, row};
    }
    if (std::abs(row - slider.top()) <= kEnd) {
        return {RowKind::TopEnd, row - slider.top()};
    }
    if (std::abs(row - slider.bottom()) <= kEnd) {
        return {RowKind::BottomEnd, row - slider.bottom()};
    }
    if (row > slider.top() && row < slider.bottom()) {
        return {RowKind::Body};
    }
    return {RowKind::Ground};
}

// The slider's ends lie apart, with rows of body between them.
bool EndsApart(const QRect& slider) {
    return slider.bottom() - slider.top() > 2 * kEnd + 1;
}

// An end that moves stays clear of the groove's ends, where its rows would mix with theirs.
bool MovesClear(int from, int to, const QRect& groove) {
    const auto clear = [&](int end) {
        return end - kEnd >= groove.top() + kGrooveEnd &&
               end + kEnd <= groove.bottom() - kGrooveEnd;
    };
    return from == to || (clear(from) && clear(to));
}

// A row of the picture that shows the kind, or -1.
int RowShowing(const RowKind& kind, const QRect& slider, const QRect& groove) {
    switch (kind.part) {
        case RowKind::TopEnd:
            return slider.top() + kind.offset;
        case RowKind::BottomEnd:
            return slider.bottom() + kind.offset;
        case RowKind::Body:
            return (slider.top() + slider.bottom()) / 2;
        case RowKind::Ground:
            // The ground begins by the groove's upper end or below the slider.
            for (const int row : {groove.top() + kGrooveEnd, slider.bottom() + kEnd + 1}) {
                if (KindOf(row, slider, groove).part == RowKind::Ground) {
                    return row;
                }
            }
            return -1;
        case RowKind::Fixed:
            break;
    }
    return -1;
}

bool SameRow(const QImage& picture, int a, int b) {
    return std::memcmp(picture.constScanLine(a), picture.constScanLine(b),
                       std::size_t(picture.bytesPerLine())) == 0;
}

bool RowsOfAKindAlike(const QImage& picture, const QRect& slider, const QRect& groove) {
    int body = -1;
    int ground = -1;
    for (int row = 0; row < picture.height(); ++row) {
        const RowKind::Part part = KindOf(row, slider, groove).part;
        if (part != RowKind::Body && part != RowKind::Ground) {
            continue;
        }
        int& first = part == RowKind::Body ? body : ground;
        if (first < 0) {
            first = row;
        } else if (!SameRow(picture, first, row)) {
            return false;
        }
    }
    return true;
}

}  // namespace

SliderRows::SliderRows(QImage picture, const QRect& slider, const QRect& groove)
    : picture_(std::move(picture)),
      slider_(slider),
      groove_(groove),
      rowsAlike_(RowsOfAKindAlike(picture_, slider_, groove_)) {}

std::optional<QRegion> SliderRows::MoveSlider(const QRect& to) {
    const QRect& from = slider_;
    if (!rowsAlike_ || from.left() != to.left() || from.right() != to.right() || !EndsApart(from) ||
        !EndsApart(to) || !MovesClear(from.top(), to.top(), groove_) ||
        !MovesClear(from.bottom(), to.bottom(), groove_)) {
        return std::nullopt;
    }
    // Only the rows between an end's old and new place, and around them, change kind. Each
    // pair is a row and the row of the old picture it becomes a copy of.
    std::vector<std::pair<int, int>> copies;
    for (const auto& [was, is] :
         {std::pair(from.top(), to.top()), std::pair(from.bottom(), to.bottom())}) {
        for (int row = std::min(was, is) - kEnd; row <= std::max(was, is) + kEnd; ++row) {
            const RowKind kind = KindOf(row, to, groove_);
            if (kind == KindOf(row, from, groove_)) {
                continue;
            }
            const int source = RowShowing(kind, from, groove_);
            if (source < 0) {
                return std::nullopt;
            }
            copies.emplace_back(row, source);
        }
    }
    // Every row is read from the old picture before any is written.
    const std::size_t rowBytes = std::size_t(picture_.bytesPerLine());
    std::vector<uchar> sources(copies.size() * rowBytes);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        std::memcpy(&sources[i * rowBytes], picture_.constScanLine(copies[i].second), rowBytes);
    }
    QRegion changed;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        std::memcpy(picture_.scanLine(copies[i].first), &sources[i * rowBytes], rowBytes);
        changed += QRect(0, copies[i].first, picture_.width(), 1);
    }
    slider_ = to;
    return changed;
}
