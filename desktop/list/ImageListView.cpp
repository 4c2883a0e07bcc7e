// ImageListView.cpp - the image list on screen: selection, keys, drag and drop, hover.
#include "list/ImageListView.h"

#include "list/ImageFiles.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>

namespace {

constexpr int AutoScrollMilliseconds = 50;

// Runs `timer` while `run` holds: a running timer is left to keep its pace.
void RunWhile(QTimer& timer, bool run) {
    if (!run) {
        timer.stop();
    } else if (!timer.isActive()) {
        timer.start();
    }
}

// Draws an entry whose text is too wide for the list with its folder part shortened in the
// middle, so that the file name at its end always shows whole (unless the name alone is
// wider than the list; then the name itself is shortened in the middle).
class TEntryDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = FittedText(option->text, option->fontMetrics, TextWidth(*option));
        option->textElideMode = Qt::ElideNone;
    }

  private:
    static int TextWidth(const QStyleOptionViewItem& option) {
        const QStyle* style = option.widget != nullptr ? option.widget->style() : nullptr;
        const int margin =
            style != nullptr ? style->pixelMetric(QStyle::PM_FocusFrameHMargin, &option) + 1 : 3;
        return option.rect.width() - 2 * margin;
    }
};

} // namespace

QString FittedText(const QString& text, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width) {
        return text;
    }
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    const QString name = slash >= 0 ? text.mid(slash + 1) : text;
    const int nameWidth = metrics.horizontalAdvance(name);
    if (slash < 0 || nameWidth >= width) {
        return metrics.elidedText(name, Qt::ElideMiddle, width);
    }
    const QString folder = text.left(slash + 1);
    return metrics.elidedText(folder, Qt::ElideMiddle, width - nameWidth) + name;
}

TImageListView::TImageListView(QWidget* parent) : TImageListView(nullptr, parent) {}

TImageListView::TImageListView(TImageListView& shown, QWidget* parent)
    : TImageListView(&shown, parent) {}

TImageListView::TImageListView(TImageListView* shown, QWidget* parent)
    : QListView(parent), ownModel(this), items(shown != nullptr ? shown->items : ownModel) {
    setModel(&items);
    if (shown != nullptr) {
        setSelectionModel(shown->selectionModel());
    }
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(new TEntryDelegate(this));
    // Deliberate: no hover highlight; the list reacts to the pointer only through presses.
    viewport()->setAttribute(Qt::WA_Hover, false);
    if (shown == nullptr) {
        items.SetRowHeight(rowHeight);
    }
    scrollTimer.setInterval(AutoScrollMilliseconds);
    connect(&scrollTimer, &QTimer::timeout, this, &TImageListView::AutoScroll);
    fileScrollTimer.setInterval(AutoScrollMilliseconds);
    connect(&fileScrollTimer, &QTimer::timeout, this, &TImageListView::FileDragScroll);
    // The pointer resting on an entry is followed without a button held.
    viewport()->setMouseTracking(true);
    hoverTimer.setSingleShot(true);
    hoverTimer.setInterval(HoverDelay);
    connect(&hoverTimer, &QTimer::timeout, this, [this] {
        if (hoverRow >= 0 && hoverRow < items.Count()) {
            hoverShown = true;
            emit EntryHovered(hoverRow, hoverPoint);
        }
    });
}

TImageListView::~TImageListView() {
    if (dragState != TDragState::None) {
        CancelDrag();
    }
}

int TImageListView::SelectedIndex() const {
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isSelected(current)) {
        return current.row();
    }
    const QItemSelection selection = selectionModel()->selection();
    int first = -1;
    for (const QItemSelectionRange& range : selection) {
        if (first < 0 || range.top() < first) {
            first = range.top();
        }
    }
    return first;
}

