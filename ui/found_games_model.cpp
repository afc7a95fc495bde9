#include "ui/found_games_model.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "toolkit/discovery/service_browser.h"

namespace {

// First strong isolate and pop directional isolate: what lies between them is laid out on its
// own, and nothing of it reorders the text around it.
constexpr char16_t IsolateStart = 0x2068;
constexpr char16_t IsolateEnd = 0x2069;
// A name is cut short beyond the width of this many "x".
constexpr int WidestNameInLetters = 40;

// Whether the character would act on the text instead of showing in it.
bool Acts(char32_t c) {
    switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            return false;
    }
}

// The text with every character that would act shown as "\uXXXX" instead.
QString Visible(const QString& text) {
    QString visible;
    visible.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        qsizetype length = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        if (Acts(c)) {
            visible += QStringLiteral("\\u") +
                       QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0'));
        } else {
            visible += QStringView(text).mid(i, length);
        }
        i += length - 1;
    }
    return visible;
}

// The target with the port where it is not the game's own; an IPv6 address in brackets then.
QString TargetText(const FoundService& game, int gamePort) {
    const QString target = Visible(game.target);
    if (game.port == gamePort) {
        return target;
    }
    const QString host =
        target.contains(QLatin1Char(':')) ? QLatin1Char('[') + target + QLatin1Char(']') : target;
    return host + QLatin1Char(':') + QString::number(game.port);
}

}  // namespace

struct FoundGamesModel::Line {
    QString text;  // as shown; it holds the whole target and port
    QString target;
    int port = 0;
    QString match;  // what the filter looks in: the whole name, the target and port
    QCollatorSortKey key;
    int width = 0;
    int games = 0;  // how many games show it
};

FoundGamesModel::FoundGamesModel(const QFontMetrics& metrics, int gamePort, QObject* parent)
    : QAbstractListModel(parent), metrics_(metrics), gamePort_(gamePort) {}

FoundGamesModel::~FoundGamesModel() = default;

FoundGamesModel::Line* FoundGamesModel::LineOf(const FoundService& game) {
    const QString target = TargetText(game, gamePort_);
    const QString name = Visible(game.name);
    // The order is that of the text as it reads, without the marks that set the name apart.
    QString text;
    QString reads;
    if (!game.name.isEmpty() && game.target.startsWith(game.name, Qt::CaseInsensitive)) {
        text = reads = target;  // the name is the target's beginning: it would say nothing more
    } else {
        const QString shortName =
            metrics_.elidedText(name, Qt::ElideRight,
                                WidestNameInLetters * metrics_.horizontalAdvance(QLatin1Char('x')));
        const QString rest = QStringLiteral(" (") + target + QLatin1Char(')');
        text = QChar(IsolateStart) + shortName + QChar(IsolateEnd) + rest;
        reads = shortName + rest;
    }
    auto& line = lines_[text];
    if (line == nullptr) {
        line.reset(new Line{text, game.target, game.port, name + QLatin1Char(' ') + target,
                            collator_.sortKey(reads), metrics_.horizontalAdvance(text), 0});
    }
    ++line->games;
    return line.get();
}

void FoundGamesModel::Found(const FoundService& game) {
    Line* now = LineOf(game);
    const auto known = lineOfGame_.find(game.key);
    if (known == lineOfGame_.end()) {
        lineOfGame_.emplace(game.key, now);
        if (now->games == 1) {
            Insert(now);
        }
        return;
    }
    Line* before = std::exchange(known->second, now);
    if (before == now) {
        --now->games;
    } else if (now->games == 1 && before->games == 1) {
        Replace(before, now);
    } else {
        if (now->games == 1) {
            Insert(now);
        }
        Release(before);
    }
}

void FoundGamesModel::Lost(const QString& key) {
    const auto known = lineOfGame_.find(key);
    if (known == lineOfGame_.end()) {
        return;
    }
    Line* line = known->second;
    lineOfGame_.erase(known);
    Release(line);
}

