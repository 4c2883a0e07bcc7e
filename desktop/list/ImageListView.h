// ImageListView.h - the image list on screen: selection with the mouse and the keys, entries
// dragged to a new place, files dropped from other programs, the entry under the pointer.
#pragma once

#include "list/ImageListModel.h"

#include <QByteArray>
#include <QItemSelection>
#include <QList>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <functional>

// The list box. Shift and Ctrl extend the selection, with the mouse and the arrow keys
// (Shift: from the anchor, the entry last clicked or reached without Shift, to the
// pointer's or the new current entry; Ctrl: a click toggles one entry, the arrows move the
// current entry only, Ctrl+Space toggles it). SelectedIndex is the current entry while it is
// selected, else the first selected one, -1 for none. Entries are dragged with the left
// button once the pointer has moved 5 pixels from the press point; the drop moves the
// source list's selected entries, as one block in their order, to the entry under the
// drop point. A press on one of several selected entries keeps them selected for a drag;
// released without a drag, it selects that entry alone.
//
// Change (the OnChange event) is emitted at exactly these points and nowhere else:
//   | trigger                        | condition                                          |
//   | SelectIndex                   | always, after the selection change                 |
//   | key press reaching the list    | the selection differs after the key's handling     |
//   | left-button press or release   | the selection differs after its handling           |
//   | pointer movement over the list | the mouse-down flag is set (manual drag mode only) |
//   | drop accepted by this list     | last step of DragDrop, on the target list only     |
// Click is emitted when the user changes the selection with the mouse or the keyboard.
class TImageListView : public QListView {
    Q_OBJECT
  public:
    enum class TDragMode { Manual, Automatic };
    static constexpr int DragThreshold = 5; // pixels, horizontally or vertically

    explicit TImageListView(QWidget* parent = nullptr);
    // A second view of `shown`'s entries and selection (the page view): every change made in
    // either shows in both. `shown` must outlive it.
    TImageListView(TImageListView& shown, QWidget* parent);
    ~TImageListView() override;

    TImageListModel& Model() { return items; }
    const TImageListModel& Model() const { return items; }

    int SelectedIndex() const;
    // Selects entry `index` (-1, or any index outside the list, selects none), then raises
    // Change, also when the index was already selected.
    virtual void SelectIndex(int index);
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
    int RowAt(QPoint point) const;
    QRect RowRect(int index) const;

    QByteArray SelectedEntry() const; // the selected entry's text; empty with no selection
    QVariant ActiveObject() const;    // the selected entry's object; none with no selection

    bool AllowInternalDrag() const { return allowInternalDrag; }
    void SetAllowInternalDrag(bool allow) { allowInternalDrag = allow; }

    // The partner whose drags this list accepts and which accepts this list's drags. Setting
    // a list X stores it, puts this list in automatic drag mode, stores this list as X's
    // partner (without touching X's former partner) and puts X in automatic drag mode.
    // Setting none puts this list in manual drag mode and changes nothing else. A partner
    // that is destroyed leaves no partner behind.
    TImageListView* DragDropListBox() const { return partner.data(); }
    void SetDragDropListBox(TImageListView* list);

    TDragMode DragMode() const { return dragMode; }
    void SetDragMode(TDragMode mode) { dragMode = mode; }

    int RowHeight() const { return rowHeight; }
    void SetRowHeight(int height);

    void SetContextMenu(QMenu* menu) { contextMenu = menu; }
    QMenu* ContextMenu() const { return contextMenu.data(); }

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
    virtual void DragDrop(TImageListView* source, int x, int y);

    // The drag-over question for a list without partner (OnDragOver): true accepts.
    std::function<bool(TImageListView* sender, QObject* source, QPoint point)> OnDragOver;

  signals:
    void Change(TImageListView* sender);
    void Click();
    void DragDropped(TImageListView* sender, TImageListView* source, QPoint point); // OnDragDrop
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
    TImageListView(TImageListView* shown, QWidget* parent);
    enum class TDragState { None, Armed, Active };

    // What the user sees as the selection: SelectedIndex and the selected rows.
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
    void ShowDragAnswer(TImageListView* target, QPoint point, bool accepted);
    void FollowDragScroll(TImageListView* target, QPoint globalPoint, bool accepted);
    void EndDrag(QPoint globalPoint);
    void CancelDrag();
    void AutoScroll();
    int ScrollStep(QPoint globalPoint) const; // entries per tick for scrollList, signed
    void SetDropMark(int row);                // -2 none, -1 below the last entry, else that entry
    static TImageListView* ListAt(QPoint globalPoint);
    bool AcceptsFiles(const QDropEvent* event) const;
    bool AnswerFileDrag(QDropEvent* event) const;
    void EndFileDrag();
    void FileDragScroll();

    TImageListModel ownModel; // the entries, unless another view's are shown
    TImageListModel& items;   // the entries shown
    QPointer<TImageListView> partner;
    bool allowInternalDrag = true;
    bool acceptFileDrops = false;
    bool mouseDown = false;
    TDragMode dragMode = TDragMode::Manual;
    int rowHeight = 13;
    QPointer<QMenu> contextMenu;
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
    QPointer<TImageListView> markedList; // the list showing the drop mark
    QPointer<TImageListView> scrollList; // the accepting list that scrolls near or past its edges
    QTimer scrollTimer;
    int dropMark = -2; // on this list, as a drop target

    // Files dragged from another program over this list.
    QPoint fileDragPoint;   // viewport coordinates
    int fileScrollStep = 0; // -1 up, 1 down, 0 still
    QTimer fileScrollTimer;
};