QList<int> TImageListView::SelectedRows() const {
    QList<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.append(row);
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

TImageListView::TSelectionState TImageListView::SelectionState() const {
    return {SelectedIndex(), selectionModel()->selection()};
}

void TImageListView::Select(int index) {
    anchor = index;
    if (index >= 0 && index < items.Count()) {
        const QModelIndex row = items.index(index);
        selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
        scrollTo(row);
        return;
    }
    selectionModel()->clearSelection();
    selectionModel()->clearCurrentIndex();
}

QItemSelection TImageListView::RowsSelection(const QList<int>& rows) const {
    // Runs of neighbouring rows are one range each.
    QItemSelection selection;
    int first = -1;
    for (qsizetype k = 0; k < rows.size(); ++k) {
        if (rows[k] < 0 || rows[k] >= items.Count()) {
            continue;
        }
        if (first < 0) {
            first = rows[k];
        }
        const bool runEnds = k + 1 == rows.size() || rows[k + 1] != rows[k] + 1;
        if (runEnds) {
            selection.select(items.index(first), items.index(rows[k]));
            first = -1;
        }
    }
    return selection;
}

void TImageListView::SelectRows(const QList<int>& rows, int current) {
    const QItemSelection selection = RowsSelection(rows);
    if (current < 0 && !selection.isEmpty()) {
        current = selection.first().top();
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (current >= 0 && current < items.Count()) {
        selectionModel()->setCurrentIndex(items.index(current), QItemSelectionModel::NoUpdate);
        scrollTo(items.index(current));
    } else {
        selectionModel()->clearCurrentIndex();
    }
    anchor = current;
}

void TImageListView::SelectRange(int from, int to) {
    const int first = std::min(from, to);
    const int last = std::max(from, to);
    selectionModel()->select(QItemSelection(items.index(first), items.index(last)),
                             QItemSelectionModel::ClearAndSelect);
    selectionModel()->setCurrentIndex(items.index(to), QItemSelectionModel::NoUpdate);
    scrollTo(items.index(to));
}

void TImageListView::ToggleRow(int row) {
    selectionModel()->setCurrentIndex(items.index(row), QItemSelectionModel::Toggle);
    anchor = row;
}

void TImageListView::SelectIndex(int index) {
    Select(index);
}

int TImageListView::DeleteSelected() {
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) {
        return -1;
    }
    items.DeleteRows(rows);
    selectionModel()->clearSelection();
    anchor = -1;
    return rows.first();
}

bool TImageListView::MoveSelected(TMove move) {
    const QList<int> from = SelectedRows();
    if (from.isEmpty()) {
        return false;
    }
    const int count = items.Count();
    const int size = int(from.size());
    QList<int> to(from.size());
    switch (move) {
    case TMove::Top:
        std::iota(to.begin(), to.end(), 0);
        break;
    case TMove::Bottom:
        std::iota(to.begin(), to.end(), count - size);
        break;
    case TMove::Up:
        // From the top down: an entry goes one up unless the row above is the list's start
        // or a selected entry that stays.
        for (int k = 0; k < size; ++k) {
            const int limit = k == 0 ? 0 : to[k - 1] + 1;
            to[k] = std::max(from[k] - 1, limit);
        }
        break;
    case TMove::Down:
        for (int k = size - 1; k >= 0; --k) {
            const int limit = k == size - 1 ? count - 1 : to[k + 1] - 1;
            to[k] = std::min(from[k] + 1, limit);
        }
        break;
    }
    if (to == from) {
        return false;
    }
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    items.MoveRows(from, to);
    // The selection followed the entries; the current one is shown.
    if (current >= 0) {
        scrollTo(currentIndex());
    }
    anchor = currentIndex().row();
    return true;
}

bool TImageListView::Undo() {
    if (!items.CanUndo()) {
        return false;
    }
    SelectRows(items.Undo());
    return true;
}

bool TImageListView::Redo() {
    if (!items.CanRedo()) {
        return false;
    }
    SelectRows(items.Redo());
    return true;
}

int TImageListView::RowAt(QPoint point) const {
    if (!viewport()->rect().contains(point)) {
        return -1;
    }
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

QRect TImageListView::RowRect(int index) const {
    if (index < 0 || index >= items.Count()) {
        return {};
    }
    return visualRect(items.index(index));
}

QByteArray TImageListView::SelectedEntry() const {
    const int index = SelectedIndex();
    return index >= 0 ? items.Entry(index) : QByteArray();
}

void TImageListView::SetRowHeight(int height) {
    rowHeight = height;
    items.SetRowHeight(height);
    doItemsLayout();
}

void TImageListView::DropSelected(QPoint point) {
    // The target index comes first, before the move can shift the entries.
    const int target = RowAt(point);
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) {
        return;
    }
    // The block takes the target's place (see the header).
    const int count = items.Count();
    const int size = int(rows.size());
    int first = target < 0 ? count - size : target > rows.first() ? target - size + 1 : target;
    first = std::clamp(first, 0, count - size);
    QList<int> to(rows.size());
    std::iota(to.begin(), to.end(), first);
    items.MoveRows(rows, to);
    if (size == 1) {
        selectionModel()->clearSelection();
    }
}

// Deleting the selected entry leaves no entry selected. Qt's view would select the next
// entry instead when it is the current one, so the current entry is let go first.
void TImageListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() >= start && current.row() <= end) {
        selectionModel()->clearCurrentIndex();
    }
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

