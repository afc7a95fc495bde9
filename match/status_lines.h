#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <deque>

#include "match/match_transport.h"
#include "match/match_window.h"

// Strangers' lines listed at once, beyond which they are folded; the room comes back at
// StrangerLinesPerHour.
inline constexpr int StrangerLinesAtOnce = 100;
inline constexpr int StrangerLinesPerHour = 100;
// The folded lines' count is listed once strangers have been quiet this long, before the next
// line that is listed, and while they go on at least this often.
inline constexpr int FoldedQuietMilliseconds = 1000;
inline constexpr int FoldedAtLeastEveryMilliseconds = 60 * 1000;

// The status lines of a match, appended in the order of their events. A connection's line waits
// for its peer's name (the transport's RemoteHost), and the lines behind it wait with it. The lines
// of strangers (connections that are not the game's) are listed while they are few; under a flood
// they are folded into a count, which is listed on a line of its own in their place.
class StatusLines {
public:
    StatusLines(MatchWindow& window, MatchTransport& transport);
    StatusLines(const StatusLines&) = delete;
    StatusLines& operator=(const StatusLines&) = delete;

    // A line of the game.
    void Add(const QString& text, StatusIcon icon);
    // A line of the game about the connection: "主机", its peer's name, the event.
    void AddHostLine(ConnectionId connection, const QString& event);
    // A stranger's line like AddHostLine, when there is room for it; false, with nothing listed
    // or counted, when there is none.
    bool ListStrangerLine(ConnectionId connection, const QString& event);
    // A stranger's line: listed when there is room, folded otherwise.
    void AddStrangerLine(ConnectionId connection, const QString& event);
    // Counts one stranger's line that was not listed.
    void Fold();
    // The connection's peer's name has been looked up: its lines wait no more.
    void NameFound(ConnectionId connection, const QString& name);

private:
    struct Line {
        QString text;
        StatusIcon icon;
        // The connection whose peer's name it waits for, the text being the event until then;
        // NoConnection once it is ready.
        ConnectionId waitsFor;
    };

    void Push(Line line);
    // Hands the lines that no longer wait to the window, oldest first.
    void Append();
    // Lists the count of the folded lines, if any.
    void ListFolded();
    bool TakeRoom();

    MatchWindow& window_;
    MatchTransport& transport_;
    // Lines not handed to the window yet.
    std::deque<Line> lines_;
    double room_ = StrangerLinesAtOnce;
    QElapsedTimer sinceRoomCounted_;
    int folded_ = 0;
    QElapsedTimer sinceFirstFolded_;
    QTimer quiet_;
};
