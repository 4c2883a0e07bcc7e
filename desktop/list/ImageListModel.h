// ImageListModel.h - the image list's entries in page order, as the list view shows them,
// with the history that Undo and Redo walk.
#pragma once

#include "list/EntryList.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <deque>
#include <vector>

// The entries of a TImageListView: 8-bit strings, kept as the exact bytes they were given (up to
// a NUL, which no path holds) in one compact TEntryList. The list shows each entry as
// ShownText gives it.
//
// The model owns the list's history: every change below is one step, which Undo takes back
// and Redo makes again. A step holds only what it needs to be turned round: the rows and
// the entries that a removal took out, the rows of a move, or the whole list that a
// replacement (Clear, Load) put aside, which it keeps without copying. A new change
// forgets the steps that were undone; the oldest steps go beyond MaxHistory.
class TImageListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    static constexpr int BytesRole = Qt::UserRole; // the entry's bytes (QByteArray)
    static constexpr int MaxHistory = 100;         // steps kept for Undo

    explicit TImageListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int Count() const { return int(entries.Count()); }
    // Throws EPlatformError("List index out of bounds (<index>)") for an index outside 0..Count-1.
    QByteArray Entry(int index) const;
    const TEntryList& Entries() const { return entries; }
    QList<QByteArray> StringList() const { return entries.ToList(); }

    // Each of these is one step of the history.
    void Add(const QByteArray& text);
    void AddStrings(const QList<QByteArray>& texts); // appended in one step
    // Inserts before `index`; index Count appends. Throws EPlatformError("Unable to insert a
    // line") for an index outside 0..Count, with the list unchanged.
    void Insert(int index, const QByteArray& text);
    // As Insert, several in one step.
    void InsertEntries(int index, const TEntryList& added);
    void Delete(int index); // an index outside 0..Count-1 is ignored
    // Deletes the entries at `rows` (any order; rows outside the list are ignored).
    void DeleteRows(QList<int> rows);
    // Moves the entries at `from` so that from[j] ends at row to[j]; both ascending and of
    // the same length, inside the list. The other entries keep their order.
    void MoveRows(const QList<int>& from, const QList<int>& to);
    void Clear();
    void SetStrings(const QList<QByteArray>& texts); // replaces every entry in one step
    void SetEntries(TEntryList replacement);         // the same, taking the list as it is

    bool CanUndo() const { return !undoSteps.empty(); }
    bool CanRedo() const { return !redoSteps.empty(); }
    // Take back the latest step, or make the latest undone one again. Both return the rows
    // of the entries that the step put in place (inserted or moved; none for a removal or a
    // replacement), and nothing when there is no step.
    QList<int> Undo();
    QList<int> Redo();

    void SetRowHeight(int height) { rowHeight = height; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  signals:
    void HistoryChanged(); // CanUndo or CanRedo may have changed

  private:
    // One change, kept in the form that makes it: Apply makes it and leaves its inverse.
    struct TStep {
        enum class TKind {
            Put,     // put `taken` in at `rows`
            Take,    // take the entries at `rows` out (into `taken`)
            Move,    // move the entries at `rows` to `to`
            Replace, // swap the whole list with `taken`
        };
        TKind kind = TKind::Put;
        QList<int> rows;
        QList<int> to;
        TEntryList taken;
    };

    void Do(TStep step);
    QList<int> Apply(TStep& step);
    void PutRows(const QList<int>& rows, const TEntryList& added);
    void TakeRows(const QList<int>& rows, TEntryList& taken);
    void MoveEntries(const QList<int>& from, const QList<int>& to);

    TEntryList entries;
    std::deque<TStep> undoSteps;
    std::vector<TStep> redoSteps;
    int rowHeight = 13;
};