// ---- Keyboard and mouse ----------------------------------------------------------------

void TImageListView::keyPressEvent(QKeyEvent* event) {
    EndHover();
    if (dragState != TDragState::None && event->key() == Qt::Key_Escape) {
        CancelDrag();
        return;
    }
    if (band.state != TDragState::None && event->key() == Qt::Key_Escape) {
        const TSelectionState before = SelectionState();
        selectionModel()->select(band.before, QItemSelectionModel::ClearAndSelect);
        if (band.current >= 0 && band.current < items.Count()) {
            selectionModel()->setCurrentIndex(items.index(band.current),
                                              QItemSelectionModel::NoUpdate);
        }
        EndBand();
        if (SelectionState() != before) {
            emit Click();
        }
        return;
    }
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // The context menu from the keyboard: the Menu key, and Shift+F10 as on other desktops.
    if (event->key() == Qt::Key_Menu ||
        (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        OpenPopupAtCurrent();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == 0) {
        if (SelectedIndex() >= 0) {
            emit EntryOpened(SelectedIndex());
        }
        return;
    }
    const TSelectionState before = SelectionState();
    if (!KeyNavigation(event)) {
        QListView::keyPressEvent(event);
    }
    if (SelectionState() != before) {
        emit Click();
    }
}

// The arrow, page, Home and End keys, with Shift or Ctrl as the header describes, and
// Ctrl+Space. False for any other key, which Qt's view handles.
bool TImageListView::KeyNavigation(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (modifiers & Qt::AltModifier) {
        return false;
    }
    if (event->key() == Qt::Key_Space && modifiers == Qt::ControlModifier) {
        if (currentIndex().isValid()) {
            ToggleRow(currentIndex().row());
        }
        return true;
    }
    CursorAction action;
    switch (event->key()) {
    case Qt::Key_Up:
        action = MoveUp;
        break;
    case Qt::Key_Down:
        action = MoveDown;
        break;
    case Qt::Key_Left:
        action = MoveLeft;
        break;
    case Qt::Key_Right:
        action = MoveRight;
        break;
    case Qt::Key_PageUp:
        action = MovePageUp;
        break;
    case Qt::Key_PageDown:
        action = MovePageDown;
        break;
    case Qt::Key_Home:
        action = MoveHome;
        break;
    case Qt::Key_End:
        action = MoveEnd;
        break;
    default:
        return false;
    }
    if (items.Count() == 0) {
        return true;
    }
    // With nothing selected, the first Up or Down selects the current entry (the first one
    // when there is none; Qt makes the first entry current when the list gets the focus)
    // rather than moving past it.
    QModelIndex next;
    if (!currentIndex().isValid()) {
        next = items.index(0);
    } else if ((action == MoveUp || action == MoveDown) && SelectedRows().isEmpty()) {
        next = currentIndex();
    } else if ((action == MovePageUp || action == MovePageDown) && viewMode() == IconMode) {
        next = items.index(PageStepInGrid(currentIndex().row(), action == MovePageDown));
    } else {
        next = moveCursor(action, Qt::NoModifier);
    }
    if (!next.isValid()) {
        return true;
    }
    const int row = next.row();
    if (modifiers & Qt::ShiftModifier) {
        SelectRange(anchor >= 0 && anchor < items.Count() ? anchor : row, row);
    } else if (modifiers & Qt::ControlModifier) {
        selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
        scrollTo(next);
    } else {
        Select(row);
    }
    return true;
}

// In a grid (Qt's own page step there can stop short of the next page, or not move at all
// when a cell is nearly as tall as the view) a page key moves by the whole rows that show,
// at least one, in the same column, and stops at the first or the last entry.
int TImageListView::PageStepInGrid(int row, bool down) const {
    const int count = items.Count();
    const int firstTop = rectForIndex(items.index(0)).top();
    int columns = 1;
    while (columns < count && rectForIndex(items.index(columns)).top() == firstTop) {
        ++columns;
    }
    const int cellHeight = std::max(
        1, gridSize().isValid() ? gridSize().height() : rectForIndex(items.index(0)).height());
    const int step = columns * std::max(1, viewport()->height() / cellHeight);
    return down ? std::min(row + step, count - 1) : std::max(row - step, 0);
}

void TImageListView::OpenPopupAtCurrent() {
    if (contextMenu == nullptr) {
        return;
    }
    // Under the current entry when it shows, else at the list's top-left corner.
    QPoint point(0, 0);
    const QRect entry = currentIndex().isValid() ? visualRect(currentIndex()) : QRect();
    if (entry.isValid() && viewport()->rect().intersects(entry)) {
        point = entry.bottomLeft();
    }
    contextMenu->popup(viewport()->mapToGlobal(point));
}

// A press on an entry selects it (Ctrl toggles it, Shift extends the selection to it) and
// arms a drag of the selected entries; a press on empty space arms a selection rectangle.
void TImageListView::LeftButtonDown(QPoint point, Qt::KeyboardModifiers modifiers) {
    pressedAlone = -1;
    const TSelectionState before = SelectionState();
    const int hit = RowAt(point);
    if (hit < 0) {
        EndBand();
        band.state = TDragState::Armed;
        band.start = point + ContentOffset();
        band.end = point;
        band.modifiers = modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
        band.before = selectionModel()->selection();
        band.current = currentIndex().isValid() ? currentIndex().row() : -1;
        return;
    }
    if (modifiers & Qt::ControlModifier) {
        ToggleRow(hit);
    } else if (modifiers & Qt::ShiftModifier) {
        SelectRange(anchor >= 0 && anchor < items.Count() ? anchor : hit, hit);
    } else if (selectionModel()->isSelected(items.index(hit)) &&
               selectionModel()->selectedIndexes().size() > 1) {
        // Kept for a drag of them all; the release without a drag selects it alone.
        pressedAlone = hit;
        selectionModel()->setCurrentIndex(items.index(hit), QItemSelectionModel::NoUpdate);
    } else if (hit != before.index || !selectionModel()->isSelected(items.index(hit))) {
        Select(hit);
    }
    dragState = TDragState::Armed;
    dragStart = point;
    if (SelectionState() != before) {
        emit Click();
    }
}

void TImageListView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    EndHover();
    if (event->button() == Qt::LeftButton) {
        LeftButtonDown(event->position().toPoint(), event->modifiers());
    }
}

