// ListBoxOnChangeU.cpp - reorderable single-selection list box with its change event.
#include "ListBoxOnChangeU.h"

#include "PlatformError.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr int AutoScrollMilliseconds = 50;

// Refuses an index outside 0..count-1.
void CheckIndex(int index, int count) {
    if (index < 0 || index >= count) {
        throw EPlatformError("List index out of bounds (" + std::to_string(index) + ")");
    }
}

// Runs `timer` while `run` holds: a running timer is left to keep its pace.
void RunWhile(QTimer& timer, bool run) {
    if (!run) {
        timer.stop();
    } else if (!timer.isActive()) {
        timer.start();
    }
}

// Whether `c` is a character that would steer or hide the text instead of showing itself:
// the C0 and C1 controls, DEL, and the marks and embeddings that change the direction of
// what follows.
bool IsHiddenControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString ShownText(const QByteArray& entry) {
    // Very long entries show their start and their end (where the file name is).
    QString text;
    if (entry.size() <= 2 * ShownEndBytes) {
        text = QFile::decodeName(entry);
    } else {
        text = QFile::decodeName(entry.first(ShownEndBytes)) + QChar(0x2026) +
               QFile::decodeName(entry.last(ShownEndBytes));
    }
    QString shown;
    shown.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x20) {
            shown.append(QChar(char16_t(0x2400 + c))); // the control pictures: U+2400 for NUL
        } else if (c == 0x7F) {
            shown.append(QChar(char16_t(0x2421)));
        } else if (IsHiddenControl(c)) {
            shown.append(QStringLiteral("<U+%1>").arg(
                QString::number(uint(c), 16).toUpper().rightJustified(4, u'0')));
        } else {
            shown.append(QString::fromUcs4(&c, 1));
        }
    }
    return shown;
}

// ---- Entries -------------------------------------------------------------------------

QByteArray TListBoxItems::Strings(int index) const {
    CheckIndex(index, Count());
    return entries[index].text;
}

QVariant TListBoxItems::Objects(int index) const {
    CheckIndex(index, Count());
    return entries[index].object;
}

QList<QByteArray> TListBoxItems::StringList() const {
    QList<QByteArray> texts;
    texts.reserve(entries.size());
    for (const TEntry& entry : entries) {
        texts.append(entry.text);
    }
    return texts;
}

void TListBoxItems::Add(const QByteArray& text, const QVariant& object) {
    Insert(Count(), text, object);
}

void TListBoxItems::AddStrings(const QList<QByteArray>& texts) {
    if (texts.isEmpty()) {
        return;
    }
    beginInsertRows({}, Count(), Count() + int(texts.size()) - 1);
    entries.reserve(entries.size() + texts.size());
    for (const QByteArray& text : texts) {
        entries.append(TEntry{text, {}});
    }
    endInsertRows();
}

void TListBoxItems::Insert(int index, const QByteArray& text, const QVariant& object) {
    if (index < 0 || index > Count()) {
        throw EPlatformError("Unable to insert a line");
    }
    beginInsertRows({}, index, index);
    entries.insert(index, TEntry{text, object});
    endInsertRows();
}

void TListBoxItems::Delete(int index) {
    if (index < 0 || index >= Count()) {
        return;
    }
    beginRemoveRows({}, index, index);
    entries.removeAt(index);
    endRemoveRows();
}

void TListBoxItems::Clear() {
    SetStrings({});
}

void TListBoxItems::SetStrings(const QList<QByteArray>& texts) {
    beginResetModel();
    entries.clear();
    entries.reserve(texts.size());
    for (const QByteArray& text : texts) {
        entries.append(TEntry{text, {}});
    }
    endResetModel();
}

int TListBoxItems::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

QVariant TListBoxItems::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count()) {
        return {};
    }
    const TEntry& entry = entries[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return ShownText(entry.text);
    case BytesRole:
        return entry.text;
    case ObjectRole:
        return entry.object;
    case Qt::SizeHintRole:
        return QSize(0, itemHeight);
    default:
        return {};
    }
}

Qt::ItemFlags TListBoxItems::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// ---- The list box --------------------------------------------------------------------

