#include "fuzz/receive_check.h"

#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/reference_reading.h"
#include "match/match.h"
#include "tests/support/direct_transport.h"
#include "toolkit/core/exception_guard.h"

namespace {

using Stone = FakeMatchWindow::Stone;

constexpr std::uint8_t PressMark = 255;

struct Observed {
    FakeMatchWindow window;
    std::vector<std::string> errors;
    Board board;
    std::string sent;
};

// The opponent is connected before the steps; what that shows is not theirs.
Observed Feed(Role role, const std::vector<ReceiveStep>& steps) {
    Observed seen;
    DirectTransport network;
    Match match(seen.window, network, GamePort);
    SetExceptionHandler([&seen](const std::string& message) { seen.errors.push_back(message); });
    Guard([&] { match.FormShow(role); });
    DirectPeer* opponent = role == Role::Host ? &network.Accept() : &network.Establish();
    Require(opponent != nullptr && seen.errors.empty(), "the opponent is connected");
    seen.window.statuses.clear();
    for (const ReceiveStep& step : steps) {
        if (step.press) {
            Guard([&] { match.PlayLocalMove(step.column, step.row); });
        } else {
            opponent->Deliver(step.read);
        }
    }
    SetExceptionHandler(nullptr);
    seen.board = match.GetBoard();
    seen.sent = opponent->Sent();
    return seen;
}

void RequireRulesKept(Role role, const std::vector<ReceiveStep>& steps, const Observed& seen) {
    for (const Stone& stone : seen.window.stones) {
        Require(Board::Contains(stone.column, stone.row), "no stone is drawn off the board");
    }
    for (const std::string& error : seen.errors) {
        Require(!error.starts_with("cell ("), "the Board is never addressed outside its cells");
    }
    const ExpectedReceipt expected = ReadReceivePath(role, steps);
    Require(seen.window.stones == expected.stones, "the stones drawn are the moves the rules take");
    Require(seen.window.statuses == expected.statuses, "each move taken is listed, nothing else");
    Require(seen.window.notices == expected.notices, "the notices are those the rules give");
    Require(seen.window.closeCount == expected.closeCount, "the window closes after each notice");
    Require(seen.errors == expected.errors,
            "each message that is no move on the board is reported");
    Require(seen.sent == expected.sent, "each local move played is sent, nothing else");
    for (int column = 1; column <= Board::Size; ++column) {
        for (int row = 1; row <= Board::Size; ++row) {
            Require(seen.board.CellAt(column, row) == expected.cells[column][row],
                    "the Board holds the moves the rules take");
        }
    }
}

// When every whole four-byte block of the stream is a move on the board, nothing can be taken
// for the rejection word, and with no move of ours in between only the first can be the
// opponent's: every cutting must apply exactly that one.
std::optional<std::vector<Stone>> WholeMoves(Role role, std::string_view stream) {
    const CellValue color = role == Role::Guest ? Black : White;
    std::vector<Stone> moves;
    for (std::size_t at = 0; at + 4 <= stream.size(); at += 4) {
        const std::optional<Move> move = ReadMoveMessage(stream.substr(at, 4)).move;
        if (!move || !Board::Contains(move->column, move->row)) {
            return std::nullopt;
        }
        if (moves.empty()) {
            moves.push_back({move->column, move->row, color});
        }
    }
    return moves;
}

ReceiveStep Read(std::string bytes) {
    ReceiveStep step;
    step.read = std::move(bytes);
    return step;
}

// The steps with the reads between two presses joined into one, or cut into single bytes.
std::vector<ReceiveStep> Recut(const std::vector<ReceiveStep>& steps, bool byteByByte) {
    std::vector<ReceiveStep> recut;
    std::string run;
    const auto endRun = [&] {
        if (byteByByte) {
            for (const char byte : run) {
                recut.push_back(Read(std::string(1, byte)));
            }
        } else {
            recut.push_back(Read(run));
        }
        run.clear();
    };
    for (const ReceiveStep& step : steps) {
        if (step.press) {
            endRun();
            recut.push_back(step);
        } else {
            run += step.read;
        }
    }
    endRun();
    return recut;
}

}  // namespace

std::vector<ReceiveStep> StepsOf(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<ReceiveStep> steps;
    for (std::size_t at = 0; at < input.size();) {
        const std::uint8_t mark = static_cast<std::uint8_t>(input[at]);
        if (mark == PressMark) {
            ReceiveStep press;
            press.press = true;
            press.column = at + 1 < size ? data[at + 1] % Board::Size + 1 : 1;
            press.row = at + 2 < size ? data[at + 2] % Board::Size + 1 : 1;
            steps.push_back(press);
            at += 3;
            continue;
        }
        steps.push_back(Read(std::string(input.substr(at + 1, mark))));
        at += 1 + mark;
    }
    return steps;
}

void CheckReceivePath(Role role, const std::vector<ReceiveStep>& steps) {
    std::string stream;
    bool pressed = false;
    for (const ReceiveStep& step : steps) {
        stream += step.read;
        pressed = pressed || step.press;
    }
    const std::optional<std::vector<Stone>> wholeMoves =
        pressed ? std::nullopt : WholeMoves(role, stream);
    const std::vector<std::vector<ReceiveStep>> cuttings = {steps, Recut(steps, false),
                                                            Recut(steps, true)};
    for (const std::vector<ReceiveStep>& cutting : cuttings) {
        const Observed seen = Feed(role, cutting);
        RequireRulesKept(role, cutting, seen);
        if (wholeMoves) {
            Require(seen.window.stones == *wholeMoves,
                    "a stream of whole moves is applied the same whatever the cuts");
        }
    }
}