void TImageListView::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
    const int hit = RowAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier && hit >= 0) {
        emit EntryOpened(hit);
    }
}

void TImageListView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    const bool leftHeld = event->buttons() & Qt::LeftButton;
    if (dragState != TDragState::None) {
        if (!leftHeld) {
            CancelDrag(); // the release went elsewhere
            return;
        }
        TrackDrag(event->globalPosition().toPoint());
        return;
    }
    if (band.state != TDragState::None) {
        if (!leftHeld) {
            EndBand();
            return;
        }
        TrackBand(event->position().toPoint());
        return;
    }
    if (event->buttons() == Qt::NoButton) {
        TrackHover(event->position().toPoint(), event->globalPosition().toPoint());
    }
}

void TImageListView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    EndBand();
    const int alone = std::exchange(pressedAlone, -1);
    if (dragState == TDragState::Active) {
        EndDrag(event->globalPosition().toPoint());
        return;
    }
    dragState = TDragState::None;
    if (alone >= 0 && alone < items.Count()) {
        Select(alone);
        emit Click();
    }
}

// ---- The selection rectangle -----------------------------------------------------------

// Where the viewport's top-left corner lies in the laid-out entries.
QPoint TImageListView::ContentOffset() const {
    return QPoint(horizontalOffset(), verticalOffset());
}

