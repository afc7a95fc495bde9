#pragma once

#include <QString>
#include <functional>

// The program's modal boxes, one at a time, whatever arrives.
//
// Every call returns at once, and no box runs an event loop of its own: the program goes on in
// the event loop while a box is up. A box asked for while none is up or waiting is shown at once;
// one asked for while another is up or waiting is shown once those asked for before it have
// been dismissed. One identical to a box already waiting (the same kind and text) is counted into
// that one, which then says how many it stands for. Of error reports at most MaxWaitingReports
// different ones wait; the further ones are only counted, in one last report saying how many
// were not shown. Notices always wait their turn.

enum class BoxKind { Notice, ErrorReport };

// Shows one box and returns at once; calls dismissed once the player has dismissed it.
using BoxShower = void (*)(BoxKind kind, const QString& text, std::function<void()> dismissed);

inline constexpr int MaxWaitingReports = 8;

void ShowInTurn(BoxKind kind, const QString& text, BoxShower show);

// Runs action, inside Guard, once no box is up or waiting any more: at once when there is none.
// A box asked for before then, also after this call, is still shown first, so that a notice
// that arrives while the window waits to close is read before it closes.
void AfterBoxes(std::function<void()> action);
