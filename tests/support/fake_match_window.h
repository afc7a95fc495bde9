#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

#include "match/match_window.h"
#include "rules/board.h"

// Records what match play shows instead of showing it.
class FakeMatchWindow : public MatchWindow {
public:
    struct Stone {
        int column;
        int row;
        CellValue value;
        bool operator==(const Stone&) const = default;
    };
    struct Status {
        QString text;
        StatusIcon icon;
        bool operator==(const Status&) const = default;
    };

    void DrawStone(int column, int row, CellValue value) override {
        stones.push_back({column, row, value});
    }
    void AddStatus(const QString& text, StatusIcon icon) override {
        statuses.push_back({text, icon});
    }
    void ShowNotice(const QString& text) override {
        notices << text;
        if (whileNoticeIsUp) {
            auto action = std::exchange(whileNoticeIsUp, nullptr);
            action();
        }
    }
    void CloseWindow() override { ++closeCount; }

    QStringList StatusTexts() const {
        QStringList texts;
        for (const Status& status : statuses) {
            texts << status.text;
        }
        return texts;
    }
    // The lines that are strangers' lines, and those folded into the counts of strangers'
    // lines ("另有N条记录未列出"): every one of theirs, listed or not.
    int ListedOrFolded(const std::function<bool(const QString& line)>& strangers) const {
        static const QRegularExpression folded(QStringLiteral("^另有(\\d+)条记录未列出$"));
        int count = 0;
        for (const Status& status : statuses) {
            if (strangers(status.text)) {
                ++count;
            } else if (const QRegularExpressionMatch match = folded.match(status.text);
                       match.hasMatch()) {
                count += match.captured(1).toInt();
            }
        }
        return count;
    }

    std::vector<Stone> stones;
    std::vector<Status> statuses;
    QStringList notices;
    int closeCount = 0;
    // Runs, once, as the next notice is shown: to look at what came before it, or as an event
    // that arrives while it is up.
    std::function<void()> whileNoticeIsUp;
};
