#include "ui/main_window_accessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include "toolkit/widgets/accessible_items.h"
#include "ui/board_image.h"
#include "ui/main_window.h"

namespace {

constexpr int Cells = Board::Size * Board::Size;

// Cells are numbered row by row from the top, from 0.
int CellIndex(int column, int row) {
    return (row - 1) * Board::Size + (column - 1);
}

QString StoneName(CellValue value) {
    switch (value) {
        case Black:
            return QStringLiteral("黑子");
        case White:
            return QStringLiteral("白子");
        case Empty:
            break;
    }
    return QStringLiteral("空位");
}

class BoardCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    BoardCellAccessible(TBoardImage& board, int index)
        : board_(&board), column_(index % Board::Size + 1), row_(index / Board::Size + 1) {}

    bool IsOf(const TBoardImage& board) const { return board_ == &board; }
    int Index() const { return CellIndex(column_, row_); }

    bool isValid() const override { return !board_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return board_->window()->windowHandle(); }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(board_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name) {
            return QString();
        }
        return QStringLiteral("(%1,%2) ").arg(column_).arg(row_) +
               StoneName(board_->StoneAt(column_, row_));
    }
    void setText(QAccessible::Text, const QString&) override {}
    // The box of the intersection's stone.
    QRect rect() const override {
        constexpr int pitch = TBoardImage::Pitch;
        const QPoint center(pitch * column_, pitch * row_);
        return QRect(board_->mapToGlobal(center - QPoint(pitch / 2, pitch / 2)),
                     QSize(pitch, pitch));
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.focusable = true;
        state.focused =
            board_->hasFocus() && board_->CursorColumn() == column_ && board_->CursorRow() == row_;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_ - 1; }
    int rowIndex() const override { return row_ - 1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<TBoardImage> board_;
    const int column_;
    const int row_;
};

class BoardAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit BoardAccessible(TBoardImage& board)
        : QAccessibleWidget(&board, QAccessible::Table),
          cells_([&board](int index) { return new BoardCellAccessible(board, index); }) {}

    int childCount() const override { return Cells; }
    QAccessibleInterface* child(int index) const override {
        return index >= 0 && index < Cells ? cells_.At(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* cell = dynamic_cast<const BoardCellAccessible*>(child);
        return cell != nullptr && cell->IsOf(Picture()) ? cell->Index() : -1;
    }
    // The cell whose stone's box holds the point.
    QAccessibleInterface* childAt(int x, int y) const override {
        constexpr int pitch = TBoardImage::Pitch;
        const QPoint point = Picture().mapFromGlobal(QPoint(x, y)) + QPoint(pitch / 2, pitch / 2);
        const int column = point.x() / pitch;
        const int row = point.y() / pitch;
        return point.x() >= 0 && point.y() >= 0 && Board::Contains(column, row)
                   ? child(CellIndex(column, row))
                   : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        return Picture().hasFocus()
                   ? child(CellIndex(Picture().CursorColumn(), Picture().CursorRow()))
                   : nullptr;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface*>(this)
                                                   : QAccessibleWidget::interface_cast(type);
    }

    // QAccessibleTableInterface: nothing on the board is selected.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        return row >= 0 && row < Board::Size && column >= 0 && column < Board::Size
                   ? child(CellIndex(column + 1, row + 1))
                   : nullptr;
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    // As the labels beside the grid number them.
    QString columnDescription(int column) const override { return QString::number(column + 1); }
    QString rowDescription(int row) const override { return QString::number(row + 1); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return Board::Size; }
    int rowCount() const override { return Board::Size; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    const TBoardImage& Picture() const { return *static_cast<const TBoardImage*>(widget()); }

    AccessibleItems cells_;
};

QAccessibleInterface* MainWindowFactory(const QString&, QObject* object) {
    if (auto* board = qobject_cast<TBoardImage*>(object)) {
        return new BoardAccessible(*board);
    }
    // A window of its own, not the plain filler Qt makes of a widget without a role.
    if (auto* window = qobject_cast<TfrmMain*>(object)) {
        return new QAccessibleWidget(window, QAccessible::Window);
    }
    return nullptr;
}

void Tell(TBoardImage& board, QAccessible::Event kind, int column, int row) {
    QAccessibleEvent event(&board, kind);
    event.setChild(CellIndex(column, row));
    QAccessible::updateAccessibility(&event);
}

}  // namespace

void InstallMainWindowAccessible() {
    static const bool installed = [] {
        QAccessible::installFactory(MainWindowFactory);
        return true;
    }();
    (void)installed;
}

void AnnounceStone(TBoardImage& board, int column, int row) {
    Tell(board, QAccessible::NameChanged, column, row);
}

void AnnounceCursor(TBoardImage& board) {
    if (board.hasFocus()) {
        Tell(board, QAccessible::Focus, board.CursorColumn(), board.CursorRow());
    }
}