QRect TImageListView::SelectionBand() const {
    if (band.state != TDragState::Active) {
        return {};
    }
    return QRect(band.start - ContentOffset(), band.end).normalized();
}

void TImageListView::TrackBand(QPoint point) {
    band.end = point;
    if (band.state == TDragState::Armed) {
        const QPoint moved = point + ContentOffset() - band.start;
        if (std::abs(moved.x()) < DragThreshold && std::abs(moved.y()) < DragThreshold) {
            return;
        }
        band.state = TDragState::Active;
    }
    SelectBand();
    // Above or below the list, the list scrolls and the rectangle grows with it.
    RunWhile(scrollTimer, ScrollStep(point) != 0);
}

void TImageListView::SelectBand() {
    const QRect area = SelectionBand();
    if (band.shape == nullptr) {
        band.shape = new QRubberBand(QRubberBand::Rectangle, viewport());
    }
    band.shape->setGeometry(area.intersected(viewport()->rect().adjusted(-1, -1, 1, 1)));
    band.shape->show();

    // The entries the rectangle touches, and the one nearest the pointer. The entries are
    // laid out top to bottom in their order (in lines of several in the page view), so only
    // those from the first line reaching into the rectangle to the last are looked at: a
    // list of millions costs a few dozen looks more than the entries touched.
    int row = 0;
    for (int count = items.Count(); count > 0;) {
        const int half = count / 2;
        if (visualRect(items.index(row + half)).bottom() < area.top()) {
            row += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    QList<int> touched;
    int nearest = -1;
    qint64 nearestDistance = 0;
    for (; row < items.Count(); ++row) {
        const QRect entry = visualRect(items.index(row));
        if (entry.top() > area.bottom()) {
            break;
        }
        if (!entry.intersects(area)) {
            continue;
        }
        touched.append(row);
        const QPoint apart = entry.center() - band.end;
        const qint64 distance = qint64(apart.x()) * apart.x() + qint64(apart.y()) * apart.y();
        if (nearest < 0 || distance < nearestDistance) {
            nearest = row;
            nearestDistance = distance;
        }
    }

    const TSelectionState before = SelectionState();
    QItemSelection selection = RowsSelection(touched);
    if (band.modifiers & Qt::ControlModifier) {
        selection.merge(band.before, QItemSelectionModel::Select);
    } else if (band.modifiers & Qt::ShiftModifier) {
        const int from = anchor >= 0 && anchor < items.Count() ? anchor : -1;
        if (touched.isEmpty()) {
            selection = band.before;
        } else if (from >= 0) {
            selection = QItemSelection(items.index(std::min(from, touched.first())),
                                       items.index(std::max(from, touched.last())));
        }
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (nearest >= 0) {
        selectionModel()->setCurrentIndex(items.index(nearest), QItemSelectionModel::NoUpdate);
        if (!(band.modifiers & Qt::ShiftModifier)) {
            anchor = nearest;
        }
    }
    if (SelectionState() != before) {
        emit Click();
    }
}

void TImageListView::EndBand() {
    if (band.state == TDragState::Active) {
        scrollTimer.stop();
    }
    band.state = TDragState::None;
    band.before = {};
    if (band.shape != nullptr) {
        band.shape->hide();
    }
}

// ---- The resting pointer -----------------------------------------------------------------

void TImageListView::TrackHover(QPoint point, QPoint globalPoint) {
    const int hit = RowAt(point);
    if (hit != hoverRow) {
        EndHover();
        hoverRow = hit;
    }
    hoverPoint = globalPoint;
    if (hoverRow >= 0 && !hoverShown) {
        hoverTimer.start(); // the pointer must rest: every movement starts the wait again
    }
}

void TImageListView::EndHover() {
    hoverTimer.stop();
    hoverRow = -1;
    if (std::exchange(hoverShown, false)) {
        emit HoverEnded();
    }
}

void TImageListView::leaveEvent(QEvent* event) {
    EndHover();
    QListView::leaveEvent(event);
}

void TImageListView::wheelEvent(QWheelEvent* event) {
    EndHover();
    QListView::wheelEvent(event);
    if (band.state == TDragState::Active) {
        SelectBand(); // the rectangle keeps its start among the entries
    }
}

// Over an entry the list's own hint gives way to the entry's picture (EntryHovered).
bool TImageListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip && RowAt(static_cast<QHelpEvent*>(event)->pos()) >= 0) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::Leave) {
        EndHover();
    }
    return QListView::viewportEvent(event);
}

