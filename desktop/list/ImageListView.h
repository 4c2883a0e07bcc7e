// ImageListView.h - the image list on screen: selection with the mouse and the keys, entries
// dragged to a new place, files dropped from other programs, the entry under the pointer.
#pragma once

#include "list/ImageListModel.h"

#include <QByteArray>
#include <QFontMetrics>
#include <QItemSelection>
#include <QList>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QRubberBand>
#include <QTimer>
#include <QUrl>

// The text that shows `text` (an entry as ShownText gives it) in `width` pixels: the text
// itself when it fits, else its folder part (up to the last "/") shortened in the middle with
// an ellipsis so that the file name shows whole; a name wider than `width` alone is itself
// shortened in the middle.
QString FittedText(const QString& text, const QFontMetrics& metrics, int width);

// The list box. Shift and Ctrl extend the selection, with the mouse and the arrow keys
// (Shift: from the anchor, the entry last clicked or reached without Shift, to the
// pointer's or the new current entry; Ctrl: a click toggles one entry, the arrows move the
// current entry only, Ctrl+Space toggles it). SelectedIndex is the current entry while it is
// selected, else the first selected one, -1 for none.
//
// A press of the left button on an entry starts a drag of entries once the pointer has moved
// DragThreshold pixels from the press point; the drop moves the selected entries, as one
// block in their order, to the entry under the drop point in the same list. A press on one
// of several selected entries keeps them selected for a drag; released without a drag, it
// selects that entry alone. Escape cancels the drag.
//
// A press on empty space (no entry under it) starts a selection rectangle instead, once the
// pointer has moved DragThreshold pixels; the entries it touches are selected as it grows and
// shrinks: alone without a modifier at the press, added to the selection of the press with
// Ctrl, and with Shift the entries from the anchor to the farthest one it touches. The entry
// it touches nearest the pointer becomes the current one. Past the top or bottom edge the
// list scrolls under it; Escape gives back the selection of the press. A click on empty space
// changes nothing.
//
// Click is emitted exactly when the user changes what is selected or current:
//   | trigger                            | condition                                      |
//   | key press reaching the list        | the selection differs after the key's handling |
//   | left-button press or release       | the selection differs after its handling       |
//   | selection rectangle movement, or   | the selection differs after it                 |
//   | its scrolling, or Escape ending it |                                                |
//   | right-button press (menu)          | the selection differs after its handling       |
// SelectIndex, SelectRows, drops, Undo and Redo are the program's changes and raise nothing.
class TImageListView : public QListView {
    Q_OBJECT
  public:
    static constexpr int DragThreshold = 5; // pixels, horizontally or vertically

    explicit TImageListView(QWidget* parent = nullptr);
    // A second view of `shown`'s entries and selection (the page view): every change made in
    // either shows in both. `shown` must outlive it.
    TImageListView(TImageListView& shown, QWidget* parent);
    ~TImageListView() override;

    TImageListModel& Model() { return items; }
    const TImageListModel& Model() const { return items; }

    int SelectedIndex() const;
    // Selects entry `index` alone and makes it current and shown; -1, or any index outside
    // the list, selects none.
    void SelectIndex(int index);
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

    int RowHeight() const { return rowHeight; }
    void SetRowHeight(int height);

    void SetContextMenu(QMenu* menu) { contextMenu = menu; }
    QMenu* ContextMenu() const { return contextMenu.data(); }

    bool Dragging() const { return dragState == TDragState::Active; }
    // The selection rectangle being drawn, in viewport coordinates; empty when none shows.
    QRect SelectionBand() const;
    // Where the drop mark shows: -2 nowhere, -1 below the last entry, else on that entry.
    int DropMark() const { return dropMark; }

    // Files dragged from another program (text/uri-list naming at least one local folder or
    // local file whose name ends in ".jpg" or ".jpeg") are
    // accepted when this is on, off at construction: the pointer shows copy feedback and the
    // list the same drop mark as for a dragged entry, and a drop raises FilesDropped.
    bool AcceptFileDrops() const { return acceptFileDrops; }
    void SetAcceptFileDrops(bool accept);

    // Drops the selected entries at `point` (viewport coordinates), as one block in their
    // order, in one step of the history. The block takes the place of the entry under the
    // point (the end of the list below the last entry): dragged down (that entry lies after
    // the first selected one) its last entry ends at that entry's index, else its first
    // entry does; so one entry ends at the index of the entry it was dropped on. With no
    // entry selected nothing moves. A single entry dropped is no longer selected; several
    // stay selected where they landed.
    void DropSelected(QPoint point);

  signals:
    void Click();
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

    // The selection rectangle, from a press on empty space (see the class comment). With
    // Shift, while it touches no entry, the selection of the press stays.
    struct TBand {
        TDragState state = TDragState::None;
        QPoint start; // the press, in content coordinates (the viewport scrolled to the top)
        QPoint end;   // the pointer, in viewport coordinates
        Qt::KeyboardModifiers modifiers;
        QItemSelection before; // the selection at the press
        int current = -1;      // the current entry at the press
        QRubberBand* shape = nullptr;
    };

    // What the user sees as the selection: SelectedIndex and the selected rows.
    struct TSelectionState {
        int index = -1;
        QItemSelection rows;
        bool operator==(const TSelectionState&) const = default;
    };
    TSelectionState SelectionState() const;
    QItemSelection RowsSelection(const QList<int>& rows) const; // runs of rows as ranges
    void Select(int index);             // the selection change alone, with no event
    void SelectRange(int from, int to); // from..to (either order), `to` current; no event
    void ToggleRow(int row);
    bool KeyNavigation(QKeyEvent* event);
    int PageStepInGrid(int row, bool down) const;
    void OpenPopupAtCurrent();
    void TrackHover(QPoint point, QPoint globalPoint);
    void EndHover();
    void LeftButtonDown(QPoint point, Qt::KeyboardModifiers modifiers);
    QPoint ContentOffset() const;
    void TrackBand(QPoint point);
    void SelectBand();
    void EndBand();
    void TrackDrag(QPoint globalPoint);
    void ShowDragAnswer(QPoint point, bool accepted);
    void EndDrag(QPoint globalPoint);
    void CancelDrag();
    void AutoScroll();
    int ScrollStep(QPoint point) const; // entries per tick while dragging at `point`, signed
    void SetDropMark(int row);          // -2 none, -1 below the last entry, else that entry
    static TImageListView* ListAt(QPoint globalPoint);
    bool AcceptsFiles(const QDropEvent* event) const;
    bool AnswerFileDrag(QDropEvent* event) const;
    void EndFileDrag();
    void FileDragScroll();

    TImageListModel ownModel; // the entries, unless another view's are shown
    TImageListModel& items;   // the entries shown
    bool acceptFileDrops = false;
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
    bool dragScrolls = false; // over this list, or above or below it since it was over it
    QTimer scrollTimer;       // scrolls during a drag of entries or a selection rectangle
    TBand band;
    int dropMark = -2; // on this list, as a drop target

    // Files dragged from another program over this list.
    QPoint fileDragPoint;   // viewport coordinates
    int fileScrollStep = 0; // -1 up, 1 down, 0 still
    QTimer fileScrollTimer;
};
