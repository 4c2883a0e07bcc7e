// ListBoxOnChangeU.h - single-selection list box whose selected entry can be dragged to a
// new place, within the list or into a partner list, and which tells of selection changes.
#pragma once

#include "EntryList.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QListView>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <deque>
#include <functional>
#include <vector>

#include <QItemSelection>
#include <QMenu>

// How the list shows an entry: QFile::decodeName of its bytes, with the first and the last
// ShownEndBytes bytes joined by an ellipsis when the entry is longer than twice that, and
// every character that would steer or hide text made visible: C0 controls as their control
// pictures (U+2400 to U+241F), DEL as U+2421, C1 controls and bidirectional marks, embeddings,
// overrides and isolates as "<U+XXXX>". Only the shown text changes; the entry keeps its bytes.
constexpr qsizetype ShownEndBytes = 512;
QString ShownText(const QByteArray& entry);

// The entries of a TListBox: 8-bit strings, kept as the exact bytes they were given (up to
// a NUL, which no path holds) in one compact TEntryList, each with an optional associated
// object that travels with it. The list shows each entry as ShownText gives it.
//
// The model owns the list's history: every change below is one step, which Undo takes back
// and Redo makes again. A step holds only what it needs to be turned round: the rows and
// the entries that a removal took out, the rows of a move, or the whole list that a
// replacement (Clear, Load) put aside, which it keeps without copying. A new change
// forgets the steps that were undone; the oldest steps go beyond MaxHistory.
class TListBoxItems : public QAbstractListModel {
    Q_OBJECT
  public:
    static constexpr int BytesRole = Qt::UserRole;      // the entry's bytes (QByteArray)
    static constexpr int ObjectRole = Qt::UserRole + 1; // its associated object
    static constexpr int MaxHistory = 100;              // steps kept for Undo

    explicit TListBoxItems(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int Count() const { return int(entries.Count()); }
    // Throws EPlatformError("List index out of bounds (<index>)") for an index outside 0..Count-1.
    QByteArray Strings(int index) const;
    QVariant Objects(int index) const;
    const TEntryList& Entries() const { return entries; }
    QList<QByteArray> StringList() const { return entries.ToList(); }

    // Each of these is one step of the history.
    void Add(const QByteArray& text, const QVariant& object = {});
    void AddStrings(const QList<QByteArray>& texts); // appended in one step
    // Inserts before `index`; index Count appends. Throws EPlatformError("Unable to insert a
    // line") for an index outside 0..Count, with the list unchanged.
    void Insert(int index, const QByteArray& text, const QVariant& object = {});
    // As Insert, several in one step; `addedObjects` empty or one for each entry.
    void InsertEntries(int index, const TEntryList& added,
                       const QList<QVariant>& addedObjects = {});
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

    void SetItemHeight(int height) { itemHeight = height; }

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
        QList<QVariant> objects; // the taken entries' objects; empty when none has one
    };

    void Do(TStep step);
    QList<int> Apply(TStep& step);
    void PutRows(const QList<int>& rows, const TEntryList& added,
                 const QList<QVariant>& addedObjects);
    void TakeRows(const QList<int>& rows, TEntryList& taken, QList<QVariant>& takenObjects);
    void MoveEntries(const QList<int>& from, const QList<int>& to);

    TEntryList entries;
    QList<QVariant> objects; // parallel to the entries once any entry has an object
    std::deque<TStep> undoSteps;
    std::vector<TStep> redoSteps;
    int itemHeight = 13;
};

// The list box. Shift and Ctrl extend the selection, with the mouse and the arrow keys
// (Shift: from the anchor, the entry last clicked or reached without Shift, to the
// pointer's or the new current entry; Ctrl: a click toggles one entry, the arrows move the
// current entry only, Ctrl+Space toggles it). ItemIndex is the current entry while it is
// selected, else the first selected one, -1 for none. Entries are dragged with the left
// button once the pointer has moved 5 pixels from the press point; the drop moves the
// source list's selected entries, as one block in their order, to the entry under the
// drop point. A press on one of several selected entries keeps them selected for a drag;
// released without a drag, it selects that entry alone.
//
// Change (the OnChange event) is emitted at exactly these points and nowhere else:
//   | trigger                        | condition                                          |
//   | SetItemIndex                   | always, after the selection change                 |
//   | key press reaching the list    | the selection differs after the key's handling     |
//   | left-button press or release   | the selection differs after its handling           |
//   | pointer movement over the list | the mouse-down flag is set (manual drag mode only) |
//   | drop accepted by this list     | last step of DragDrop, on the target list only     |
// Click is emitted when the user changes the selection with the mouse or the keyboard.
class TListBox : public QListView {
    Q_OBJECT
  public:
    enum class TDragMode { Manual, Automatic };
    static constexpr int DragThreshold = 5; // pixels, horizontally or vertically