void TImageListView::contextMenuEvent(QContextMenuEvent* event) {
    EndHover();
    if (contextMenu == nullptr) {
        return;
    }
    event->accept();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        OpenPopupAtCurrent();
        return;
    }
    // As in file managers, the menu acts on what the pointer is on: an entry outside the
    // selection becomes the selection, and a click below the entries selects nothing.
    const int row = RowAt(event->pos());
    if (row < 0 || !selectionModel()->isRowSelected(row)) {
        const TSelectionState before = SelectionState();
        if (row >= 0) {
            Select(row);
        } else {
            selectionModel()->clearSelection();
        }
        if (SelectionState() != before) {
            emit Click();
        }
    }
    contextMenu->popup(event->globalPos());
}

// ---- Files from other programs ---------------------------------------------------------

void TImageListView::SetAcceptFileDrops(bool accept) {
    acceptFileDrops = accept;
    // The window system hands a drop to the innermost widget under the pointer that accepts
    // drops: the viewport, whose drag events reach this list's handlers.
    setAcceptDrops(accept);
    viewport()->setAcceptDrops(accept);
}

bool TImageListView::AcceptsFiles(const QDropEvent* event) const {
    if (!acceptFileDrops || !event->mimeData()->hasUrls()) {
        return false;
    }
    // Only what can give an entry: a folder, or a file named as a JPEG or PNG file. A drag of
    // nothing else is refused, so the pointer shows no copy feedback for it.
    const QList<QByteArray> paths = LocalPaths(event->mimeData()->urls());
    return std::any_of(paths.begin(), paths.end(), [](const QByteArray& path) {
        return HasPictureExtension(path) || QFileInfo(QFile::decodeName(path)).isDir();
    });
}

// Accepts a drag or drop of files as a copy when this list takes them; ignores it otherwise.
bool TImageListView::AnswerFileDrag(QDropEvent* event) const {
    if (!AcceptsFiles(event)) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void TImageListView::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void TImageListView::dragMoveEvent(QDragMoveEvent* event) {
    if (!AnswerFileDrag(event)) {
        SetDropMark(-2);
        return;
    }
    fileDragPoint = event->position().toPoint();
    SetDropMark(RowAt(fileDragPoint));
    // Within an entry's height of the top or bottom edge the list scrolls, as for a dragged
    // entry, and goes on scrolling while the pointer stays there.
    const int height = viewport()->height();
    fileScrollStep = fileDragPoint.y() < rowHeight             ? -1
                     : fileDragPoint.y() >= height - rowHeight ? 1
                                                               : 0;
    RunWhile(fileScrollTimer, fileScrollStep != 0);
}

void TImageListView::FileDragScroll() {
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + fileScrollStep * bar->singleStep());
    SetDropMark(RowAt(fileDragPoint));
}

void TImageListView::dragLeaveEvent(QDragLeaveEvent* event) {
    EndFileDrag();
    event->accept();
}

void TImageListView::EndFileDrag() {
    SetDropMark(-2);
    fileScrollTimer.stop();
}

void TImageListView::dropEvent(QDropEvent* event) {
    EndFileDrag();
    if (AnswerFileDrag(event)) {
        emit FilesDropped(event->mimeData()->urls(), RowAt(event->position().toPoint()));
    }
}

// ---- The drag --------------------------------------------------------------------------

TImageListView* TImageListView::ListAt(QPoint globalPoint) {
    for (QWidget* widget = QApplication::widgetAt(globalPoint); widget != nullptr;
         widget = widget->parentWidget()) {
        if (auto* list = qobject_cast<TImageListView*>(widget)) {
            return list;
        }
        if (widget->isWindow()) {
            break;
        }
    }
    return nullptr;
}

