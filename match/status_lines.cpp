#include "match/status_lines.h"

#include <algorithm>
#include <utility>

#include "toolkit/core/exception_guard.h"

namespace {

QString HostLine(const QString& name, const QString& event) {
    return QStringLiteral("主机") + name + event;
}

}  // namespace

StatusLines::StatusLines(MatchWindow& window, MatchTransport& transport)
    : window_(window), transport_(transport) {
    sinceRoomCounted_.start();
    quiet_.setSingleShot(true);
    QObject::connect(&quiet_, &QTimer::timeout, [this] { Guard([this] { ListFolded(); }); });
}

void StatusLines::Add(const QString& text, StatusIcon icon) {
    ListFolded();
    Push({text, icon, NoConnection});
}

void StatusLines::AddHostLine(ConnectionId connection, const QString& event) {
    ListFolded();
    if (const std::optional<QString> name = transport_.RemoteHost(connection)) {
        Push({HostLine(*name, event), NetworkIcon, NoConnection});
    } else {
        Push({event, NetworkIcon, connection});
    }
}

void StatusLines::NameFound(ConnectionId connection, const QString& name) {
    for (Line& line : lines_) {
        if (line.waitsFor == connection) {
            line.text = HostLine(name, line.text);
            line.waitsFor = NoConnection;
        }
    }
    Append();
}

bool StatusLines::ListStrangerLine(ConnectionId connection, const QString& event) {
    if (!TakeRoom()) {
        return false;
    }
    AddHostLine(connection, event);
    return true;
}

void StatusLines::AddStrangerLine(ConnectionId connection, const QString& event) {
    if (!ListStrangerLine(connection, event)) {
        Fold();
    }
}

void StatusLines::Fold() {
    if (folded_++ == 0) {
        sinceFirstFolded_.start();
    }
    if (sinceFirstFolded_.elapsed() >= FoldedAtLeastEveryMilliseconds) {
        ListFolded();
    } else {
        quiet_.start(FoldedQuietMilliseconds);
    }
}

void StatusLines::Push(Line line) {
    lines_.push_back(std::move(line));
    Append();
}

void StatusLines::Append() {
    while (!lines_.empty() && lines_.front().waitsFor == NoConnection) {
        const Line line = std::move(lines_.front());
        lines_.pop_front();
        window_.AddStatus(line.text, line.icon);
    }
}

void StatusLines::ListFolded() {
    if (folded_ == 0) {
        return;
    }
    quiet_.stop();
    const int count = std::exchange(folded_, 0);
    Push({QStringLiteral("另有%1条记录未列出").arg(count), NetworkIcon, NoConnection});
}

bool StatusLines::TakeRoom() {
    const double hours = double(sinceRoomCounted_.restart()) / (3600.0 * 1000.0);
    room_ = std::min<double>(StrangerLinesAtOnce, room_ + hours * StrangerLinesPerHour);
    if (room_ < 1) {
        return false;
    }
    room_ -= 1;
    return true;
}
