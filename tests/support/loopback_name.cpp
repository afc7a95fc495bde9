#include "tests/support/loopback_name.h"

#include <QHostInfo>

QString LoopbackName() {
    static const QString name = [] {
        const QString found = QHostInfo::fromName(QStringLiteral("127.0.0.1")).hostName();
        return found == QStringLiteral("127.0.0.1") ? QString() : found;
    }();
    return name;
}

QString LoopbackHostLine(const QString& event) {
    return QStringLiteral("主机") + LoopbackName() + event;
}
