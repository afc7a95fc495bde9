#include "toolkit/widgets/slider_rows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The rows that far from an end of the slider show that end, its outline included.
constexpr int kEnd = SliderRows::kOutline;
// Styles shade the groove's ends over a few rows (Fusion over three): the rows this far from
// them are left as they are.
constexpr int kGrooveEnd = 8;

// Where a picture's rows lie.
struct Layout {
    int height;
    QRect slider;
    QRect groove;
};

struct RowKind {
    enum Part { TopFixed, BottomFixed, TopEnd, BottomEnd, Body, Ground } part;
    // From the picture's top for TopFixed, from its bottom for BottomFixed, from the slider's
    // end for the ends; 0 else.
    int offset = 0;
    bool operator==(const RowKind&) const = default;
};

RowKind KindOf(int row, const Layout& layout) {
    const QRect& slider = layout.slider;
    if (row < layout.groove.top() + kGrooveEnd) {
        return {RowKind::TopFixed, row};
    }
    if (row > layout.groove.bottom() - kGrooveEnd) {
        return {RowKind::BottomFixed, row - layout.height};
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

// How far the slider's top lies from the groove's top where its rows reach among those kept
// there; -1 where they do not.
int MeetsTop(const Layout& layout) {
    const bool clear = layout.slider.top() - kEnd >= layout.groove.top() + kGrooveEnd;
    return clear ? -1 : layout.slider.top() - layout.groove.top();
}

int MeetsBottom(const Layout& layout) {
    const bool clear = layout.slider.bottom() + kEnd <= layout.groove.bottom() - kGrooveEnd;
    return clear ? -1 : layout.groove.bottom() - layout.slider.bottom();
}

// The slider's ends lie apart, with rows of body between them, and an end that meets an end
// of the groove leaves the other end of the slider clear of it.
bool EndsApart(const Layout& layout) {
    const QRect& slider = layout.slider;
    return slider.bottom() - slider.top() > 2 * kEnd + 1 &&
           (MeetsTop(layout) < 0 || slider.bottom() - kEnd >= layout.groove.top() + kGrooveEnd) &&
           (MeetsBottom(layout) < 0 || slider.top() + kEnd <= layout.groove.bottom() - kGrooveEnd);
}

// The rows kept by the groove's ends look the same in both.
bool SameEnds(const Layout& a, const Layout& b) {
    return EndsApart(a) && EndsApart(b) && MeetsTop(a) == MeetsTop(b) &&
           MeetsBottom(a) == MeetsBottom(b);
}

// A row of the picture that shows the kind, or -1.
int RowShowing(const RowKind& kind, const Layout& layout) {
    switch (kind.part) {
        case RowKind::TopFixed:
            return kind.offset;
        case RowKind::BottomFixed:
            return layout.height + kind.offset;
        case RowKind::TopEnd:
            return layout.slider.top() + kind.offset;
        case RowKind::BottomEnd:
            return layout.slider.bottom() + kind.offset;
        case RowKind::Body:
            return (layout.slider.top() + layout.slider.bottom()) / 2;
        case RowKind::Ground:
            // The ground begins by the groove's upper end or below the slider.
            for (const int row :
                 {layout.groove.top() + kGrooveEnd, layout.slider.bottom() + kEnd + 1}) {
                if (KindOf(row, layout).part == RowKind::Ground) {
                    return row;
                }
            }
            break;
    }
    return -1;
}

bool SameRow(const QImage& picture, int a, int b) {
    return std::memcmp(picture.constScanLine(a), picture.constScanLine(b),
                       std::size_t(picture.bytesPerLine())) == 0;
}

bool RowsOfAKindAlike(const QImage& picture, const Layout& layout) {
    int body = -1;
    int ground = -1;
    for (int row = 0; row < picture.height(); ++row) {
        const RowKind::Part part = KindOf(row, layout).part;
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
      rowsAlike_(RowsOfAKindAlike(picture_, {picture_.height(), slider_, groove_})) {}

std::optional<SliderRows> SliderRows::Stretched(const QSize& size, const QRect& slider,
                                                const QRect& groove) const {
    const Layout from{picture_.height(), slider_, groove_};
    const Layout to{size.height(), slider, groove};
    if (!rowsAlike_ || size.width() != picture_.width() || !SameEnds(from, to)) {
        return std::nullopt;
    }
    QImage stretched(size, picture_.format());
    const std::size_t rowBytes = std::size_t(picture_.bytesPerLine());
    for (int row = 0; row < size.height(); ++row) {
        const int source = RowShowing(KindOf(row, to), from);
        if (source < 0 || source >= picture_.height()) {
            return std::nullopt;
        }
        std::memcpy(stretched.scanLine(row), picture_.constScanLine(source), rowBytes);
    }
    return SliderRows(std::move(stretched), slider, groove);
}

std::optional<QRegion> SliderRows::MoveSlider(const QRect& to) {
    const Layout was{picture_.height(), slider_, groove_};
    const Layout is{picture_.height(), to, groove_};
    if (!rowsAlike_ || slider_.left() != to.left() || slider_.right() != to.right() ||
        !SameEnds(was, is)) {
        return std::nullopt;
    }
    // Only the rows between an end's old and new place, and around them, change kind. Each
    // pair is a row and the row of the old picture it becomes a copy of.
    std::vector<std::pair<int, int>> copies;
    for (const auto& [from, into] :
         {std::pair(slider_.top(), to.top()), std::pair(slider_.bottom(), to.bottom())}) {
        for (int row = std::min(from, into) - kEnd; row <= std::max(from, into) + kEnd; ++row) {
            const RowKind kind = KindOf(row, is);
            if (kind == KindOf(row, was)) {
                continue;
            }
            const int source = RowShowing(kind, was);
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
