#pragma once

#include <QEventLoop>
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
            // Like the real notice: events go on in a nested loop until it is dismissed.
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

    std::vector<Stone> stones;
    std::vector<Status> statuses;
    QStringList notices;
    int closeCount = 0;
    // Runs, once, while the next notice is up.
    std::function<void()> whileNoticeIsUp;
};