void TImageListView::TrackDrag(QPoint globalPoint) {
    dragPoint = globalPoint;
    if (dragState == TDragState::Armed) {
        const QPoint moved = viewport()->mapFromGlobal(globalPoint) - dragStart;
        if (std::abs(moved.x()) < DragThreshold && std::abs(moved.y()) < DragThreshold) {
            return;
        }
        dragState = TDragState::Active;
    }
    // The entries land only in this list; anywhere else the drag is refused.
    const QPoint point = viewport()->mapFromGlobal(globalPoint);
    const bool accepted = ListAt(globalPoint) == this;
    ShowDragAnswer(point, accepted);
    // Over the list, and above or below it once it was over it, the list scrolls near or
    // past its top and bottom edges.
    const bool aboveOrBelow = point.x() >= 0 && point.x() < viewport()->width() &&
                              (point.y() < 0 || point.y() >= viewport()->height());
    dragScrolls = accepted || (dragScrolls && aboveOrBelow);
    RunWhile(scrollTimer, ScrollStep(point) != 0);
}

// The answer in the pointer's shape and in the drop mark, at `point` in the viewport.
void TImageListView::ShowDragAnswer(QPoint point, bool accepted) {
    const Qt::CursorShape shape = accepted ? Qt::DragMoveCursor : Qt::ForbiddenCursor;
    if (!cursorOverridden) {
        QGuiApplication::setOverrideCursor(shape);
        cursorOverridden = true;
    } else {
        QGuiApplication::changeOverrideCursor(shape);
    }
    SetDropMark(accepted ? RowAt(point) : -2);
}

// A drag scrolls within an entry's height of the top or bottom edge and past it; the
// selection rectangle only past it. The farther out, the faster.
int TImageListView::ScrollStep(QPoint point) const {
    const bool dragging = dragState == TDragState::Active;
    if (dragging ? !dragScrolls : band.state != TDragState::Active) {
        return 0;
    }
    constexpr int MaxStep = 40;
    const int unit = std::max(1, rowHeight);
    const int edge = dragging ? unit : 0;
    const int y = point.y();
    const int height = viewport()->height();
    if (y < edge) {
        return -std::min(MaxStep, 1 + (edge - y) / unit);
    }
    if (y >= height - edge) {
        return std::min(MaxStep, 1 + (y - (height - edge)) / unit);
    }
    return 0;
}

void TImageListView::AutoScroll() {
    const bool dragging = dragState == TDragState::Active;
    const QPoint point = dragging ? viewport()->mapFromGlobal(dragPoint) : band.end;
    const int step = ScrollStep(point);
    if (step == 0) {
        scrollTimer.stop();
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + step * bar->singleStep());
    if (dragging) {
        TrackDrag(dragPoint);
    } else {
        SelectBand();
    }
}

void TImageListView::EndDrag(QPoint globalPoint) {
    CancelDrag();
    if (ListAt(globalPoint) == this) {
        DropSelected(viewport()->mapFromGlobal(globalPoint));
    }
}

void TImageListView::CancelDrag() {
    dragState = TDragState::None;
    scrollTimer.stop();
    dragScrolls = false;
    SetDropMark(-2);
    if (cursorOverridden) {
        QGuiApplication::restoreOverrideCursor();
        cursorOverridden = false;
    }
}

void TImageListView::SetDropMark(int row) {
    if (row != dropMark) {
        dropMark = row;
        viewport()->update();
    }
}

void TImageListView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (dropMark == -2) {
        return;
    }
    // Where the dragged entries will land: a line between two entries. Entries dragged down
    // within the list end at the entry under the pointer, so the line is below it; anything
    // else goes before that entry. Below the last entry the line is under it.
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    if (dropMark >= 0) {
        const QRect row = RowRect(dropMark);
        const QList<int> selected = SelectedRows();
        const bool below =
            dragState == TDragState::Active && !selected.isEmpty() && selected.first() < dropMark;
        const int y = below ? row.bottom() : row.top() + 1;
        painter.drawLine(row.left(), y, row.right(), y);
    } else if (items.Count() > 0) {
        const QRect last = RowRect(items.Count() - 1);
        painter.drawLine(last.left(), last.bottom() + 1, last.right(), last.bottom() + 1);
    } else {
        painter.drawLine(0, 1, viewport()->width(), 1);
    }
}
