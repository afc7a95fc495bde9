#include "toolkit/boxes/box_queue.h"

#include <algorithm>
#include <deque>
#include <utility>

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
    // Set for what AfterBoxes waits to run, which is no box.
    std::function<void()> action;
};

struct Boxes {
    bool up = false;
    std::deque<Waiting> waiting;
};

Boxes& TheBoxes() {
    static Boxes boxes;
    return boxes;
}

void Show(BoxKind kind, const QString& text, BoxShower show);

// Shows the box that has waited longest, running the actions before it.
void ShowNext() {
    Boxes& boxes = TheBoxes();
    while (!boxes.up && !boxes.waiting.empty()) {
        Waiting next = std::move(boxes.waiting.front());
        boxes.waiting.pop_front();
        if (next.action) {
            Guard(next.action);
        } else if (next.unshownReports) {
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
    return !box.action && !box.unshownReports && box.kind == kind && box.text == text;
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
            return !box.action && !box.unshownReports && box.kind == BoxKind::ErrorReport;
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
    Waiting after;
    after.action = std::move(action);
    boxes.waiting.push_back(std::move(after));
}