TListBox::TListBox(QWidget* parent) : QListView(parent), items(this) {
    setModel(&items);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideMiddle);
    // Deliberate: no hover highlight; the list reacts to the pointer only through presses.
    viewport()->setAttribute(Qt::WA_Hover, false);
    items.SetItemHeight(itemHeight);
    scrollTimer.setInterval(AutoScrollMilliseconds);
    connect(&scrollTimer, &QTimer::timeout, this, &TListBox::AutoScroll);
    fileScrollTimer.setInterval(AutoScrollMilliseconds);
    connect(&fileScrollTimer, &QTimer::timeout, this, &TListBox::FileDragScroll);
}

TListBox::~TListBox() {
    if (dragState != TDragState::None) {
        CancelDrag();
    }
}

int TListBox::ItemIndex() const {
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty()) {
        return -1;
    }
    return selection.first().top();
}

void TListBox::Select(int index) {
    if (index >= 0 && index < items.Count()) {
        const QModelIndex row = items.index(index);
        selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
        scrollTo(row);
        return;
    }
    selectionModel()->clearSelection();
    selectionModel()->clearCurrentIndex();
}

void TListBox::SetItemIndex(int index) {
    Select(index);
    RaiseChange();
}

void TListBox::DeleteSelected() {
    const int index = ItemIndex();
    if (index >= 0) {
        items.Delete(index);
        selectionModel()->clearSelection();
    }
}

int TListBox::ItemAtPos(QPoint point) const {
    if (!viewport()->rect().contains(point)) {
        return -1;
    }
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

QRect TListBox::ItemRect(int index) const {
    if (index < 0 || index >= items.Count()) {
        return {};
    }
    return visualRect(items.index(index));
}

QByteArray TListBox::ActiveString() const {
    const int index = ItemIndex();
    return index >= 0 ? items.Strings(index) : QByteArray();
}

QVariant TListBox::ActiveObject() const {
    const int index = ItemIndex();
    return index >= 0 ? items.Objects(index) : QVariant();
}

void TListBox::SetDragDropListBox(TListBox* list) {
    partner = list;
    if (list == nullptr) {
        dragMode = TDragMode::Manual;
        return;
    }
    dragMode = TDragMode::Automatic;
    list->partner = this;
    list->dragMode = TDragMode::Automatic;
}

void TListBox::SetItemHeight(int height) {
    itemHeight = height;
    items.SetItemHeight(height);
    doItemsLayout();
}

void TListBox::RaiseChange() {
    emit Change(this);
}

bool TListBox::DragOver(QObject* source, QPoint point) {
    const bool answer = OnDragOver ? OnDragOver(this, source, point) : false;
    if (partner == nullptr) {
        return answer;
    }
    if (source == this && allowInternalDrag) {
        return true;
    }
    return source != nullptr && source == partner.data();
}

void TListBox::DragDrop(TListBox* source, int x, int y) {
    // The target index comes first, before the deletion below can shift the entries.
    const QPoint point(x, y);
    int target = ItemAtPos(point);
    if (source != nullptr && source->ItemIndex() >= 0) {
        const QByteArray text = source->ActiveString();
        const QVariant object = source->ActiveObject();
        source->items.Delete(source->ItemIndex());
        if (target == -1) {
            target = items.Count();
        }
        items.Insert(target, text, object);
    }
    emit DragDropped(this, source, point);
    RaiseChange();
}

// Deleting the selected entry leaves no entry selected. Qt's view would select the next
// entry instead when it is the current one, so the current entry is let go first.
void TListBox::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() >= start && current.row() <= end) {
        selectionModel()->clearCurrentIndex();
    }
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

// ---- Keyboard and mouse ----------------------------------------------------------------

void TListBox::keyPressEvent(QKeyEvent* event) {
    if (dragState != TDragState::None && event->key() == Qt::Key_Escape) {
        CancelDrag();
        return;
    }
    const int before = ItemIndex();
    QListView::keyPressEvent(event);
    if (ItemIndex() != before) {
        emit Click();
        RaiseChange();
    }
}

// The press selects the entry under the pointer. In automatic drag mode it also arms a
// drag, which ends the press at once: the mouse-down flag is cleared as by a release, so
// later movements over this list do nothing but drive the drag.
void TListBox::LeftButtonDown(QPoint point) {
    mouseDown = true;
    const int before = ItemIndex();
    const int hit = ItemAtPos(point);
    if (hit >= 0 && hit != before) {
        Select(hit);
        emit Click();
    }
    if (dragMode == TDragMode::Automatic) {
        dragState = TDragState::Armed;
        dragStart = point;
        mouseDown = false;
    }
    if (ItemIndex() != before) {
        RaiseChange();
    }
}

