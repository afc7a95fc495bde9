#include "ui/main_window.h"

#include <QCloseEvent>
#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QShowEvent>
#include <cmath>
#include <utility>

#include "program_identity.h"
#include "toolkit/boxes/box_queue.h"
#include "toolkit/boxes/message_boxes.h"
#include "toolkit/core/exception_guard.h"
#include "toolkit/widgets/forms.h"
#include "ui/app_icon.h"
#include "ui/main_window_accessible.h"
#include "ui/status_icons.h"
#include "ui/window_font.h"

namespace {

const QColor BoardColor(45, 187, 234);
constexpr int Pitch = TBoardImage::Pitch;
constexpr int StoneRadius = 10;
// The board picture's square and the status list's width beside it.
constexpr int BoardSide = 400;
constexpr int ListWidth = 163;

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : TfrmMain(nullptr, parent) {}

TfrmMain::TfrmMain(MatchTransport& transport, QWidget* parent) : TfrmMain(&transport, parent) {}

TfrmMain::TfrmMain(MatchTransport* transport, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      match_(*this, transport != nullptr ? *transport : sockets_, GamePort) {
    // Before the title tells screen readers anything of the window.
    InstallMainWindowAccessible();
    setWindowTitle(QString::fromUtf8(ProgramTitle));
    setFont(WindowFont());
    // The client area fits around the two controls, and the player cannot resize it.
    setFixedSize(BoardSide + ListWidth, BoardSide);

    // Qt asks every new widget to polish itself once the event loop runs; the window waits until
    // it is shown or rendered, which polishes it.
    QCoreApplication::removePostedEvents(this, QEvent::PolishRequest);
}

TfrmMain::~TfrmMain() = default;

// The controls and what they show are made when Qt polishes the window, before it is first shown
// or rendered, rather than at creation: the program's first frame, the start-up dialog's, waits
// for none of it.
bool TfrmMain::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Polish) {
        Guard([this] {
            MakeControls();
            // The task bars and window switchers show it larger than the dialogs' title bars.
            setWindowIcon(AppIcon());
            for (const StatusIcon icon :
                 {BlackStoneIcon, WhiteStoneIcon, NetworkIcon, WaitingIcon}) {
                imlChess.Add(DrawStatusIcon(icon));
            }
            lsvState->SetSmallImages(imlChess);
            FormCreate();
        });
    }
    return handled;
}

void TfrmMain::MakeControls() {
    // In tab order: the status list is first, and has the focus when the window opens; Tab
    // moves it to the board.
    lsvState = new TListView(this);
    imgChessBoard = new TBoardImage(this);

    imgChessBoard->setObjectName(QStringLiteral("imgChessBoard"));
    imgChessBoard->OnMouseDown = [this](Qt::MouseButton button, int x, int y) {
        Guard([&] { imgChessBoardMouseDown(button, x, y); });
    };
    // Space or Enter at the board's cursor: as a press on that cell.
    imgChessBoard->OnPress = [this](int column, int row) {
        Guard([&] { match_.PlayLocalMove(column, row); });
    };

    lsvState->setObjectName(QStringLiteral("lsvState"));
    // As laid out; then fitted to the picture's height.
    lsvState->setGeometry(BoardSide, 0, ListWidth, BoardSide + 1);
    lsvState->setAccessibleName(QStringLiteral("状态"));
    imgChessBoard->setGeometry(0, 0, BoardSide, BoardSide);
    lsvState->setGeometry(imgChessBoard->width(), 0, lsvState->width(), imgChessBoard->height());
}

void TfrmMain::FormCreate() {
    TCanvas& canvas = imgChessBoard->Canvas();
    canvas.SetBrushColor(BoardColor);
    canvas.FillRect(0, 0, imgChessBoard->width(), imgChessBoard->height());
    canvas.SetPenColor(Qt::black);
    // The labels stand on the board's own color, not the theme's: the window-text color of a
    // dark theme is as light as the board.
    canvas.SetFontColor(Qt::black);
    const int last = Pitch * Board::Size;
    for (int i = 1; i <= Board::Size; ++i) {
        canvas.MoveTo(Pitch, Pitch * i);
        canvas.LineTo(last, Pitch * i);
        canvas.TextOut(Pitch * i - 6, 5, QString::number(i));
    }
    for (int i = 1; i <= Board::Size; ++i) {
        canvas.MoveTo(Pitch * i, Pitch);
        canvas.LineTo(Pitch * i, last);
        canvas.TextOut(2, Pitch * i - 6, QString::number(i));
    }
}

void TfrmMain::imgChessBoardMouseDown(Qt::MouseButton, int x, int y) {
    // Rounded to the nearest cell, halfway values to the even one (the default rounding mode).
    const int column = int(std::nearbyint(x / double(Pitch)));
    const int row = int(std::nearbyint(y / double(Pitch)));
    if (!Board::Contains(column, row)) {
        return;
    }
    match_.PlayLocalMove(column, row);
}

void TfrmMain::DrawStone(int column, int row, CellValue value) {
    // On the empty board, even before the window was first shown.
    ensurePolished();
    TCanvas& canvas = imgChessBoard->Canvas();
    if (value == Black) {
        canvas.SetPenColor(Qt::black);
        canvas.SetBrushColor(Qt::black);
    } else if (value == White) {
        canvas.SetPenColor(Qt::white);
        canvas.SetBrushColor(Qt::white);
    }
    canvas.Ellipse(Pitch * column - StoneRadius, Pitch * row - StoneRadius,
                   Pitch * column + StoneRadius, Pitch * row + StoneRadius);
    imgChessBoard->StoneDrawn(column, row, value);
}

void TfrmMain::AddStatus(const QString& text, StatusIcon icon) {
    // Beside the icons.
    ensurePolished();
    lsvState->Add(text, icon);
}

void TfrmMain::ShowNotice(const QString& text) {
    ::ShowNotice(text);
}

void TfrmMain::CloseWindow() {
    // A notice that had to wait behind another box must still be read before the program ends.
    AfterBoxes([this] { close(); });
}

void TfrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (std::exchange(shown_, true)) {
        return;
    }
    Guard([this] {
        CenterOnScreen(*this);
        match_.FormShow(Mode);
        // While the player looks at the new window, with every character of the moves' lines:
        // the first move's line and the scroll bar's first showing then cost no more than later
        // ones.
        lsvState->WarmUpFor(QStringLiteral("(0123456789,)"));
    });
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    Guard([this] { emit Closed(); });
}
