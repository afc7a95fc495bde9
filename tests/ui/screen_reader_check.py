"""What a screen reader reads of the program, asked through the accessibility bus (AT-SPI) as
a screen reader asks it, while the program is played from the keyboard and by a peer.

Usage: screen_reader_check.py PROGRAM PEER
Runs in a display and a session with an accessibility bus of their own (screen_reader_test.sh).
PROGRAM is started as a host; PEER (match-test-peer) joins it on port 1600 and plays one move.
Prints "FAIL: ..." for each thing read that is not as it should be and exits 1 if any was not;
exits 77 where no accessibility bus answers.
"""

import os
import select
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

WAIT_LIMIT = float(os.environ.get("WAIT_LIMIT", "30"))
program, peer_program = sys.argv[1:3]
failures = []


def fail(what):
    failures.append(what)
    print("FAIL: " + what, file=sys.stderr, flush=True)


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(find, what):
    """Runs the main loop until find() returns something, then returns it; fails with what and
    returns None when nothing comes."""
    deadline = time.monotonic() + WAIT_LIMIT
    while time.monotonic() < deadline:
        pump()
        found = find()
        if found:
            return found
        time.sleep(0.05)
    fail(what)
    return None


def name(node):
    node.clear_cache()
    return node.get_name()


def role(node):
    return node.get_role_name()


def children(node):
    node.clear_cache()
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def find(node, wanted_role, wanted_name=None):
    """The first descendant of the role (and name); items of lists and cells of tables are not
    looked into."""
    for child in children(node):
        if role(child) == wanted_role and wanted_name in (None, name(child)):
            return child
        if role(child) not in ("list", "table"):
            found = find(child, wanted_role, wanted_name)
            if found:
                return found
    return None


# What the program tells: every line added to a list, and every object that takes the focus.
added = []
focused = []


def on_event(event):
    if event.type.startswith("object:children-changed:add") and event.any_data is not None:
        added.append((event.source, name(event.any_data)))
    elif event.type.startswith("object:state-changed:focused") and event.detail1 == 1:
        focused.append(event.source)


listener = Atspi.EventListener.new(on_event)
for kind in ("object:children-changed:add", "object:state-changed:focused"):
    listener.register(kind)

try:
    Atspi.get_desktop(0).get_child_count()
except GLib.Error as error:
    print("SKIP: the accessibility bus does not answer: %s" % error.message)
    sys.exit(77)