void TListBox::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) {
        LeftButtonDown(event->position().toPoint());
    }
}

void TListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void TListBox::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (dragState != TDragState::None) {
        if (!(event->buttons() & Qt::LeftButton)) {
            CancelDrag(); // the release went elsewhere
            return;
        }
        TrackDrag(event->globalPosition().toPoint());
        return;
    }
    if (!mouseDown) {
        return;
    }
    // Manual drag mode: the selection follows the pointer while the button is held.
    const int hit = ItemAtPos(event->position().toPoint());
    if (hit >= 0 && hit != ItemIndex()) {
        Select(hit);
        emit Click();
    }
    RaiseChange();
}

void TListBox::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    mouseDown = false;
    if (dragState == TDragState::Active) {
        EndDrag(event->globalPosition().toPoint());
    } else {
        dragState = TDragState::None;
    }
}

void TListBox::contextMenuEvent(QContextMenuEvent* event) {
    if (popupMenu != nullptr) {
        popupMenu->popup(event->globalPos());
        event->accept();
    }
}

// ---- Files from other programs ---------------------------------------------------------

void TListBox::SetAcceptFileDrops(bool accept) {
    acceptFileDrops = accept;
    // The window system hands a drop to the innermost widget under the pointer that accepts
    // drops: the viewport, whose drag events reach this list's handlers.
    setAcceptDrops(accept);
    viewport()->setAcceptDrops(accept);
}

