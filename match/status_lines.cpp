#include "match/status_lines.h"

#include <algorithm>
#include <utility>

#include "toolkit/core/exception_guard.h"

StatusLines::StatusLines(MatchWindow& window) : window_(window) {
    sinceRoomCounted_.start();
    quiet_.setSingleShot(true);
    QObject::connect(&quiet_, &QTimer::timeout, [this] { Guard([this] { ListFolded(); }); });
}

void StatusLines::Add(const QString& text, StatusIcon icon) {
    ListFolded();
    Push({text, icon, false});
}

void StatusLines::AddHostLine(MatchConnection& connection, const QString& event) {
    ListFolded();
    const std::uint64_t number = first_ + lines_.size();
    Push({event, NetworkIcon, true});
    // At once when the name is known already.
    connection.WithRemoteHost([this, number](const QString& name) {
        Line& line = lines_[number - first_];
        line.text = QStringLiteral("主机") + name + line.text;
        line.waiting = false;
        Append();
    });
}

bool StatusLines::ListStrangerLine(MatchConnection& connection, const QString& event) {
    if (!TakeRoom()) {
        return false;
    }
    AddHostLine(connection, event);
    return true;
}

void StatusLines::AddStrangerLine(MatchConnection& connection, const QString& event) {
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
    while (!lines_.empty() && !lines_.front().waiting) {
        const Line line = std::move(lines_.front());
        lines_.pop_front();
        ++first_;
        window_.AddStatus(line.text, line.icon);
    }
}

void StatusLines::ListFolded() {
    if (folded_ == 0) {
        return;
    }
    quiet_.stop();
    const int count = std::exchange(folded_, 0);
    Push({QStringLiteral("另有%1条记录未列出").arg(count), NetworkIcon, false});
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
