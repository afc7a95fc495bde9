#include "toolkit/widgets/accessible_items.h"

#include <utility>

AccessibleItems::AccessibleItems(Make make) : make_(std::move(make)) {}

AccessibleItems::~AccessibleItems() {
    for (const auto& [index, id] : ids_) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

QAccessibleInterface* AccessibleItems::At(int index) const {
    if (const auto known = ids_.find(index); known != ids_.end()) {
        return QAccessible::accessibleInterface(known->second);
    }
    QAccessibleInterface* item = make_(index);
    ids_.emplace(index, QAccessible::registerAccessibleInterface(item));
    return item;
}