    explicit TListBox(QWidget* parent = nullptr);
    ~TListBox() override;

    TListBoxItems& Items() { return items; }
    const TListBoxItems& Items() const { return items; }

    int ItemIndex() const;
    // Selects entry `index` (-1, or any index outside the list, selects none), then raises
    // Change, also when the index was already selected.
    virtual void SetItemIndex(int index);
    QList<int> SelectedRows() const; // ascending
    // Selects exactly `rows` (rows outside the list are left out), with `current` as the
    // current entry and the anchor (-1: the first of the rows), and shows it; no event.
    void SelectRows(const QList<int>& rows, int current = -1);
    // Deletes the selected entries, in one step of the history. Returns the row of the first
    // of them, -1 when none was selected. Nothing is selected afterwards.
    int DeleteSelected();

    enum class TMove { Up, Down, Top, Bottom };
    // Moves the selected entries, in one step of the history: Up and Down by one place each,
    // where an entry at the list's end stays and stops the selected entries right behind it;
    // Top and Bottom gather them there as one block, in their order. They stay selected.
    // False when nothing moved (nothing selected, or already there).
    bool MoveSelected(TMove move);
    // Undo and Redo of the entries' history; the entries that the step put in place (the
    // removed ones back, the moved ones) are selected, else none. False without a step.
    bool Undo();
    bool Redo();

    // How long the pointer rests on an entry before EntryHovered, in milliseconds.
    static constexpr int HoverDelay = 500;

    // The entry whose area contains `point` (viewport coordinates), counting only existing
    // entries; -1 below the last entry or outside every entry.
    int ItemAtPos(QPoint point) const;
    QRect ItemRect(int index) const;

    QByteArray ActiveString() const; // the selected entry's text; empty with no selection
    QVariant ActiveObject() const;   // the selected entry's object; none with no selection

    bool AllowInternalDrag() const { return allowInternalDrag; }
    void SetAllowInternalDrag(bool allow) { allowInternalDrag = allow; }

    // The partner whose drags this list accepts and which accepts this list's drags. Setting
    // a list X stores it, puts this list in automatic drag mode, stores this list as X's
    // partner (without touching X's former partner) and puts X in automatic drag mode.
    // Setting none puts this list in manual drag mode and changes nothing else. A partner
    // that is destroyed leaves no partner behind.
    TListBox* DragDropListBox() const { return partner.data(); }
    void SetDragDropListBox(TListBox* list);

    TDragMode DragMode() const { return dragMode; }
    void SetDragMode(TDragMode mode) { dragMode = mode; }

    int ItemHeight() const { return itemHeight; }
    void SetItemHeight(int height);

    void SetPopupMenu(QMenu* menu) { popupMenu = menu; }
    QMenu* PopupMenu() const { return popupMenu.data(); }

    bool Dragging() const { return dragState == TDragState::Active; }
    // Where the drop mark shows: -2 nowhere, -1 below the last entry, else on that entry.
    int DropMark() const { return dropMark; }

    // Files dragged from another program (text/uri-list naming at least one local folder or
    // local file whose name ends in ".jpg" or ".jpeg") are
    // accepted when this is on, off at construction: the pointer shows copy feedback and the
    // list the same drop mark as for a dragged entry, and a drop raises FilesDropped. Drags
    // between lists keep their own rules.
    bool AcceptFileDrops() const { return acceptFileDrops; }
    void SetAcceptFileDrops(bool accept);

    // Whether this list accepts a drag from `source` at `point` (viewport coordinates): the
    // OnDragOver answer (refused without one) when this list has no partner; otherwise
    // accepted exactly when the source is this list and AllowInternalDrag is on, or the
    // source is the partner.
    virtual bool DragOver(QObject* source, QPoint point);

