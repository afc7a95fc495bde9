#include "toolkit/boxes/box_queue.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "toolkit/core/exception_guard.h"

namespace {

struct Waiting {
    BoxKind kind = BoxKind::Notice;
    QString text;
    // How many boxes asked for it stands for.
    int count = 1;
    BoxShower show = nullptr;
    // Stands for the error reports that found no room.
    bool unshownReports = false;
};

struct Boxes {
    bool up = false;
    std::deque<Waiting> waiting;
    // What AfterBoxes waits to run once no box is up or waiting.
    std::vector<std::function<void()>> afterwards;
};

Boxes& TheBoxes() {
    static Boxes boxes;
    return boxes;
}

void Show(BoxKind kind, const QString& text, BoxShower show);

// Shows the box that has waited longest; once there is none, runs what waits for that.
void ShowNext() {
    Boxes& boxes = TheBoxes();
    if (!boxes.up && boxes.waiting.empty()) {
        for (const std::function<void()>& action : std::exchange(boxes.afterwards, {})) {
            Guard(action);
        }
        return;
    }
    while (!boxes.up && !boxes.waiting.empty()) {
        Waiting next = std::move(boxes.waiting.front());
        boxes.waiting.pop_front();
        if (next.unshownReports) {
            Show(next.kind, QStringLiteral("另有 %1 个错误报告未显示。").arg(next.count),
                 next.show);
        } else if (next.count > 1) {
            Show(next.kind, next.text + QStringLiteral("\n\n（共 %1 次）").arg(next.count),
                 next.show);
        } else {
            Show(next.kind, next.text, next.show);
        }
    }
}

void Show(BoxKind kind, const QString& text, BoxShower show) {
    TheBoxes().up = true;
    show(kind, text, [] {
        TheBoxes().up = false;
        ShowNext();
    });
}

Waiting NewBox(BoxKind kind, const QString& text, BoxShower show) {
    Waiting box;
    box.kind = kind;
    box.text = text;
    box.show = show;
    return box;
}

bool SameBox(const Waiting& box, BoxKind kind, const QString& text) {
    return !box.unshownReports && box.kind == kind && box.text == text;
}

void Wait(BoxKind kind, const QString& text, BoxShower show) {
    std::deque<Waiting>& waiting = TheBoxes().waiting;
    for (Waiting& box : waiting) {
        if (SameBox(box, kind, text)) {
            ++box.count;
            return;
        }
    }
    if (kind == BoxKind::ErrorReport) {
        const auto reports = std::count_if(waiting.begin(), waiting.end(), [](const Waiting& box) {
            return !box.unshownReports && box.kind == BoxKind::ErrorReport;
        });
        if (reports >= MaxWaitingReports) {
            for (Waiting& box : waiting) {
                if (box.unshownReports) {
                    ++box.count;
                    return;
                }
            }
            Waiting unshown = NewBox(kind, {}, show);
            unshown.unshownReports = true;
            waiting.push_back(std::move(unshown));
            return;
        }
    }
    waiting.push_back(NewBox(kind, text, show));
}

}  // namespace

void ShowInTurn(BoxKind kind, const QString& text, BoxShower show) {
    Boxes& boxes = TheBoxes();
    if (boxes.up || !boxes.waiting.empty()) {
        Wait(kind, text, show);
        return;
    }
    Show(kind, text, show);
}

void AfterBoxes(std::function<void()> action) {
    Boxes& boxes = TheBoxes();
    if (!boxes.up && boxes.waiting.empty()) {
        Guard(action);
        return;
    }
    boxes.afterwards.push_back(std::move(action));
}