bool TListBox::AcceptsFiles(const QDropEvent* event) const {
    if (!acceptFileDrops || !event->mimeData()->hasUrls()) {
        return false;
    }
    const QList<QUrl> urls = event->mimeData()->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

// Accepts a drag or drop of files as a copy when this list takes them; ignores it otherwise.
bool TListBox::AnswerFileDrag(QDropEvent* event) const {
    if (!AcceptsFiles(event)) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void TListBox::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void TListBox::dragMoveEvent(QDragMoveEvent* event) {
    if (!AnswerFileDrag(event)) {
        SetDropMark(-2);
        return;
    }
    fileDragPoint = event->position().toPoint();
    SetDropMark(ItemAtPos(fileDragPoint));
    // Within an entry's height of the top or bottom edge the list scrolls, as for a dragged
    // entry, and goes on scrolling while the pointer stays there.
    const int height = viewport()->height();
    fileScrollStep = fileDragPoint.y() < itemHeight             ? -1
                     : fileDragPoint.y() >= height - itemHeight ? 1
                                                                : 0;
    RunWhile(fileScrollTimer, fileScrollStep != 0);
}

void TListBox::FileDragScroll() {
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + fileScrollStep * bar->singleStep());
    SetDropMark(ItemAtPos(fileDragPoint));
}

void TListBox::dragLeaveEvent(QDragLeaveEvent* event) {
    EndFileDrag();
    event->accept();
}

void TListBox::EndFileDrag() {
    SetDropMark(-2);
    fileScrollTimer.stop();
}

void TListBox::dropEvent(QDropEvent* event) {
    EndFileDrag();
    if (AnswerFileDrag(event)) {
        emit FilesDropped(event->mimeData()->urls(), ItemAtPos(event->position().toPoint()));
    }
}

// ---- The drag --------------------------------------------------------------------------

TListBox* TListBox::ListAt(QPoint globalPoint) {
    for (QWidget* widget = QApplication::widgetAt(globalPoint); widget != nullptr;
         widget = widget->parentWidget()) {
        if (auto* list = qobject_cast<TListBox*>(widget)) {
            return list;
        }
        if (widget->isWindow()) {
            break;
        }
    }
    return nullptr;
}

void TListBox::TrackDrag(QPoint globalPoint) {
    dragPoint = globalPoint;
    if (dragState == TDragState::Armed) {
        const QPoint moved = viewport()->mapFromGlobal(globalPoint) - dragStart;
        if (std::abs(moved.x()) < DragThreshold && std::abs(moved.y()) < DragThreshold) {
            return;
        }
        dragState = TDragState::Active;
    }

    // Ask the list under the pointer.
    TListBox* target = ListAt(globalPoint);
    QPoint point;
    bool accepted = false;
    if (target != nullptr) {
        point = target->viewport()->mapFromGlobal(globalPoint);
        accepted = target->DragOver(this, point);
    }
    ShowDragAnswer(target, point, accepted);
    FollowDragScroll(target, globalPoint, accepted);
}

// The answer of `target` (the list under the pointer, if any) in the pointer's shape and
// in the drop mark, at `point` in the target's viewport.
void TListBox::ShowDragAnswer(TListBox* target, QPoint point, bool accepted) {
    const Qt::CursorShape shape = accepted ? Qt::DragMoveCursor : Qt::ForbiddenCursor;
    if (!cursorOverridden) {
        QGuiApplication::setOverrideCursor(shape);
        cursorOverridden = true;
    } else {
        QGuiApplication::changeOverrideCursor(shape);
    }
    if (markedList != nullptr && markedList != target) {
        markedList->SetDropMark(-2);
    }
    markedList = accepted ? target : nullptr;
    if (markedList != nullptr) {
        markedList->SetDropMark(markedList->ItemAtPos(point));
    }
}

// Near the top or bottom edge of an accepting list, or above or below it, scroll that
// list; the farther out the pointer, the faster.
void TListBox::FollowDragScroll(TListBox* target, QPoint globalPoint, bool accepted) {
    if (accepted) {
        scrollList = target;
    } else if (scrollList != nullptr) {
        const QPoint outside = scrollList->viewport()->mapFromGlobal(globalPoint);
        const bool aboveOrBelow =
            outside.x() >= 0 && outside.x() < scrollList->viewport()->width() &&
            (outside.y() < 0 || outside.y() >= scrollList->viewport()->height());
        if (!aboveOrBelow) {
            scrollList = nullptr;
        }
    }
    RunWhile(scrollTimer, ScrollStep(globalPoint) != 0);
}

int TListBox::ScrollStep(QPoint globalPoint) const {
    if (scrollList == nullptr) {
        return 0;
    }
    constexpr int MaxStep = 40;
    const int band = scrollList->itemHeight;
    const int y = scrollList->viewport()->mapFromGlobal(globalPoint).y();
    const int height = scrollList->viewport()->height();
    if (y < band) {
        return -std::min(MaxStep, 1 + (band - y) / band);
    }
    if (y >= height - band) {
        return std::min(MaxStep, 1 + (y - (height - band)) / band);
    }
    return 0;
}

void TListBox::AutoScroll() {
    const int step = ScrollStep(dragPoint);
    if (step == 0 || dragState != TDragState::Active) {
        scrollTimer.stop();
        return;
    }
    QScrollBar* bar = scrollList->verticalScrollBar();
    bar->setValue(bar->value() + step * bar->singleStep());
    TrackDrag(dragPoint);
}

void TListBox::EndDrag(QPoint globalPoint) {
    CancelDrag();
    TListBox* target = ListAt(globalPoint);
    if (target == nullptr) {
        return;
    }
    const QPoint point = target->viewport()->mapFromGlobal(globalPoint);
    if (target->DragOver(this, point)) {
        target->DragDrop(this, point.x(), point.y());
    }
}

void TListBox::CancelDrag() {
    dragState = TDragState::None;
    scrollTimer.stop();
    scrollList = nullptr;
    if (markedList != nullptr) {
        markedList->SetDropMark(-2);
        markedList = nullptr;
    }
    if (cursorOverridden) {
        QGuiApplication::restoreOverrideCursor();
        cursorOverridden = false;
    }
}

void TListBox::SetDropMark(int row) {
    if (row != dropMark) {
        dropMark = row;
        viewport()->update();
    }
}

void TListBox::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (dropMark == -2) {
        return;
    }
    // Where the dragged entry will land: a frame around the entry under the pointer, or a
    // line under the last entry when it will go to the end.
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    if (dropMark >= 0) {
        painter.drawRect(ItemRect(dropMark).adjusted(1, 1, -1, -1));
    } else if (items.Count() > 0) {
        const QRect last = ItemRect(items.Count() - 1);
        painter.drawLine(last.left(), last.bottom() + 1, last.right(), last.bottom() + 1);
    } else {
        painter.drawLine(0, 1, viewport()->width(), 1);
    }
}
