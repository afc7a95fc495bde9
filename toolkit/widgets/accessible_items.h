#pragma once

#include <QAccessible>
#include <functional>
#include <unordered_map>

class QAccessibleInterface;

// The accessible interfaces of a widget's items that are no objects of their own, such as the
// lines of a list or the cells of a table, for the widget's own interface to hand out as its
// children. Each is made when a screen reader first asks for it and registered with Qt, which
// hands it on by its id; all are deleted with the widget's interface that holds them.
class AccessibleItems {
public:
    // Makes the interface of item `index`, which Qt then owns.
    using Make = std::function<QAccessibleInterface*(int index)>;

    explicit AccessibleItems(Make make);
    AccessibleItems(const AccessibleItems&) = delete;
    AccessibleItems& operator=(const AccessibleItems&) = delete;
    ~AccessibleItems();

    QAccessibleInterface* At(int index) const;

private:
    Make make_;
    mutable std::unordered_map<int, QAccessible::Id> ids_;
};
