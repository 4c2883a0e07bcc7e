// ImageListModel.cpp - the image list's entries in page order, with their history.
#include "list/ImageListModel.h"

#include "app/PlatformError.h"

#include <QFile>
#include <QSize>
#include <algorithm>
#include <string>
#include <utility>

namespace {

// Refuses an index outside 0..count-1.
void CheckIndex(int index, int count) {
    if (index < 0 || index >= count) {
        throw EPlatformError("List index out of bounds (" + std::to_string(index) + ")");
    }
}

// Where the entry at `row` is after the entries at `from` moved to `to` (TEntryList::Move).
int MovedRow(int row, const QList<int>& from, const QList<int>& to) {
    const auto moved = std::lower_bound(from.begin(), from.end(), row);
    if (moved != from.end() && *moved == row) {
        return to[moved - from.begin()];
    }
    // An entry that stays keeps its rank among the others: it takes the rank-th row that
    // no moved entry takes. Each pass counts the moved rows up to the guess; it settles.
    const int rank = row - int(moved - from.begin());
    int guess = rank;
    for (;;) {
        const int taken = int(std::upper_bound(to.begin(), to.end(), guess) - to.begin());
        if (rank + taken == guess) {
            return guess;
        }
        guess = rank + taken;
    }
}

} // namespace

// ---- Entries -------------------------------------------------------------------------

QByteArray TImageListModel::Entry(int index) const {
    CheckIndex(index, Count());
    return entries.Bytes(index);
}

void TImageListModel::Add(const QByteArray& text) {
    Insert(Count(), text);
}

void TImageListModel::AddStrings(const QList<QByteArray>& texts) {
    InsertEntries(Count(), TEntryList(texts));
}

void TImageListModel::Insert(int index, const QByteArray& text) {
    InsertEntries(index, TEntryList(QList<QByteArray>{text}));
}

void TImageListModel::InsertEntries(int index, const TEntryList& added) {
    if (index < 0 || index > Count()) {
        throw EPlatformError("Unable to insert a line");
    }
    if (added.IsEmpty()) {
        return;
    }
    QList<int> rows(added.Count());
    std::iota(rows.begin(), rows.end(), index);
    Do(TStep{TStep::TKind::Put, std::move(rows), {}, added});
}

void TImageListModel::Delete(int index) {
    DeleteRows({index});
}

void TImageListModel::DeleteRows(QList<int> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([this](int row) { return row < 0 || row >= Count(); });
    if (!rows.isEmpty()) {
        Do(TStep{TStep::TKind::Take, std::move(rows), {}, {}});
    }
}

void TImageListModel::MoveRows(const QList<int>& from, const QList<int>& to) {
    if (from != to) {
        Do(TStep{TStep::TKind::Move, from, to, {}});
    }
}

void TImageListModel::Clear() {
    SetEntries({});
}

void TImageListModel::SetStrings(const QList<QByteArray>& texts) {
    SetEntries(TEntryList(texts));
}

void TImageListModel::SetEntries(TEntryList replacement) {
    // Clearing an empty list changes nothing, and is no step.
    if (replacement.IsEmpty() && entries.IsEmpty()) {
        return;
    }
    Do(TStep{TStep::TKind::Replace, {}, {}, std::move(replacement)});
}

QList<int> TImageListModel::Undo() {
    if (undoSteps.empty()) {
        return {};
    }
    TStep step = std::move(undoSteps.back());
    undoSteps.pop_back();
    const QList<int> rows = Apply(step);
    redoSteps.push_back(std::move(step));
    emit HistoryChanged();
    return rows;
}

QList<int> TImageListModel::Redo() {
    if (redoSteps.empty()) {
        return {};
    }
    TStep step = std::move(redoSteps.back());
    redoSteps.pop_back();
    const QList<int> rows = Apply(step);
    undoSteps.push_back(std::move(step));
    emit HistoryChanged();
    return rows;
}

void TImageListModel::Do(TStep step) {
    Apply(step);
    undoSteps.push_back(std::move(step));
    if (undoSteps.size() > size_t(MaxHistory)) {
        undoSteps.pop_front();
    }
    redoSteps.clear();
    emit HistoryChanged();
}

// Makes the step's change and turns the step into its inverse: a Put becomes the Take of
// the same rows and the other way round, a Move goes back from `to` to `rows`, and a
// Replace keeps the list it replaced.
QList<int> TImageListModel::Apply(TStep& step) {
    switch (step.kind) {
    case TStep::TKind::Put:
        PutRows(step.rows, step.taken);
        step.kind = TStep::TKind::Take;
        step.taken = {};
        return step.rows;
    case TStep::TKind::Take:
        TakeRows(step.rows, step.taken);
        step.kind = TStep::TKind::Put;
        return {};
    case TStep::TKind::Move:
        MoveEntries(step.rows, step.to);
        std::swap(step.rows, step.to);
        return step.rows;
    case TStep::TKind::Replace:
        beginResetModel();
        std::swap(entries, step.taken);
        endResetModel();
        return {};
    }
    return {};
}

void TImageListModel::PutRows(const QList<int>& rows, const TEntryList& added) {
    // One block of rows is told to the views as such; scattered rows as a new list.
    const bool block = rows.last() - rows.first() + 1 == rows.size();
    if (block) {
        beginInsertRows({}, rows.first(), rows.last());
    } else {
        beginResetModel();
    }
    entries.Put(rows, added);
    if (block) {
        endInsertRows();
    } else {
        endResetModel();
    }
}

void TImageListModel::TakeRows(const QList<int>& rows, TEntryList& taken) {
    const bool block = rows.last() - rows.first() + 1 == rows.size();
    if (block) {
        beginRemoveRows({}, rows.first(), rows.last());
    } else {
        beginResetModel();
    }
    taken = entries.Take(rows);
    if (block) {
        endRemoveRows();
    } else {
        endResetModel();
    }
}

// A move keeps the number of rows: the views keep their place, and the selection and the
// current entry follow the entries they were on.
void TImageListModel::MoveEntries(const QList<int>& from, const QList<int>& to) {
    emit layoutAboutToBeChanged();
    entries.Move(from, to);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        after.append(this->index(MovedRow(index.row(), from, to)));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

int TImageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

QVariant TImageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return ShownText(entries.Bytes(index.row()));
    case Qt::ToolTipRole:
        return {}; // the list's own hint, or the picture (see TImageListView::HoverEntry)
    case Qt::AccessibleTextRole: {
        // What a screen reader says of an entry, in the list and in the page view alike.
        const QByteArray entry = entries.Bytes(index.row());
        return ShownText(entry.mid(entry.lastIndexOf('/') + 1)) +
               tr(", page %1").arg(index.row() + 1);
    }
    case BytesRole:
        return entries.Bytes(index.row());
    case Qt::SizeHintRole:
        return QSize(0, rowHeight);
    default:
        return {};
    }
}

Qt::ItemFlags TImageListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
