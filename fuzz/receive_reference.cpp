#include "fuzz/receive_reference.h"

#include <string_view>

#include "fuzz/reference_reading.h"

namespace {

constexpr std::string_view Word = "ERROR";
constexpr std::size_t MessageSize = 4;

bool IsCell(int column, int row) {
    return column >= 1 && column <= Board::Size && row >= 1 && row <= Board::Size;
}

// Five or more of the colour in a row, along any line through the cell.
bool FiveThrough(const ExpectedReceipt& receipt, int column, int row, CellValue colour) {
    constexpr int steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    const auto holds = [&](int c, int r) { return IsCell(c, r) && receipt.cells[c][r] == colour; };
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
          colour_(guest_ ? Black : White),
          icon_(guest_ ? BlackStoneIcon : WhiteStoneIcon) {}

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
        const std::string move =
            "Received move (" + std::to_string(column) + "," + std::to_string(row) + ") ";
        if (!IsCell(column, row)) {
            receipt_.errors.push_back(move + "is outside the board");
            return false;
        }
        if (taken_ > OwnMoves) {
            receipt_.errors.push_back(move + "is out of turn");
            return false;
        }
        if (receipt_.cells[column][row] == colour_) {
            receipt_.errors.push_back(move + "lands on the sender's own stone");
            return false;
        }
        ++taken_;
        receipt_.stones.push_back({column, row, colour_});
        receipt_.cells[column][row] = colour_;
        const std::string line = "(" + std::to_string(column) + "," + std::to_string(row) + ")";
        receipt_.statuses.push_back({QString::fromStdString(line), icon_});
        if (FiveThrough(receipt_, column, row, colour_)) {
            receipt_.notices << QStringLiteral("你输了，请再接再厉！！！");
            ++receipt_.closeCount;
            over_ = true;
        }
        return true;
    }

    // The reads come with no move of our own in between.
    static constexpr int OwnMoves = 0;

    const bool guest_;
    const CellValue colour_;
    const StatusIcon icon_;
    std::string unused_;
    int taken_ = 0;
    bool over_ = false;
    ExpectedReceipt receipt_;
};

}  // namespace

ExpectedReceipt ReadReceivePath(Role role, const std::vector<std::string>& reads) {
    Receiver receiver(role);
    for (const std::string& read : reads) {
        receiver.Read(read);
    }
    return receiver.Receipt();
}
