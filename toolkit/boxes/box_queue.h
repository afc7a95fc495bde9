#pragma once

#include <QString>
#include <functional>

// The program's modal boxes, one at a time, whatever arrives.
//
// A box asked for while none is up or waiting is shown at once, and the call returns once the
// player has dismissed it; its nested event loop goes on handling socket notifications meanwhile.
// A box asked for while another is up or waiting is not nested in it: the call returns at once,
// and the box is shown after those asked for before it. One identical to a box already waiting
// (the same kind and text) is counted into that one, which then says how many it stands for.
// Of error reports at most MaxWaitingReports different ones wait; the further ones are only
// counted, in one last report saying how many were not shown. Notices always wait their turn.

enum class BoxKind { Notice, ErrorReport };

// Shows one box modally and returns once it has been dismissed.
using BoxShower = void (*)(BoxKind kind, const QString& text);

inline constexpr int MaxWaitingReports = 8;

void ShowInTurn(BoxKind kind, const QString& text, BoxShower show);

// Runs action, inside Guard, once every box that is up or waiting now has been dismissed; at
// once when there is none. Boxes asked for later come after it.
void AfterBoxes(std::function<void()> action);