void FoundGamesModel::Clear() {
    beginResetModel();
    shown_.clear();
    ordered_.clear();
    widths_.clear();
    lineOfGame_.clear();
    lines_.clear();
    endResetModel();
}

void FoundGamesModel::SetFilter(const QString& text) {
    if (text == filter_) {
        return;
    }
    beginResetModel();
    filter_ = text;
    shown_.clear();
    std::copy_if(ordered_.begin(), ordered_.end(), std::back_inserter(shown_),
                 [this](const Line* line) { return Matches(*line); });
    endResetModel();
}

int FoundGamesModel::WidestLine() const {
    return widths_.empty() ? 0 : widths_.rbegin()->first;
}

int FoundGamesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant FoundGamesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Line& line = *shown_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return line.text;
        case TargetRole:
            return line.target;
        case PortRole:
            return line.port;
        default:
            return {};
    }
}

void FoundGamesModel::Release(Line* line) {
    if (--line->games == 0) {
        Remove(line);
    }
}

void FoundGamesModel::Replace(Line* before, Line* now) {
    before->games = 0;
    ordered_.erase(ordered_.begin() + PlaceOf(ordered_, *before));
    ordered_.insert(ordered_.begin() + PlaceOf(ordered_, *now), now);
    if (--widths_[before->width] == 0) {
        widths_.erase(before->width);
    }
    ++widths_[now->width];
    const int from = RowOf(before);
    if (from < 0 || !Matches(*now)) {
        if (from >= 0) {
            beginRemoveRows({}, from, from);
            shown_.erase(shown_.begin() + from);
            endRemoveRows();
        }
        if (Matches(*now)) {
            const int row = PlaceOf(shown_, *now);
            beginInsertRows({}, row, row);
            shown_.insert(shown_.begin() + row, now);
            endInsertRows();
        }
        lines_.erase(before->text);
        return;
    }
    int row = PlaceOf(shown_, *now);
    if (row == from || row == from + 1) {
        row = from;  // the same place in the order
        shown_[static_cast<std::size_t>(row)] = now;
    } else {
        beginMoveRows({}, from, from, {}, row);
        shown_.erase(shown_.begin() + from);
        row = row > from ? row - 1 : row;
        shown_.insert(shown_.begin() + row, now);
        endMoveRows();
    }
    lines_.erase(before->text);
    emit dataChanged(index(row), index(row));
}

bool FoundGamesModel::Matches(const Line& line) const {
    return filter_.isEmpty() || line.match.contains(filter_, Qt::CaseInsensitive);
}

int FoundGamesModel::PlaceOf(const Lines& lines, const Line& line) {
    const auto place =
        std::lower_bound(lines.begin(), lines.end(), &line, [](const Line* a, const Line* b) {
            const int order = a->key.compare(b->key);
            return order != 0 ? order < 0 : a->text < b->text;
        });
    return static_cast<int>(place - lines.begin());
}

void FoundGamesModel::Insert(Line* line) {
    ordered_.insert(ordered_.begin() + PlaceOf(ordered_, *line), line);
    ++widths_[line->width];
    if (Matches(*line)) {
        const int row = PlaceOf(shown_, *line);
        beginInsertRows({}, row, row);
        shown_.insert(shown_.begin() + row, line);
        endInsertRows();
    }
}

void FoundGamesModel::Remove(Line* line) {
    ordered_.erase(ordered_.begin() + PlaceOf(ordered_, *line));
    if (--widths_[line->width] == 0) {
        widths_.erase(line->width);
    }
    if (const int row = RowOf(line); row >= 0) {
        beginRemoveRows({}, row, row);
        shown_.erase(shown_.begin() + row);
        endRemoveRows();
    }
    lines_.erase(line->text);
}

int FoundGamesModel::RowOf(const Line* line) const {
    const int row = PlaceOf(shown_, *line);
    return row < rowCount() && shown_[static_cast<std::size_t>(row)] == line ? row : -1;
}
