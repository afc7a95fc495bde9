#pragma once

#include <QAbstractListModel>
#include <QCollator>
#include <QFontMetrics>
#include <QString>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

struct FoundService;

// The lines of the games found, as the host field's list shows them: one line for each place to
// join, "name (target)" or, where the target begins with the name, the target alone, with the
// port after the target where it is not the game's own. Whatever a name holds, it shows on one
// line and acts on nothing: control characters, line and paragraph separators and format
// characters (the bidirectional overrides among them) show as "\uXXXX", the name is set apart
// from the rest of the line for the bidirectional text algorithm, and one too wide is cut short,
// so that the target always shows whole at the line's end. Games that would show the same line
// share it. Lines are kept in the order of their text, so that the list does not reshuffle as
// games come; the rows are those that match the filter. Finding, losing and changing a game
// cost a binary search each, and filtering one test of each line; each line is measured once.
class FoundGamesModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { TargetRole = Qt::UserRole + 1, PortRole };

    // The lines are measured in the font; gamePort is the port shown with no line.
    FoundGamesModel(const QFontMetrics& metrics, int gamePort, QObject* parent = nullptr);
    ~FoundGamesModel() override;

    // A game found, or found again with another target.
    void Found(const FoundService& game);
    void Lost(const QString& key);
    void Clear();
    // The rows are then the lines whose text holds this one, whatever its case.
    void SetFilter(const QString& text);

    // The widest of all lines, matching or not, in pixels.
    int WidestLine() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Line;
    using Lines = std::vector<Line*>;

    // The line the game shows, made when no game shows it yet.
    Line* LineOf(const FoundService& game);
    // One game fewer shows the line; it goes with the last.
    void Release(Line* line);
    // The game's line became another one: the row moves, and stays the highlighted one.
    void Replace(Line* before, Line* now);
    bool Matches(const Line& line) const;
    // Where the line is, or would be, in the ordered lines.
    static int PlaceOf(const Lines& lines, const Line& line);
    void Insert(Line* line);
    void Remove(Line* line);
    int RowOf(const Line* line) const;

    const QFontMetrics metrics_;
    const int gamePort_;
    QCollator collator_;
    QString filter_;
    std::unordered_map<QString, std::unique_ptr<Line>> lines_;  // by the text they show
    std::unordered_map<QString, Line*> lineOfGame_;             // by the game's key
    Lines ordered_;                                             // all lines, in order
    Lines shown_;                                               // those that match, in order
    std::map<int, int> widths_;                                 // how many lines are how wide
};