    // Drops `source`'s selected entries at x, y (viewport coordinates), as one block in
    // their order, each with its object, in one step of each list's history. The target is
    // the entry under the point, taken first (-1 there means the end of this list).
    // Within one list the block takes the target's place: dragged down (the target lies
    // after the first selected entry) its last entry ends at the target's index, else its
    // first entry does; so one entry ends at the index of the entry it was dropped on.
    // Into another list the block is inserted before the target, or appended. With no
    // selected entry in the source nothing moves. Then DragDropped and Change are raised on
    // this list. A single entry dropped leaves nothing selected in the source; several stay
    // selected where they landed.
    virtual void DragDrop(TListBox* source, int x, int y);

    // The drag-over question for a list without partner (OnDragOver): true accepts.
    std::function<bool(TListBox* sender, QObject* source, QPoint point)> OnDragOver;

  signals:
    void Change(TListBox* sender);
    void Click();
    void DragDropped(TListBox* sender, TListBox* source, QPoint point); // OnDragDrop
    // Files dropped from another program: their URLs in the order given, and the entry under
    // the drop point (-1 below the last entry). The list itself changes nothing.
    void FilesDropped(const QList<QUrl>& urls, int index);
    // A double-click on an entry, or Enter or Return while an entry is current and selected.
    void EntryOpened(int index);
    // The pointer has rested HoverDelay ms on entry `index`, at `globalPoint`; HoverEnded
    // follows when it leaves that entry or the list, or a button, key or wheel is used.
    void EntryHovered(int index, QPoint globalPoint);
    void HoverEnded();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

  private:
    enum class TDragState { None, Armed, Active };

    // What the user sees as the selection: ItemIndex and the selected rows.
    struct TSelectionState {
        int index = -1;
        QItemSelection rows;
        bool operator==(const TSelectionState&) const = default;
    };
    TSelectionState SelectionState() const;
    void RaiseChange();
    void Select(int index);             // the selection change alone, with no event
    void SelectRange(int from, int to); // from..to (either order), `to` current; no event
    void ToggleRow(int row);
    bool KeyNavigation(QKeyEvent* event);
    void OpenPopupAtCurrent();
    void TrackHover(QPoint point, QPoint globalPoint);
    void EndHover();
    void LeftButtonDown(QPoint point, Qt::KeyboardModifiers modifiers);
    void TrackDrag(QPoint globalPoint);
    void ShowDragAnswer(TListBox* target, QPoint point, bool accepted);
    void FollowDragScroll(TListBox* target, QPoint globalPoint, bool accepted);
    void EndDrag(QPoint globalPoint);
    void CancelDrag();
    void AutoScroll();
    int ScrollStep(QPoint globalPoint) const; // entries per tick for scrollList, signed
    void SetDropMark(int row);                // -2 none, -1 below the last entry, else that entry
    static TListBox* ListAt(QPoint globalPoint);
    bool AcceptsFiles(const QDropEvent* event) const;
    bool AnswerFileDrag(QDropEvent* event) const;
    void EndFileDrag();
    void FileDragScroll();

    TListBoxItems items;
    QPointer<TListBox> partner;
    bool allowInternalDrag = true;
    bool acceptFileDrops = false;
    bool mouseDown = false;
    TDragMode dragMode = TDragMode::Manual;
    int itemHeight = 13;
    QPointer<QMenu> popupMenu;
    int anchor = -1;       // where Shift extends the selection from
    int pressedAlone = -1; // a press on one of several selected entries, until its release

    // The entry under the resting pointer.
    int hoverRow = -1;
    bool hoverShown = false;
    QPoint hoverPoint; // global
    QTimer hoverTimer;

    // The drag in progress, seen from its source list.
    TDragState dragState = TDragState::None;
    QPoint dragStart; // viewport coordinates of the press
    QPoint dragPoint; // last pointer position, global
    bool cursorOverridden = false;
    QPointer<TListBox> markedList; // the list showing the drop mark
    QPointer<TListBox> scrollList; // the accepting list that scrolls near or past its edges
    QTimer scrollTimer;
    int dropMark = -2; // on this list, as a drop target

    // Files dragged from another program over this list.
    QPoint fileDragPoint;   // viewport coordinates
    int fileScrollStep = 0; // -1 up, 1 down, 0 still
    QTimer fileScrollTimer;
};