host = subprocess.Popen([program], env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
peer = None


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == host.pid and app.get_child_count() > 0:
            return app
    return None


def window_id(caption):
    """The X window of the host captioned so, for xdotool."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(host.pid),
                          "--name", "^%s$" % caption], capture_output=True, text=True).stdout
    return out.split()[0] if out.split() else None


def keys(window, *names):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
    subprocess.run(["xdotool", "key", "--delay", "50"] + list(names), check=True)


def peer_says(command):
    """The peer's answer to the command, or None when none comes in time."""
    peer.stdin.write(command + "\n")
    peer.stdin.flush()
    ready, _, _ = select.select([peer.stdout], [], [], WAIT_LIMIT)
    return peer.stdout.readline().strip() if ready else None


def line_added(view, text):
    return lambda: any(source == view and line == text for source, line in added)


def focused_cell(table, text):
    def found():
        for source in focused:
            if role(source) == "table cell" and name(source) == text:
                return source
        return None
    return found


try:
    app = wait_for(application, "the program shows up on the accessibility bus")
    if app is None:
        sys.exit(1)

    # The start-up dialog: once joining is chosen, the host field is named by its label.
    dialog = wait_for(lambda: find(app, "dialog", "登录"), "the start-up dialog is read")
    join = find(dialog, "radio button", "加入游戏") if dialog else None
    if join is None or not join.do_action(0):
        fail("加入游戏 is read as a radio button that can be pressed")
    field = wait_for(lambda: find(dialog, "text"),
                     "the host field is read as a text field") if dialog else None
    if field is not None and name(field) != "主机名称":
        fail("the host field is read as %r, not 主机名称" % name(field))
    # Back to creating a game.
    create = find(dialog, "radio button", "建立游戏") if dialog else None
    if create is None or not create.do_action(0):
        fail("建立游戏 is read as a radio button that can be pressed")

    # 确定 as a screen reader presses it: the main window of a host opens.
    ok = find(dialog, "push button", "确定") if dialog else None
    if ok is None or not ok.do_action(0):
        fail("确定 is read as a button that can be pressed")
    main = wait_for(lambda: next((w for w in children(app) if name(w) == "墨竹网络五子棋"), None),
                    "the main window is read, named 墨竹网络五子棋")
    if main is None:
        sys.exit(1)
    if role(main) != "frame":
        fail("the main window is read as a %s, not a frame" % role(main))

    # The board: a table of the 19 x 19 intersections, each named by its place and stone.
    board = find(main, "table", "棋盘")
    if board is None:
        fail("the board is read as a table named 棋盘")
    else:
        rows, columns = Atspi.Table.get_n_rows(board), Atspi.Table.get_n_columns(board)
        if (rows, columns) != (19, 19):
            fail("the board is read as %d rows of %d columns" % (rows, columns))
        for row, column in ((1, 1), (15, 3), (19, 19)):
            cell = Atspi.Table.get_accessible_at(board, row - 1, column - 1)
            if cell is None or name(cell) != "(%d,%d) 空位" % (column, row):
                fail("the empty cell at column %d, row %d is read as %r"
                     % (column, row, cell and name(cell)))

    # The status list: its lines, and each new one as it comes.
    status = find(main, "list")
    lines = [name(line) for line in children(status)] if status else None
    if lines != ["等待对方连接"]:
        fail("the status list is read as %r, not its one line 等待对方连接" % (lines,))

    peer = subprocess.Popen([peer_program, "connect", "1600"], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, text=True)
    ready, _, _ = select.select([peer.stdout], [], [], WAIT_LIMIT)
    if not ready or peer.stdout.readline().strip() != "connected":
        fail("the peer joins the host")
        sys.exit(1)
    wait_for(lambda: any(source == status and line.startswith("主机") and line.endswith("已经连接")
                         for source, line in added),
             "the opponent's arrival is told as a new line of the status list")
    peer_says("send 0315")
    wait_for(line_added(status, "(3,15)"), "the opponent's move is told as a new line")
    if board is not None:
        wait_for(lambda: name(Atspi.Table.get_accessible_at(board, 14, 2)) == "(3,15) 白子",
                 "the opponent's stone is read in its cell")

    # From the keyboard: Tab to the board, whose cursor cell is the focused one; the arrow keys
    # move it and Enter plays there.
    window = window_id("墨竹网络五子棋")
    keys(window, "Tab")
    cell = wait_for(focused_cell(board, "(10,10) 空位"),
                    "Tab to the board focuses the cursor's cell (10,10)")
    if cell is not None and board is not None:
        index = cell.get_index_in_parent()
        place = (Atspi.Table.get_row_at_index(board, index),
                 Atspi.Table.get_column_at_index(board, index))
        if place != (9, 9):
            fail("the cursor's cell is read at row and column %r, not (9, 9)" % (place,))
    keys(window, "Right")
    wait_for(focused_cell(board, "(11,10) 空位"), "Right moves the focused cell to (11,10)")
    keys(window, "Return")
    if wait_for(line_added(status, "(11,10)"), "Enter plays at the cursor: its line is told"):
        if peer_says("read 4") != "read 1110":
            fail("the move played from the keyboard reaches the peer as 1110")
    if board is not None:
        wait_for(lambda: name(Atspi.Table.get_accessible_at(board, 9, 10)) == "(11,10) 黑子",
                 "the stone played from the keyboard is read in its cell")
finally:
    if peer is not None:
        peer.stdin.close()
        peer.wait(timeout=WAIT_LIMIT)
    host.terminate()
    host.wait(timeout=WAIT_LIMIT)

if failures:
    sys.exit(1)
print("PASS: the screen reader reads the dialog, the board and the status list")
