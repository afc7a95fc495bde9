#include "toolkit/widgets/list_view_accessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "toolkit/widgets/accessible_items.h"
#include "toolkit/widgets/list_view.h"

namespace {

class ListLineAccessible : public QAccessibleInterface {
public:
    ListLineAccessible(TListView& list, int line) : list_(&list), line_(line) {}

    int Line() const { return line_; }
    const TListView* List() const { return list_; }

    bool isValid() const override { return list_ && line_ < list_->Count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_->window()->windowHandle(); }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(list_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? list_->Text(line_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const QRect line = list_->LineRect(line_);
        return QRect(list_->viewport()->mapToGlobal(line.topLeft()), line.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.selectable = true;
        state.selected = list_->Selected() == line_;
        state.focusable = true;
        state.focused = list_->hasFocus() && list_->Current() == line_;
        state.offscreen = !list_->viewport()->rect().intersects(list_->LineRect(line_));
        return state;
    }

private:
    QPointer<TListView> list_;
    const int line_;
};

class ListViewAccessible : public QAccessibleWidget {
public:
    explicit ListViewAccessible(TListView& list)
        : QAccessibleWidget(&list, QAccessible::List),
          lines_([&list](int line) { return new ListLineAccessible(list, line); }) {}

    int childCount() const override { return List().Count(); }
    QAccessibleInterface* child(int index) const override {
        return index >= 0 && index < List().Count() ? lines_.At(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* line = dynamic_cast<const ListLineAccessible*>(child);
        return line != nullptr && line->List() == &List() ? line->Line() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint point = List().viewport()->mapFromGlobal(QPoint(x, y));
        if (!List().viewport()->rect().contains(point) || List().Count() == 0) {
            return nullptr;
        }
        const QRect first = List().LineRect(0);
        return child((point.y() - first.top()) / first.height());
    }
    QAccessibleInterface* focusChild() const override {
        return List().hasFocus() ? child(List().Current()) : nullptr;
    }

private:
    const TListView& List() const { return *static_cast<const TListView*>(widget()); }

    AccessibleItems lines_;
};

QAccessibleInterface* ListViewFactory(const QString&, QObject* object) {
    auto* list = qobject_cast<TListView*>(object);
    return list != nullptr ? new ListViewAccessible(*list) : nullptr;
}

void Tell(TListView& list, QAccessible::Event kind, int line) {
    QAccessibleEvent event(&list, kind);
    event.setChild(line);
    QAccessible::updateAccessibility(&event);
}

}  // namespace

void InstallListViewAccessible() {
    static const bool installed = [] {
        QAccessible::installFactory(ListViewFactory);
        return true;
    }();
    (void)installed;
}

void AnnounceLine(TListView& list, int line) {
    Tell(list, QAccessible::ObjectCreated, line);
}

void AnnounceCurrentLine(TListView& list) {
    if (list.hasFocus() && list.Current() >= 0) {
        Tell(list, QAccessible::Focus, list.Current());
    }
}
