#include "fuzz/receive_reference.h"

#include <string_view>

#include "fuzz/reference_reading.h"

namespace {

constexpr std::string_view Word = "ERROR";
constexpr std::size_t MessageSize = 4;

bool IsCell(int column, int row) {
    return column >= 1 && column <= Board::Size && row >= 1 && row <= Board::Size;
}

// "(column,row)". Appended piece by piece: GCC 12 warns falsely (-Wrestrict) of a literal
// joined with a string by operator+ in an optimized build.
std::string MoveText(int column, int row) {
    std::string text(1, '(');
    text += std::to_string(column);
    text += ',';
    text += std::to_string(row);
    text += ')';
    return text;
}

// A number of one or two digits as its field of the move message: two digits.
std::string Field(int number) {
    std::string field = number < 10 ? "0" : "";
    field += std::to_string(number);
    return field;
}

// Five or more of the color in a row, along any line through the cell.
bool FiveThrough(const ExpectedReceipt& receipt, int column, int row, CellValue color) {
    constexpr int steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    const auto holds = [&](int c, int r) { return IsCell(c, r) && receipt.cells[c][r] == color; };
    for (const auto& step : steps) {
        int run = 1;
        for (int k = 1; holds(column + k * step[0], row + k * step[1]); ++k) {
            ++run;
        }
        for (int k = 1; holds(column - k * step[0], row - k * step[1]); ++k) {
            ++run;
        }
        if (run >= 5) {
            return true;
        }
    }
    return false;
}

class Receiver {
public:
    explicit Receiver(Role role)
        : guest_(role == Role::Guest),
          color_(guest_ ? Black : White),
          icon_(guest_ ? BlackStoneIcon : WhiteStoneIcon),
          own_(guest_ ? White : Black),
          ownIcon_(guest_ ? WhiteStoneIcon : BlackStoneIcon) {}

    void Press(int column, int row) {
        if (won_ || over_) {
            return;
        }
        if (receipt_.cells[column][row] != Empty) {
            receipt_.notices << QStringLiteral("此处已有棋子。");
            return;
        }
        if (pending_) {
            receipt_.notices << QStringLiteral("你已经落子。在对方没有落子之前，你不能继续行棋。");
            return;
        }
        Place(column, row, own_, ownIcon_);
        receipt_.sent += Field(column);
        receipt_.sent += Field(row);
        ++ownMoves_;
        if (FiveThrough(receipt_, column, row, own_)) {
            receipt_.notices << QStringLiteral("恭喜你，你已经胜出！！！");
            ++receipt_.closeCount;
            won_ = true;
            over_ = taken_ >= ownMoves_;
        }
        pending_ = true;
    }

    void Read(const std::string& bytes) {
        unused_ += bytes;
        for (;;) {
            if (over_) {
                unused_.clear();
                return;
            }
            if (guest_ && unused_ == Word) {
                receipt_.notices << QStringLiteral("服务器拒绝连接，程序即将关闭。");
                ++receipt_.closeCount;
                unused_.clear();
                over_ = true;
                return;
            }
            if (guest_ && unused_.size() < Word.size() && Word.starts_with(unused_)) {
                return;
            }
            if (unused_.size() < MessageSize) {
                return;
            }
            const std::string message = unused_.substr(0, MessageSize);
            unused_.erase(0, MessageSize);
            if (!TakeMove(message)) {
                unused_.clear();
                return;
            }
        }
    }

    ExpectedReceipt Receipt() const { return receipt_; }

private:
    // False when the message is no move on the board.
    bool TakeMove(const std::string& message) {
        const ReferenceDecoding decoding = ReadMoveMessage(message);
        if (!decoding.move) {
            receipt_.errors.push_back(decoding.error);
            return false;
        }
        const int column = decoding.move->column;
        const int row = decoding.move->row;
        const std::string move = "Received move " + MoveText(column, row) + " ";
        if (!IsCell(column, row)) {
            receipt_.errors.push_back(move + "is outside the board");
            return false;
        }
        if (taken_ > ownMoves_) {
            receipt_.errors.push_back(move + "is out of turn");
            return false;
        }
        if (receipt_.cells[column][row] == color_) {
            receipt_.errors.push_back(move + "lands on the sender's own stone");
            return false;
        }
        ++taken_;
        pending_ = false;
        if (receipt_.cells[column][row] == own_ && !guest_) {
            receipt_.cells[column][row] = White;
            const bool whiteFive = FiveThrough(receipt_, column, row, White);
            receipt_.cells[column][row] = Black;
            End(false, whiteFive);
        } else if (receipt_.cells[column][row] == own_) {
            Place(column, row, Black, BlackStoneIcon, "双方同时落子");
            End(FiveThrough(receipt_, column, row, Black), won_);
            if (!over_) {
                receipt_.notices << QStringLiteral(
                    "对方与你同时在此落子，以黑棋为准，请重新落子。");
            }
        } else {
            Place(column, row, color_, icon_);
            End(FiveThrough(receipt_, column, row, color_), false);
        }
        return true;
    }

    void End(bool opponentsFive, bool voidedFive) {
        if (voidedFive || (opponentsFive && won_)) {
            receipt_.notices << QStringLiteral("双方同时落子，胜负难分，本局和棋！！！");
            receipt_.closeCount += won_ ? 0 : 1;
        } else if (opponentsFive) {
            receipt_.notices << QStringLiteral("你输了，请再接再厉！！！");
            ++receipt_.closeCount;
        } else if (!won_) {
            return;
        }
        over_ = true;
    }

    void Place(int column, int row, CellValue color, StatusIcon icon, const char* note = "") {
        receipt_.stones.push_back({column, row, color});
        receipt_.cells[column][row] = color;
        receipt_.statuses.push_back(
            {QString::fromStdString(MoveText(column, row)) + QString::fromUtf8(note), icon});
    }

    const bool guest_;
    const CellValue color_;
    const StatusIcon icon_;
    const CellValue own_;
    const StatusIcon ownIcon_;
    std::string unused_;
    int taken_ = 0;
    int ownMoves_ = 0;
    bool pending_ = false;
    bool won_ = false;
    bool over_ = false;
    ExpectedReceipt receipt_;
};

}  // namespace

ExpectedReceipt ReadReceivePath(Role role, const std::vector<ReceiveStep>& steps) {
    Receiver receiver(role);
    for (const ReceiveStep& step : steps) {
        if (step.press) {
            receiver.Press(step.column, step.row);
        } else {
            receiver.Read(step.read);
        }
    }
    return receiver.Receipt();
}
