#pragma once

class TListView;

// What screen readers are told of a list view: a list whose children are its lines, each a list
// item named by its text, the highlighted one selected and, while the list has the focus, the
// current one focused.

// Has Qt describe every list view so; the list view's constructor calls it.
void InstallListViewAccessible();

// Tells screen readers that the line was appended, so that they can read it out.
void AnnounceLine(TListView& list, int line);

// Tells screen readers that the list's current line moved, while the list has the focus.
void AnnounceCurrentLine(TListView& list);
