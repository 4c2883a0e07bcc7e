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

// Whether `c` is a character that would steer or hide the text instead of showing itself:
// the C0 and C1 controls, DEL, and the marks and embeddings that change the direction of
// what follows.
bool IsHiddenControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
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

QByteArray TImageListModel::Entry(int index) const {
    CheckIndex(index, Count());
    return entries.Bytes(index);
}

QVariant TImageListModel::Objects(int index) const {
    CheckIndex(index, Count());
    return objects.isEmpty() ? QVariant() : objects[index];
}

void TImageListModel::Add(const QByteArray& text, const QVariant& object) {
    Insert(Count(), text, object);
}

void TImageListModel::AddStrings(const QList<QByteArray>& texts) {
    InsertEntries(Count(), TEntryList(texts));
}

void TImageListModel::Insert(int index, const QByteArray& text, const QVariant& object) {
    if (index < 0 || index > Count()) {
        throw EPlatformError("Unable to insert a line");
    }
    TStep step{TStep::TKind::Put, {index}, {}, TEntryList(QList<QByteArray>{text}), {}};
    if (object.isValid()) {
        step.objects = {object};
    }
    Do(std::move(step));
}

void TImageListModel::InsertEntries(int index, const TEntryList& added,
                                    const QList<QVariant>& addedObjects) {
    if (index < 0 || index > Count()) {
        throw EPlatformError("Unable to insert a line");
    }
    if (added.IsEmpty()) {
        return;
    }
    QList<int> rows(added.Count());
    std::iota(rows.begin(), rows.end(), index);
    const bool anyObject = std::any_of(addedObjects.begin(), addedObjects.end(),
                                       [](const QVariant& object) { return object.isValid(); });
    Do(TStep{TStep::TKind::Put,
             std::move(rows),
             {},
             added,
             anyObject ? addedObjects : QList<QVariant>()});
}

void TImageListModel::Delete(int index) {
    DeleteRows({index});
}

void TImageListModel::DeleteRows(QList<int> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([this](int row) { return row < 0 || row >= Count(); });
    if (!rows.isEmpty()) {
        Do(TStep{TStep::TKind::Take, std::move(rows), {}, {}, {}});
    }
}

void TImageListModel::MoveRows(const QList<int>& from, const QList<int>& to) {
    if (from != to) {
        Do(TStep{TStep::TKind::Move, from, to, {}, {}});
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
    Do(TStep{TStep::TKind::Replace, {}, {}, std::move(replacement), {}});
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
        PutRows(step.rows, step.taken, step.objects);
        step.kind = TStep::TKind::Take;
        step.taken = {};
        step.objects = {};
        return step.rows;
    case TStep::TKind::Take:
        TakeRows(step.rows, step.taken, step.objects);
        step.kind = TStep::TKind::Put;
        return {};
    case TStep::TKind::Move:
        MoveEntries(step.rows, step.to);
        std::swap(step.rows, step.to);
        return step.rows;
    case TStep::TKind::Replace:
        beginResetModel();
        std::swap(entries, step.taken);
        std::swap(objects, step.objects);
        endResetModel();
        return {};
    }
    return {};
}

void TImageListModel::PutRows(const QList<int>& rows, const TEntryList& added,
                              const QList<QVariant>& addedObjects) {
    // One block of rows is told to the views as such; scattered rows as a new list.
    const bool block = rows.last() - rows.first() + 1 == rows.size();
    if (block) {
        beginInsertRows({}, rows.first(), rows.last());
    } else {
        beginResetModel();
    }
    // Objects are kept only once some entry has one.
    const bool keepObjects = !objects.isEmpty() || !addedObjects.isEmpty();
    if (keepObjects) {
        objects.resize(Count());
    }
    entries.Put(rows, added);
    if (keepObjects) {
        QList<QVariant> put = addedObjects;
        put.resize(rows.size());
        QList<QVariant> merged;
        merged.reserve(Count());
        qsizetype next = 0;
        qsizetype old = 0;
        for (int row = 0; row < Count(); ++row) {
            merged.append(next < rows.size() && rows[next] == row ? put[next++] : objects[old++]);
        }
        objects = std::move(merged);
    }
    if (block) {
        endInsertRows();
    } else {
        endResetModel();
    }
}

void TImageListModel::TakeRows(const QList<int>& rows, TEntryList& taken,
                               QList<QVariant>& takenObjects) {
    const bool block = rows.last() - rows.first() + 1 == rows.size();
    if (block) {
        beginRemoveRows({}, rows.first(), rows.last());
    } else {
        beginResetModel();
    }
    taken = entries.Take(rows);
    takenObjects.clear();
    if (!objects.isEmpty()) {
        QList<QVariant> kept;
        kept.reserve(Count());
        qsizetype next = 0;
        for (int row = 0; row < objects.size(); ++row) {
            if (next < rows.size() && rows[next] == row) {
                takenObjects.append(objects[row]);
                ++next;
            } else {
                kept.append(objects[row]);
            }
        }
        objects = std::move(kept);
    }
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
    if (!objects.isEmpty()) {
        ::MoveRows(objects, from, to);
    }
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
               QStringLiteral(", page %1").arg(index.row() + 1);
    }
    case BytesRole:
        return entries.Bytes(index.row());
    case ObjectRole:
        return objects.isEmpty() ? QVariant() : objects[index.row()];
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
