#pragma once

#include <QStringList>
#include <array>
#include <string>
#include <vector>

#include "match/role.h"
#include "rules/board.h"
#include "tests/support/fake_match_window.h"

// One step of an input: what one read brings from the opponent, or a press of the local player
// on a cell (1 to 19 each).
struct ReceiveStep {
    bool press = false;
    std::string read;
    int column = 0;
    int row = 0;
};

// What match play must show after the steps, the reads taken in order from one connection, read
// straight from the receive rules and the rules of a local move:
// - a read's bytes join those not yet used;
// - on the guest, unused bytes that are exactly the rejection word bring the refusal notice
//   and the close and are dropped; a proper prefix of it (nothing included) waits;
// - whole four-byte messages are taken from the front, in order, a shorter rest waits;
// - a message that breaks the field rule, names a cell off the board, comes while the
//   opponent is already a move ahead of ours, or lands on one of the opponent's own stones, is
//   reported, and with it every byte still unused is dropped;
// - any other is the opponent's move, and frees our next press. On an empty cell it is drawn,
//   stored and listed. On our own stone both moved there at once, and the host's stone stands:
//   the host changes nothing; the guest draws and stores the host's stone there, listed with
//   "双方同时落子" after the move text, and, unless the game ends, shows the notice
//   "对方与你同时在此落子，以黑棋为准，请重新落子。";
// - the game ends in a draw, "双方同时落子，胜负难分，本局和棋！！！", when the opponent's move
//   makes its five after ours, or the guest's stone that gave way had made, or would have
//   made, white's five; otherwise, when the opponent's move makes its five, in the losing
//   notice; each with the close, unless our winning notice brought it already;
// - a press on a taken cell, or while our move waits for the opponent's, brings its notice and
//   nothing else; any other is our move: drawn, stored, listed, sent, and when it makes five
//   followed by the winning notice and the close;
// - after our five only the opponent's move while it is a move behind ours is still taken;
//   after it, the losing notice, a draw or the refusal nothing more is taken nor played.
struct ExpectedReceipt {
    std::vector<FakeMatchWindow::Stone> stones;
    std::vector<FakeMatchWindow::Status> statuses;
    QStringList notices;
    int closeCount = 0;
    std::vector<std::string> errors;
    // What went out to the opponent.
    std::string sent;
    // cells[column][row] for 1 to 19; the 0 row and column stay unused.
    std::array<std::array<CellValue, Board::Size + 1>, Board::Size + 1> cells{};
};

ExpectedReceipt ReadReceivePath(Role role, const std::vector<ReceiveStep>& steps);
