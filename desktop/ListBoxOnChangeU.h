// ListBoxOnChangeU.h - single-selection list box whose selected entry can be dragged to a
// new place, within the list or into a partner list, and which tells of selection changes.
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QListView>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <functional>

#include <QMenu>

// How the list shows an entry: QFile::decodeName of its bytes, with the first and the last
// ShownEndBytes bytes joined by an ellipsis when the entry is longer than twice that, and
// every character that would steer or hide text made visible: C0 controls as their control
// pictures (U+2400 to U+241F), DEL as U+2421, C1 controls and bidirectional marks, embeddings,
// overrides and isolates as "<U+XXXX>". Only the shown text changes; the entry keeps its bytes.
constexpr qsizetype ShownEndBytes = 512;
QString ShownText(const QByteArray& entry);

// The entries of a TListBox: 8-bit strings, kept as the exact bytes they were given, each
// with an optional associated object that travels with it. The list shows each entry as
// ShownText gives it.
class TListBoxItems : public QAbstractListModel {
    Q_OBJECT
  public:
    static constexpr int BytesRole = Qt::UserRole;      // the entry's bytes (QByteArray)
    static constexpr int ObjectRole = Qt::UserRole + 1; // its associated object

    explicit TListBoxItems(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int Count() const { return int(entries.size()); }
    // Throws EPlatformError("List index out of bounds (<index>)") for an index outside 0..Count-1.
    QByteArray Strings(int index) const;
    QVariant Objects(int index) const;
    QList<QByteArray> StringList() const; // every entry's bytes, in order

    void Add(const QByteArray& text, const QVariant& object = {});
    void AddStrings(const QList<QByteArray>& texts); // appended in one step
    // Inserts before `index`; index Count appends. Throws EPlatformError("Unable to insert a
    // line") for an index outside 0..Count, with the list unchanged.
    void Insert(int index, const QByteArray& text, const QVariant& object = {});
    void Delete(int index); // an index outside 0..Count-1 is ignored
    void Clear();
    void SetStrings(const QList<QByteArray>& texts); // replaces every entry in one step

    void SetItemHeight(int height) { itemHeight = height; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    struct TEntry {
        QByteArray text;
        QVariant object;
    };
    QList<TEntry> entries;
    int itemHeight = 13;
};

// The list box. Selection is single (ItemIndex, -1 for none). Entries are dragged with the
// left button once the pointer has moved 5 pixels from the press point; the drop moves the
// source list's selected entry to the entry under the drop point.
//
// Change (the OnChange event) is emitted at exactly these points and nowhere else:
//   | trigger                        | condition                                          |
//   | SetItemIndex                   | always, after the selection change                 |
//   | key press reaching the list    | ItemIndex differs after the key's handling         |
//   | left-button press              | ItemIndex differs after the press's handling       |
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
    void DeleteSelected(); // deletes the selected entry, if any; nothing is selected afterwards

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

    // Files dragged from another program (text/uri-list naming at least one local file) are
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

    // Drops `source`'s selected entry at x, y (viewport coordinates): the target index is
    // the entry under the point, taken first (-1 there means the end of this list, counted
    // after the deletion); the entry and its object are deleted from the source and inserted
    // here at that index. With no selected entry in the source nothing moves. Then
    // DragDropped and Change are raised on this list. Nothing is selected by the drop.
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
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

  private:
    enum class TDragState { None, Armed, Active };

    void RaiseChange();
    void Select(int index); // the selection change alone, with no event
    void LeftButtonDown(QPoint point);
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
