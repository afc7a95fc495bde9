#include "fuzz/receive_check.h"

#include <optional>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/reference_reading.h"
#include "match/match.h"
#include "toolkit/client_socket.h"
#include "toolkit/exception_guard.h"
#include "toolkit/server_socket.h"

namespace {

using Stone = FakeMatchWindow::Stone;

struct Observed {
    FakeMatchWindow window;
    std::vector<std::string> errors;
    Board board;
};

// The sockets stay inactive: the reads go straight to the step the read handlers end in.
Observed Feed(Role role, const std::vector<std::string>& reads) {
    Observed seen;
    TServerSocket server;
    TClientSocket client;
    Match match(seen.window, server, client);
    SetExceptionHandler([&seen](const std::string& message) { seen.errors.push_back(message); });
    for (const std::string& read : reads) {
        Guard([&] {
            if (role == Role::Host) {
                match.OpponentTextArrived(read);
            } else {
                match.HostTextArrived(read);
            }
        });
    }
    SetExceptionHandler(nullptr);
    seen.board = match.GetBoard();
    return seen;
}

void RequireRulesKept(Role role, const std::vector<std::string>& reads, const Observed& seen) {
    for (const Stone& stone : seen.window.stones) {
        Require(stone.column >= 1 && stone.column <= Board::Size && stone.row >= 1 &&
                    stone.row <= Board::Size,
                "no stone is drawn off the board");
    }
    for (const std::string& error : seen.errors) {
        Require(!error.starts_with("cell ("), "the Board is never addressed outside its cells");
    }
    const ExpectedReceipt expected = ReadReceivePath(role, reads);
    Require(seen.window.stones == expected.stones, "the stones drawn are the moves the rules take");
    Require(seen.window.statuses == expected.statuses, "each move taken is listed, nothing else");
    Require(seen.window.notices == expected.notices, "the notices are those the rules give");
    Require(seen.window.closeCount == expected.closeCount, "the window closes after each notice");
    Require(seen.errors == expected.errors,
            "each message that is no move on the board is reported");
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
    const CellValue colour = role == Role::Guest ? Black : White;
    std::vector<Stone> moves;
    for (std::size_t at = 0; at + 4 <= stream.size(); at += 4) {
        const std::optional<Move> move = ReadMoveMessage(stream.substr(at, 4)).move;
        if (!move || move->column < 1 || move->column > Board::Size || move->row < 1 ||
            move->row > Board::Size) {
            return std::nullopt;
        }
        if (moves.empty()) {
            moves.push_back({move->column, move->row, colour});
        }
    }
    return moves;
}

}  // namespace

std::vector<std::string> ReadsOf(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> reads;
    for (std::size_t at = 0; at < input.size();) {
        const std::size_t length = static_cast<unsigned char>(input[at]);
        reads.emplace_back(input.substr(at + 1, length));
        at += 1 + length;
    }
    return reads;
}

void CheckReceivePath(Role role, const std::vector<std::string>& reads) {
    std::string stream;
    for (const std::string& read : reads) {
        stream += read;
    }
    std::vector<std::string> bytes;
    for (const char byte : stream) {
        bytes.emplace_back(1, byte);
    }
    const std::optional<std::vector<Stone>> wholeMoves = WholeMoves(role, stream);
    const std::vector<std::vector<std::string>> cuttings = {reads, {stream}, bytes};
    for (const std::vector<std::string>& cutting : cuttings) {
        const Observed seen = Feed(role, cutting);
        RequireRulesKept(role, cutting, seen);
        if (wholeMoves) {
            Require(seen.window.stones == *wholeMoves,
                    "a stream of whole moves is applied the same whatever the cuts");
        }
    }
}
