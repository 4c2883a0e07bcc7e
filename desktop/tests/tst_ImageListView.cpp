// tst_ImageListView.cpp - the reorderable list box: selection events, drops, drags, the
// selection rectangle.
#include "list/ImageListView.h"

#include "app/PlatformError.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRubberBand>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <memory>
#include <numeric>
#include <random>

namespace {

// Reads the entries through the model in row order, so a test can compare the whole list at once.
QByteArrayList Texts(const TImageListView& list) {
    return list.Model().StringList();
}

// The entry's centre, or a point below the last entry for -1.
QPoint PointOf(const TImageListView& list, int index) {
    // Row indexes are read at the time of the call: after a reorder the same index gives the point
    // of another entry.
    if (index >= 0) {
        return list.RowRect(index).center();
    }
    const QRect last = list.RowRect(list.Model().Count() - 1);
    // Measured from the last row, so -1 needs a list with at least one entry.
    return QPoint(last.center().x(), last.bottom() + 20);
}

// Drives a drag with the left button from `from` on `source` to `to` on `target` (both in
// viewport coordinates), in several movements, then releases.
void DragWithMouse(TImageListView& source, QPoint from, QWidget& target, QPoint to) {
    // The press, the movements and the release all go to the source's viewport, even when the
    // target is another widget, as they do while a pressed button holds the mouse.
    QWidget* viewport = source.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // The target's point is carried through global coordinates into those of the source's
    // viewport. It may lie outside that viewport.
    const QPoint end = viewport->mapFromGlobal(target.mapToGlobal(to));
    for (int step = 1; step <= 4; ++step) {
        // Multiplying before dividing makes the fourth step land exactly on `end`. For a way of 50
        // pixels down the steps are 13, 25, 38 and 50, as QPoint rounds the quotient.
        QTest::mouseMove(viewport, from + (end - from) * step / 4);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
}

} // namespace

// QTest runs the private slots as tests, with init() before and cleanup() after each of them and
// each row of its _data table. Every test thus starts with the entries A B C D and W X Y Z in a
// fresh window, and nothing it changes reaches the next one. Tests either call the view's methods
// directly or send mouse and key events to it, then compare the order, the selection and the
// number of Click signals.
class tst_ImageListView : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void SelectIndexSelectsOneOrNone();
    void SelectedEntryFollowsTheSelection();
    void EntriesKeepTheirBytes();
    void InsertOutsideTheListIsRefused();
    void DropWithinOneList_data();
    void DropWithinOneList();
    void DropWithNothingSelectedMovesNothing();
    void PressRaisesClickOnlyWhenSelectionMoves();
    void KeysRaiseClickOnlyWhenSelectionMoves();
    void DragMovementsRaiseNothing();
    void ClickWithinThresholdOnlySelects();
    void MouseDragReordersTheList();
    void ReleaseOverRefusingControlChangesNothing();
    void SelectionRectangle_data();
    void SelectionRectangle();
    void EscapeCancelsTheDrag();
    void DragScrollsALongListAtItsEdge();
    void MovesFromTheKeyboard_data();
    void MovesFromTheKeyboard();
    void SelectionWithShiftAndCtrl_data();
    void SelectionWithShiftAndCtrl();
    void UndoAndRedoEveryKindOfChange_data();
    void UndoAndRedoEveryKindOfChange();
    void MouseDragMovesSeveralAsOneBlock();
    void EntryListEditsMatchAPlainList();

  private:
    // Owns the two lists and the label as its children. The plain pointers below are valid from
    // init() until cleanup() resets this one.
    std::unique_ptr<QWidget> window;
    TImageListView* first = nullptr;
    TImageListView* second = nullptr;
    QLabel* other = nullptr;
};

void tst_ImageListView::init() {
    window = std::make_unique<QWidget>();
    auto* layout = new QHBoxLayout(window.get());
    first = new TImageListView(window.get());
    second = new TImageListView(window.get());
    other = new QLabel(QStringLiteral("no drops here"), window.get());
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(other);
    // Leaves one step in the undo history, which UndoAndRedoEveryKindOfChange finds still there
    // after undoing its own change.
    first->Model().AddStrings({"A", "B", "C", "D"});
    second->Model().AddStrings({"W", "X", "Y", "Z"});
    window->resize(600, 240);
    window->show();
    // Row rectangles and coordinate mapping need a window that is laid out and on the screen. If
    // this fails, QTest skips the test function.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void tst_ImageListView::cleanup() {
    // Deletes the lists and the label with the window.
    window.reset();
    // Keeps the event loop running until no top-level widget is left, so one that outlives its
    // window fails the test that made it.
    QTRY_COMPARE(QApplication::topLevelWidgets().size(), 0);
}

void tst_ImageListView::SelectIndexSelectsOneOrNone() {
    QSignalSpy clicks(first, &TImageListView::Click);
    // Repeats 2 and -1 to cover writes that change nothing. 7 is beyond the four entries and has
    // to leave nothing selected, not the last entry or the previous one.
    const int writes[] = {2, 2, -1, -1, 7};
    const int expected[] = {2, 2, -1, -1, -1};
    for (size_t i = 0; i < std::size(writes); ++i) {
        first->SelectIndex(writes[i]);
        QCOMPARE(first->SelectedIndex(), expected[i]);
        // The list of rows must agree with the single index: empty for -1, else that one row.
        QCOMPARE(first->SelectedRows(), expected[i] < 0 ? QList<int>{} : QList<int>{expected[i]});
    }
    QCOMPARE(clicks.size(), 0); // the program's writes are not the user's clicks
}

void tst_ImageListView::SelectedEntryFollowsTheSelection() {
    QCOMPARE(first->SelectedEntry(), QByteArray());
    // The new entry takes row 1 and pushes B to row 2, so the selected text has to come from the
    // list as it is now.
    first->Model().Insert(1, "inserted");
    first->SelectIndex(1);
    QCOMPARE(first->SelectedEntry(), QByteArray("inserted"));
    first->SelectIndex(0);
    QCOMPARE(first->SelectedEntry(), QByteArray("A"));
}

void tst_ImageListView::EntriesKeepTheirBytes() {
    // In UTF-8 the byte e9 needs continuation bytes after it, and ff occurs nowhere. A round trip
    // through QString could therefore lose this name.
    const QByteArray latin1Name("/tmp/caf\xe9 \xff.jpg"); // not UTF-8
    first->Model().Clear();
    first->Model().Add(latin1Name);
    QCOMPARE(first->Model().Entry(0), latin1Name);
    QCOMPARE(first->Model().StringList(), QByteArrayList{latin1Name});
    const QModelIndex row = first->model()->index(0, 0);
    // Only the displayed text is decoded. BytesRole still gives the exact bytes, which are what
    // names the file.
    QCOMPARE(row.data(Qt::DisplayRole).toString(), QFile::decodeName(latin1Name));
    QCOMPARE(row.data(TImageListModel::BytesRole).toByteArray(), latin1Name);
}

void tst_ImageListView::InsertOutsideTheListIsRefused() {
    // With four entries, Insert takes positions 0 to 4, where 4 appends, while Entry takes 0 to 3.
    // So 4 is refused for reading and accepted for inserting.
    QVERIFY_THROWS_EXCEPTION(EPlatformError, first->Model().Insert(5, "E"));
    QVERIFY_THROWS_EXCEPTION(EPlatformError, first->Model().Insert(-1, "E"));
    QVERIFY_THROWS_EXCEPTION(EPlatformError, first->Model().Entry(4));
    first->Model().Insert(4, "E");
    // Also shows that the refused inserts left nothing behind.
    QCOMPARE(Texts(*first), (QByteArrayList{"A", "B", "C", "D", "E"}));
}

void tst_ImageListView::DropWithinOneList_data() {
    QTest::addColumn<int>("dragged");
    QTest::addColumn<int>("droppedOn"); // -1: below the last entry
    QTest::addColumn<QByteArrayList>("order");

    // The dragged entry ends up in the row of the entry it was dropped on. Downwards that puts it
    // after that entry: A onto C gives B C A D. Upwards it comes before it: D onto B gives A D B
    // C.
    QTest::newRow("A onto C") << 0 << 2 << QByteArrayList{"B", "C", "A", "D"};
    QTest::newRow("D onto B") << 3 << 1 << QByteArrayList{"A", "D", "B", "C"};
    QTest::newRow("B below the last") << 1 << -1 << QByteArrayList{"A", "C", "D", "B"};
    QTest::newRow("C onto itself") << 2 << 2 << QByteArrayList{"A", "B", "C", "D"};
    // The same result as a drop below the last entry, since both end in the last row.
    QTest::newRow("B onto D, the last") << 1 << 3 << QByteArrayList{"A", "C", "D", "B"};
    QTest::newRow("D onto A, the first") << 3 << 0 << QByteArrayList{"D", "A", "B", "C"};
}

void tst_ImageListView::DropWithinOneList() {
    QFETCH(int, dragged);
    QFETCH(int, droppedOn);
    QFETCH(QByteArrayList, order);

    first->SelectIndex(dragged);
    // Created after SelectIndex, so that only signals from the drop are counted.
    QSignalSpy clicks(first, &TImageListView::Click);
    // Calls the drop directly, without mouse events. MouseDragReordersTheList goes the whole way
    // from press to release.
    first->DropSelected(PointOf(*first, droppedOn));

    QCOMPARE(Texts(*first), order);
    // A single entry is not left selected after its drop, and no Click reports that.
    QCOMPARE(first->SelectedIndex(), -1);
    QCOMPARE(clicks.size(), 0);
}

// Nothing selected: a drop moves nothing, and a press and drag on an empty list is a
// selection rectangle over no entry, not a drag.
void tst_ImageListView::DropWithNothingSelectedMovesNothing() {
    first->DropSelected(PointOf(*first, 2));
    QCOMPARE(Texts(*first), (QByteArrayList{"A", "B", "C", "D"}));
    QVERIFY(!first->Model().CanRedo());
    first->Model().Clear();
    QWidget* viewport = first->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(viewport, QPoint(20, 40));
    QTest::mouseMove(viewport, QPoint(20, 60));
    QVERIFY(!first->Dragging());
    // Both corner points belong to the QRect, so this one is 1 pixel wide and 41 high. It is not
    // empty although the mouse moved straight down.
    QCOMPARE(first->SelectionBand(), QRect(QPoint(20, 20), QPoint(20, 60)));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(20, 60));
    QCOMPARE(first->Model().Count(), 0);
    QVERIFY(first->SelectionBand().isEmpty());
    // The override cursor belongs to the whole application, so one left behind would show over
    // every other window too.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void tst_ImageListView::PressRaisesClickOnlyWhenSelectionMoves() {
    first->SelectIndex(1);
    QSignalSpy clicks(first, &TImageListView::Click);
    // Row 1 is already selected, so pressing it moves nothing and raises nothing.
    QTest::mouseClick(first->viewport(), Qt::LeftButton, {}, PointOf(*first, 1));
    QCOMPARE(clicks.size(), 0);
    QTest::mouseClick(first->viewport(), Qt::LeftButton, {}, PointOf(*first, 3));
    QCOMPARE(first->SelectedIndex(), 3);
    QCOMPARE(clicks.size(), 1);
    // Below the last entry there is none to select: a click there changes nothing.
    QTest::mouseClick(first->viewport(), Qt::LeftButton, {}, PointOf(*first, -1));
    QCOMPARE(first->SelectedIndex(), 3);
    QCOMPARE(clicks.size(), 1);
}

void tst_ImageListView::KeysRaiseClickOnlyWhenSelectionMoves() {
    // The keys act on the current entry of the list, which has the focus as it would for a user.
    first->setFocus();
    first->SelectIndex(0);
    QSignalSpy clicks(first, &TImageListView::Click);
    // Already on the first row: the key neither wraps round to the last one nor raises Click.
    QTest::keyClick(first, Qt::Key_Up);
    QCOMPARE(first->SelectedIndex(), 0);
    QCOMPARE(clicks.size(), 0);
    QTest::keyClick(first, Qt::Key_Down);
    QCOMPARE(first->SelectedIndex(), 1);
    QCOMPARE(clicks.size(), 1);
    QTest::keyClick(first, Qt::Key_End);
    QCOMPARE(first->SelectedIndex(), 3);
    QCOMPARE(clicks.size(), 2);
    // Row 3 is the last, so the selection stays and the count remains at 2.
    QTest::keyClick(first, Qt::Key_Down);
    QCOMPARE(clicks.size(), 2);
}

void tst_ImageListView::DragMovementsRaiseNothing() {
    QWidget* viewport = first->viewport();
    QSignalSpy clicks(first, &TImageListView::Click);
    QTest::mousePress(viewport, Qt::LeftButton, {}, PointOf(*first, 0));
    // This one Click comes from the press, which selects row 0 at once and does not wait for the
    // release.
    QCOMPARE(clicks.size(), 1);
    // Too short a way to begin a drag. The next movement, 40 pixels to the side, begins it while
    // staying level with the same entry.
    QTest::mouseMove(viewport, PointOf(*first, 0) + QPoint(2, 1));
    QTest::mouseMove(viewport, PointOf(*first, 0) + QPoint(40, 1));
    QVERIFY(first->Dragging());
    QCOMPARE(clicks.size(), 1);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, PointOf(*first, 0) + QPoint(40, 1));
    QCOMPARE(first->SelectedIndex(), -1); // dropped onto itself: same order, nothing selected
    QCOMPARE(Texts(*first), (QByteArrayList{"A", "B", "C", "D"}));
    // The drop took the selection away, yet the count is still the one from the press.
    QCOMPARE(clicks.size(), 1);
}

void tst_ImageListView::ClickWithinThresholdOnlySelects() {
    QWidget* viewport = first->viewport();
    const QPoint from = PointOf(*first, 0);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // The threshold is held against each direction by itself. Four pixels both ways are a distance
    // of about 5.7, but neither direction reaches five, so this is still a click.
    QTest::mouseMove(viewport, from + QPoint(4, 4));
    QVERIFY(!first->Dragging());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + QPoint(4, 4));
    QCOMPARE(first->SelectedIndex(), 0);
    QCOMPARE(Texts(*first), (QByteArrayList{"A", "B", "C", "D"}));
    // Five pixels in one direction are enough.
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, from + QPoint(0, 5));
    QVERIFY(first->Dragging());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + QPoint(0, 5));
    QVERIFY(!first->Dragging());
}

void tst_ImageListView::MouseDragReordersTheList() {
    // The same move as "A onto C" in DropWithinOneList_data, here made by mouse events.
    DragWithMouse(*first, PointOf(*first, 0), *first->viewport(), PointOf(*first, 2));
    QCOMPARE(Texts(*first), (QByteArrayList{"B", "C", "A", "D"}));
    QCOMPARE(first->SelectedIndex(), -1);
    QVERIFY(!first->Dragging());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    // Starts from the new order B C A D, so row 1 is now C, which goes to the end.
    DragWithMouse(*first, PointOf(*first, 1), *first->viewport(), PointOf(*first, -1));
    QCOMPARE(Texts(*first), (QByteArrayList{"B", "A", "D", "C"}));
}

void tst_ImageListView::ReleaseOverRefusingControlChangesNothing() {
    // Entries land only in their own list: another list and a label refuse them.
    DragWithMouse(*first, PointOf(*first, 0), *second->viewport(), PointOf(*second, 1));
    // DropMark reads -2 in both lists afterwards, so no mark stays behind in the list that refused
    // the drop or in the one the drag came from.
    QCOMPARE(second->DropMark(), -2);
    DragWithMouse(*first, PointOf(*first, 0), *other, other->rect().center());
    QCOMPARE(Texts(*first), (QByteArrayList{"A", "B", "C", "D"}));
    QCOMPARE(Texts(*second), (QByteArrayList{"W", "X", "Y", "Z"}));
    QCOMPARE(first->DropMark(), -2);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void tst_ImageListView::EscapeCancelsTheDrag() {
    QWidget* viewport = first->viewport();
    first->setFocus();
    QTest::mousePress(viewport, Qt::LeftButton, {}, PointOf(*first, 0));
    // The drag starts here. The second movement goes on to C, so at Escape the pointer is over a
    // place where a drop would change the order.
    QTest::mouseMove(viewport, PointOf(*first, 1));
    QTest::mouseMove(viewport, PointOf(*first, 2));
    QVERIFY(first->Dragging());
    QVERIFY(QGuiApplication::overrideCursor() != nullptr);
    QTest::keyClick(first, Qt::Key_Escape);
    // The drag ends with the key, while the button is still down.
    QVERIFY(!first->Dragging());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    // The release that follows the cancelled drag must not count as a drop: A would otherwise land
    // on C.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, PointOf(*first, 2));
    QCOMPARE(Texts(*first), (QByteArrayList{"A", "B", "C", "D"}));
}

void tst_ImageListView::DragScrollsALongListAtItsEdge() {
    QByteArrayList many;
    for (int i = 0; i < 500; ++i) {
        many.append(QByteArray::number(i));
    }
    first->Model().SetStrings(many);
    QWidget* viewport = first->viewport();
    const QPoint from = PointOf(*first, 0);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // Ten pixels are enough to begin dragging the entry "0".
    QTest::mouseMove(viewport, from + QPoint(0, 10));
    // Past the bottom edge: the list scrolls, faster than one entry per tick.
    QTest::mouseMove(viewport, QPoint(from.x(), viewport->height() + 40));
    // No more mouse events are sent while waiting, so the list has to scroll on by itself under a
    // resting pointer. QTRY_VERIFY keeps the event loop running meanwhile.
    QTRY_VERIFY(first->verticalScrollBar()->value() > 100);
    const QPoint middle(from.x(), viewport->height() / 2);
    QTest::mouseMove(viewport, middle);
    const int value = first->verticalScrollBar()->value();
    // Time for several more ticks. Had the scrolling gone on, the value would differ from the one
    // read before the wait.
    QTest::qWait(200);
    QCOMPARE(first->verticalScrollBar()->value(), value); // away from the edges it stops
    // Read before the release, while the row under the pointer still belongs to the order before
    // the drop.
    const int target = first->RowAt(middle);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, middle);
    // A drop further down takes the row of the entry dropped on, and those between move up by one.
    // With target 150, "0" is in row 150, "150" in row 149 and "1" in row 0.
    QCOMPARE(first->Model().Entry(target), QByteArray("0"));
    QCOMPARE(first->Model().Entry(0), QByteArray("1"));
}

// A press on empty space (below the last entry) and a drag draw a rectangle that selects
// the entries it touches, on A B C D E F with `before` selected (its first row current):
// alone, added with Ctrl, from the anchor with Shift. A press on an entry drags it instead.
void tst_ImageListView::SelectionRectangle_data() {
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("from"); // an entry's centre, -1 for 20 pixels below the last entry
    QTest::addColumn<int>("via");  // an entry passed on the way, -2 for none
    QTest::addColumn<int>("to");
    QTest::addColumn<QPoint>("toOffset"); // added to the end point
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("order");
    // The table holds the modifiers as int, and the test turns them back into
    // Qt::KeyboardModifiers.
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    using L = QList<int>;
    // The rectangle runs up from below F to the centre of C and touches C to F, which replaces the
    // selected A. The current row is the one the drag ends on, not the first one touched.
    QTest::newRow("up to C") << L{0} << none << -1 << -2 << 2 << QPoint() << L{2, 3, 4, 5} << 2
                             << QByteArray("ABCDEF");
    QTest::newRow("replaces several")
        << L{0, 1} << none << -1 << -2 << 4 << QPoint() << L{4, 5} << 4 << QByteArray("ABCDEF");
    // On the way up to A all six entries are touched. Coming back to E has to let go of A to D
    // again, so the selection is worked out afresh from the rectangle and does not pile up.
    QTest::newRow("grows, then shrinks")
        << L{} << none << -1 << 0 << 4 << QPoint() << L{4, 5} << 4 << QByteArray("ABCDEF");
    QTest::newRow("ctrl adds") << L{0} << ctrl << -1 << -2 << 3 << QPoint() << L{0, 3, 4, 5} << 3
                               << QByteArray("ABCDEF");
    // Ctrl adds and does not toggle: row 4 was selected, is touched, and stays selected.
    QTest::newRow("ctrl over selected entries")
        << L{4} << ctrl << -1 << -2 << 3 << QPoint() << L{3, 4, 5} << 3 << QByteArray("ABCDEF");
    // The anchor is row 1 and the rectangle touches rows 4 and 5. Rows 2 and 3 between them are
    // taken in as well.
    QTest::newRow("shift from the anchor") << L{1} << shift << -1 << -2 << 4 << QPoint()
                                           << L{1, 2, 3, 4, 5} << 4 << QByteArray("ABCDEF");
    QTest::newRow("shift without an anchor")
        << L{} << shift << -1 << -2 << 4 << QPoint() << L{4, 5} << 4 << QByteArray("ABCDEF");
    // Moves 30 pixels further down from the empty space, so it is a rectangle without entries.
    // Alone it clears the selection, with Ctrl it leaves it as it was.
    QTest::newRow("over no entry selects none")
        << L{1} << none << -1 << -2 << -1 << QPoint(0, 30) << L{} << -1 << QByteArray("ABCDEF");
    QTest::newRow("ctrl over no entry keeps")
        << L{1} << ctrl << -1 << -2 << -1 << QPoint(0, 30) << L{1} << 1 << QByteArray("ABCDEF");
    // Four pixels each way stay under the threshold, and a click on empty space keeps the
    // selection.
    QTest::newRow("within the threshold: a click")
        << L{1} << none << -1 << -2 << -1 << QPoint(4, 4) << L{1} << 1 << QByteArray("ABCDEF");
    // Starts on A, so A is dragged onto D and, like any single dropped entry here, ends
    // unselected.
    QTest::newRow("press on an entry drags it")
        << L{} << none << 0 << -2 << 3 << QPoint() << L{} << -1 << QByteArray("BCDAEF");
}

void tst_ImageListView::SelectionRectangle() {
    QFETCH(QList<int>, before);
    QFETCH(int, modifiers);
    QFETCH(int, from);
    QFETCH(int, via);
    QFETCH(int, to);
    QFETCH(QPoint, toOffset);
    QFETCH(QList<int>, rows);
    QFETCH(int, index);
    QFETCH(QByteArray, order);
    first->Model().SetStrings({"A", "B", "C", "D", "E", "F"});
    first->SelectRows(before);
    QWidget* viewport = first->viewport();
    // Both end points are fixed before the press, since a drop at the end may change the order.
    const QPoint start = PointOf(*first, from);
    const QPoint end = PointOf(*first, to) + toOffset;
    const Qt::KeyboardModifiers held(modifiers);
    QSignalSpy clicks(first, &TImageListView::Click);

    QTest::mousePress(viewport, Qt::LeftButton, held, start);
    QList<QPoint> path;
    // Without a `via` the turning point is the start itself and the loop below adds nothing, which
    // leaves four movements. With one there are eight: four to the turn and four from it to the
    // end.
    const QPoint turn = via >= -1 ? PointOf(*first, via) : start;
    for (int k = 1; k <= 4 && via >= -1; ++k) {
        path.append(start + (turn - start) * k / 4);
    }
    for (int k = 1; k <= 4; ++k) {
        path.append(turn + (end - turn) * k / 4);
    }
    for (const QPoint& point : path) {
        QTest::mouseMove(viewport, point);
    }
    // Looked up after the movements, and null if no band was ever made, as may be the case for a
    // click or a drag of an entry.
    auto* shape = viewport->findChild<QRubberBand*>();
    // The same rule as in ClickWithinThresholdOnlySelects: one direction reaching the threshold is
    // enough.
    const bool moved = std::abs(end.x() - start.x()) >= TImageListView::DragThreshold ||
                       std::abs(end.y() - start.y()) >= TImageListView::DragThreshold;
    if (from < 0 && moved) {
        // Most of these drags go upwards, so `end` lies above `start` and the corners have to be
        // put in order first.
        QCOMPARE(first->SelectionBand(), QRect(start, end).normalized());
        QVERIFY(shape != nullptr && shape->isVisible());
        QVERIFY(!first->Dragging());
    } else {
        QVERIFY(first->SelectionBand().isEmpty());
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, held, end);

    QByteArray shown;
    for (const QByteArray& entry : Texts(*first)) {
        shown += entry;
    }
    QCOMPARE(shown, order);
    QCOMPARE(first->SelectedRows(), rows);
    QCOMPARE(first->SelectedIndex(), index);
    QVERIFY(first->SelectionBand().isEmpty());
    QVERIFY(shape == nullptr || !shape->isVisible());
    if (from < 0) {
        // Click tells the window of every change of the selection, and only then.
        const bool unchanged = rows == before && index == (before.isEmpty() ? -1 : before[0]);
        // Asks only whether a Click came, not how many: a rectangle may change the selection at
        // several of its movements.
        QCOMPARE(clicks.isEmpty(), unchanged);
    }
}

// The selected entries moved by Alt+Up, Alt+Down, Alt+Home and Alt+End (each with the list
// focused, as the window binds them) on A B C D E F.
void tst_ImageListView::MovesFromTheKeyboard_data() {
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("move");
    QTest::addColumn<QByteArray>("order");
    QTest::addColumn<QList<int>>("after"); // selected rows afterwards
    using M = TImageListView::TMove;
    QTest::newRow("first up: stays")
        << QList<int>{0} << int(M::Up) << QByteArray("ABCDEF") << QList<int>{0};
    QTest::newRow("first down") << QList<int>{0} << int(M::Down) << QByteArray("BACDEF")
                                << QList<int>{1};
    QTest::newRow("last down: stays")
        << QList<int>{5} << int(M::Down) << QByteArray("ABCDEF") << QList<int>{5};
    QTest::newRow("last to top") << QList<int>{5} << int(M::Top) << QByteArray("FABCDE")
                                 << QList<int>{0};
    // B, the entry above the block, changes to the other side of it, and C and D stay together.
    QTest::newRow("block up") << QList<int>{2, 3} << int(M::Up) << QByteArray("ACDBEF")
                              << QList<int>{1, 2};
    QTest::newRow("block down") << QList<int>{2, 3} << int(M::Down) << QByteArray("ABECDF")
                                << QList<int>{3, 4};
    QTest::newRow("block to bottom")
        << QList<int>{1, 2} << int(M::Bottom) << QByteArray("ADEFBC") << QList<int>{4, 5};
    // Entries that are apart each move by one row and keep the gap between them.
    QTest::newRow("apart up") << QList<int>{1, 4} << int(M::Up) << QByteArray("BACEDF")
                              << QList<int>{0, 3};
    // A is at the top and B right behind it, so neither can move and they do not swap. E still
    // goes up by one.
    QTest::newRow("apart up, first at top")
        << QList<int>{0, 1, 4} << int(M::Up) << QByteArray("ABCEDF") << QList<int>{0, 1, 3};
    // The same at the other end: F stays where it is while B moves past C.
    QTest::newRow("apart down, last at bottom")
        << QList<int>{1, 5} << int(M::Down) << QByteArray("ACBDEF") << QList<int>{2, 5};
    // The gaps close, and the entries keep their order among themselves: B D F, then the rest A C
    // E.
    QTest::newRow("apart to top, in order")
        << QList<int>{1, 3, 5} << int(M::Top) << QByteArray("BDFACE") << QList<int>{0, 1, 2};
    QTest::newRow("apart to bottom, in order")
        << QList<int>{0, 2, 4} << int(M::Bottom) << QByteArray("BDFACE") << QList<int>{3, 4, 5};
}

void tst_ImageListView::MovesFromTheKeyboard() {
    QFETCH(QList<int>, selected);
    QFETCH(int, move);
    QFETCH(QByteArray, order);
    QFETCH(QList<int>, after);
    first->Model().SetStrings({"A", "B", "C", "D", "E", "F"});
    first->SelectRows(selected);
    const bool moves = first->MoveSelected(TImageListView::TMove(move));
    QByteArray shown;
    for (const QByteArray& entry : Texts(*first)) {
        shown += entry;
    }
    QCOMPARE(shown, order);
    QCOMPARE(first->SelectedRows(), after);
    // MoveSelected tells whether the order changed. Undo is tried only then, because otherwise the
    // last step would not be this move.
    QCOMPARE(moves, order != "ABCDEF");
    // One step back gives the list as it was, the moved entries selected where they were.
    if (moves) {
        QVERIFY(first->Undo());
        QCOMPARE(Texts(*first), (QByteArrayList{"A", "B", "C", "D", "E", "F"}));
        QCOMPARE(first->SelectedRows(), selected);
    }
}

// Clicks and keys on A B C D E F, starting with `start` selected: Shift extends from the
// anchor, Ctrl toggles or moves the current entry alone; a plain click or key selects one.
void tst_ImageListView::SelectionWithShiftAndCtrl_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("steps"); // c<row> click, s<row> Shift+click, t<row> Ctrl+click,
                                        // D Down, S Shift+Down, U Shift+Up, C Ctrl+Down,
                                        // B Ctrl+Space, E Shift+End
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<int>("index");
    QTest::newRow("shift click down") << 1 << "s3" << QList<int>{1, 2, 3} << 3;
    QTest::newRow("shift click up") << 3 << "s0" << QList<int>{0, 1, 2, 3} << 0;
    // The anchor stays at 2. The first click selects 2 to 4, and the second selects 0 to 2 in its
    // place, without adding to it.
    QTest::newRow("shift click again from the same anchor")
        << 2 << "s4s0" << QList<int>{0, 1, 2} << 0;
    QTest::newRow("ctrl click adds apart") << 1 << "t4" << QList<int>{1, 4} << 4;
    // Row 1 was clicked last but is no longer selected, so the index is the remaining row 4.
    QTest::newRow("ctrl click removes") << 1 << "t4t1" << QList<int>{4} << 4;
    // A Ctrl+click sets the anchor too: the range runs from 3 to 5, and row 0, selected at the
    // start, is dropped.
    QTest::newRow("ctrl click then shift click from it") << 0 << "t3s5" << QList<int>{3, 4, 5} << 5;
    QTest::newRow("shift down twice") << 2 << "SS" << QList<int>{2, 3, 4} << 4;
    QTest::newRow("shift down then up") << 2 << "SSU" << QList<int>{2, 3} << 3;
    QTest::newRow("shift up past the anchor") << 2 << "UU" << QList<int>{0, 1, 2} << 0;
    // Ctrl+Down twice takes the current entry from 1 to 3 and selects nothing on the way.
    // Ctrl+Space then adds row 3 and leaves out row 2.
    QTest::newRow("ctrl down keeps, ctrl space adds") << 1 << "CCB" << QList<int>{1, 3} << 3;
    // Down goes on from row 4, the entry clicked last, and replaces both selected rows with row 5.
    QTest::newRow("plain down selects one") << 1 << "t4D" << QList<int>{5} << 5;
    QTest::newRow("shift end") << 3 << "E" << QList<int>{3, 4, 5} << 5;
    QTest::newRow("plain click on a selected block selects it alone")
        << 1 << "s3c2" << QList<int>{2} << 2;
}

void tst_ImageListView::SelectionWithShiftAndCtrl() {
    QFETCH(int, start);
    QFETCH(QString, steps);
    QFETCH(QList<int>, rows);
    QFETCH(int, index);
    first->Model().SetStrings({"A", "B", "C", "D", "E", "F"});
    first->setFocus();
    first->SelectIndex(start);
    QWidget* viewport = first->viewport();
    for (qsizetype k = 0; k < steps.size(); ++k) {
        const QChar step = steps[k];
        if (step == u'c' || step == u's' || step == u't') {
            // Takes the digit along with its letter, so each c, s and t needs one after it. One
            // digit is enough for rows 0 to 5.
            const int row = steps[++k].digitValue();
            const Qt::KeyboardModifiers modifiers = step == u's'   ? Qt::ShiftModifier
                                                    : step == u't' ? Qt::ControlModifier
                                                                   : Qt::NoModifier;
            QTest::mouseClick(viewport, Qt::LeftButton, modifiers, PointOf(*first, row));
        } else if (step == u'D') {
            QTest::keyClick(first, Qt::Key_Down);
        } else if (step == u'S') {
            QTest::keyClick(first, Qt::Key_Down, Qt::ShiftModifier);
        } else if (step == u'U') {
            QTest::keyClick(first, Qt::Key_Up, Qt::ShiftModifier);
        } else if (step == u'C') {
            QTest::keyClick(first, Qt::Key_Down, Qt::ControlModifier);
        } else if (step == u'B') {
            QTest::keyClick(first, Qt::Key_Space, Qt::ControlModifier);
        } else if (step == u'E') {
            QTest::keyClick(first, Qt::Key_End, Qt::ShiftModifier);
        }
    }
    QCOMPARE(first->SelectedRows(), rows);
    QCOMPARE(first->SelectedIndex(), index);
}

// Every kind of change is one step: Undo gives the list back entry by entry, Redo the
// changed one, and a new change after an Undo forgets what was undone.
void tst_ImageListView::UndoAndRedoEveryKindOfChange_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArrayList>("changed");
    QTest::addColumn<QList<int>>("undoSelects"); // the rows selected after Undo
    QTest::newRow("add") << "add" << QByteArrayList{"A", "B", "C", "D", "x", "y"} << QList<int>{};
    QTest::newRow("insert") << "insert" << QByteArrayList{"A", "x", "y", "B", "C", "D"}
                            << QList<int>{};
    // Undo selects the entries that this step had taken out or moved, in the rows they return to.
    // After undoing an add, insert, clear or load nothing is selected.
    QTest::newRow("remove apart") << "remove" << QByteArrayList{"A", "C"} << QList<int>{1, 3};
    QTest::newRow("clear") << "clear" << QByteArrayList{} << QList<int>{};
    QTest::newRow("load") << "load" << QByteArrayList{"p", "q", "r"} << QList<int>{};
    QTest::newRow("drag") << "drag" << QByteArrayList{"B", "C", "A", "D"} << QList<int>{0};
    QTest::newRow("move") << "move" << QByteArrayList{"A", "C", "D", "B"} << QList<int>{1};
}

void tst_ImageListView::UndoAndRedoEveryKindOfChange() {
    QFETCH(QString, change);
    QFETCH(QByteArrayList, changed);
    QFETCH(QList<int>, undoSelects);
    TImageListModel& items = first->Model();
    const QByteArrayList before = Texts(*first);
    // Made after init() has filled the list, so it counts only the change under test.
    QSignalSpy history(&items, &TImageListModel::HistoryChanged);
    if (change == "add") {
        items.AddStrings({"x", "y"});
    } else if (change == "insert") {
        // Two entries at once from row 1 on, to show that they make one step and not two.
        items.InsertEntries(1, TEntryList(QByteArrayList{"x", "y"}));
    } else if (change == "remove") {
        first->SelectRows({1, 3});
        first->DeleteSelected();
    } else if (change == "clear") {
        items.Clear();
    } else if (change == "load") {
        items.SetEntries(TEntryList::FromLines("p\r\nq\r\nr\r\n"));
    } else if (change == "drag") {
        first->SelectIndex(0);
        first->DropSelected(PointOf(*first, 2));
    } else if (change == "move") {
        first->SelectRows({1});
        first->MoveSelected(TImageListView::TMove::Bottom);
    }
    QCOMPARE(Texts(*first), changed);
    // One signal for the whole change, however many entries it touched.
    QCOMPARE(history.size(), 1);
    QVERIFY(items.CanUndo());
    QVERIFY(!items.CanRedo());

    QVERIFY(first->Undo());
    QCOMPARE(Texts(*first), before);
    QCOMPARE(first->SelectedRows(), undoSelects);
    QVERIFY(items.CanUndo()); // init's entries came in one step of their own
    QVERIFY(items.CanRedo());
    QVERIFY(first->Redo());
    QCOMPARE(Texts(*first), changed);
    // Undone once more so that a step is waiting for Redo when the new change comes.
    QVERIFY(first->Undo());
    QCOMPARE(Texts(*first), before);

    // A new change forgets the undone step.
    items.Add("z");
    QVERIFY(!items.CanRedo());
    // Redo reports that it had nothing to do, and the comparison after it shows that the list was
    // left alone.
    QVERIFY(!first->Redo());
    QCOMPARE(Texts(*first), before + QByteArrayList{"z"});
}

// A drag of several selected entries moves them as one block, in their order, to the
// entry dropped on; they stay selected.
void tst_ImageListView::MouseDragMovesSeveralAsOneBlock() {
    first->Model().SetStrings({"A", "B", "C", "D", "E", "F"});
    QWidget* viewport = first->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, PointOf(*first, 0));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, PointOf(*first, 2));
    QCOMPARE(first->SelectedRows(), (QList<int>{0, 2}));
    // Pressing C, which is already selected, must keep A selected too, or only C would move.
    // Without the block the list is B D E F, and the block goes in after E.
    DragWithMouse(*first, PointOf(*first, 2), *viewport, PointOf(*first, 4));
    QCOMPARE(Texts(*first), (QByteArrayList{"B", "D", "E", "A", "C", "F"}));
    // Unlike a single dropped entry, the block remains selected, which lets the next drag take
    // hold of it again.
    QCOMPARE(first->SelectedRows(), (QList<int>{3, 4}));
    // Upwards the block lands before the entry dropped on.
    DragWithMouse(*first, PointOf(*first, 3), *viewport, PointOf(*first, 1));
    QCOMPARE(Texts(*first), (QByteArrayList{"B", "A", "C", "D", "E", "F"}));
    // One step each.
    QVERIFY(first->Undo());
    QCOMPARE(Texts(*first), (QByteArrayList{"B", "D", "E", "A", "C", "F"}));
}

// The compact list against a plain list of byte arrays, through many random takes, puts
// and moves of entries of every length, empty ones included.
void tst_ImageListView::EntryListEditsMatchAPlainList() {
    // A fixed seed, so that a failure comes back on the next run.
    std::mt19937 random(7);
    // Gives `count` different rows below `of`, in ascending order: fill, shuffle, cut, sort. From
    // 0 1 2 3 shuffled to 3 0 2 1, a count of 2 keeps 3 0 and returns 0 3. `count` must not exceed
    // `of`, as resize would then add zeros.
    const auto pick = [&](int count, int of) {
        QList<int> rows(of);
        std::iota(rows.begin(), rows.end(), 0);
        std::shuffle(rows.begin(), rows.end(), random);
        rows.resize(count);
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    for (int round = 0; round < 300; ++round) {
        QByteArrayList plain;
        TEntryList compact;
        for (int k = int(random() % 100); k > 0; --k) {
            // Lengths run from 0 to 5, and an entry repeats one letter, so bytes taken from a
            // neighbour are likely to show.
            plain.append(QByteArray(int(random() % 6), char('a' + random() % 26)));
            compact.Append(plain.last());
        }
        for (int edit = 0; edit < 10; ++edit) {
            const int kind = int(random() % 3);
            const int size = int(plain.size());
            // An empty list has nothing to take or move. For it, kinds 0 and 2 do nothing and only
            // the comparisons below run.
            if (kind == 0 && size > 0) {
                const QList<int> rows = pick(1 + int(random() % size), size);
                QByteArrayList taken;
                // Goes from the highest row down, so a removal does not shift the rows still to
                // come, and prepend restores the order. Rows 1 and 3 of A B C D give D, then B,
                // collected as B D.
                for (qsizetype j = rows.size() - 1; j >= 0; --j) {
                    taken.prepend(plain.takeAt(rows[j]));
                }
                QCOMPARE(compact.Take(rows).ToList(), taken);
            } else if (kind == 1) {
                const int added = int(random() % 40);
                // These are rows in the list as it will be afterwards, hence `size + added`.
                // `added` may be 0, which tests putting nothing.
                const QList<int> rows = pick(added, size + added);
                QByteArrayList entries;
                for (int j = 0; j < added; ++j) {
                    entries.append(QByteArray(int(random() % 7), char('A' + random() % 26)));
                    // In ascending order each entry goes straight to its final row, which is at
                    // most the length so far. Putting x and y into A B at rows 0 and 2 gives x A
                    // B, then x A y B.
                    plain.insert(rows[j], entries.last());
                }
                compact.Put(rows, TEntryList(entries));
            } else if (size > 0) {
                const int moved = 1 + int(random() % size);
                const QList<int> from = pick(moved, size);
                // As many rows as in `from`: the moved entries fill these in their order, and the
                // others fill the rest in theirs.
                const QList<int> to = pick(moved, size);
                QByteArrayList others;
                QByteArrayList block;
                for (int row = 0; row < size; ++row) {
                    (from.contains(row) ? block : others).append(plain[row]);
                }
                for (int row = 0, b = 0, o = 0; row < size; ++row) {
                    // With A B C D, `from` 0 and `to` 2, the block is A and the others are B C D,
                    // which gives B C A D.
                    plain[row] = to.contains(row) ? block[b++] : others[o++];
                }
                compact.Move(from, to);
            }
            QCOMPARE(compact.ToList(), plain);
            QCOMPARE(compact.Count(), plain.size());
            for (qsizetype row = 0; row < plain.size(); ++row) {
                // Reads each entry by its row as well, apart from the conversion of the whole list
                // above.
                QCOMPARE(compact.At(row).toByteArray(), plain[row]);
            }
        }
    }
    // A list file's lines, split in place.
    QCOMPARE(TEntryList::FromLines("a\n\rb\r\r\nc").ToList(),
             (QByteArrayList{"a", "", "b", "", "c"}));
    // A line end closes its line and does not open another, so nothing follows the last one here.
    // \n, \r and \r\n each count as one end: in the text above, the \r after b closes b and the
    // \r\n after it closes an empty line.
    QCOMPARE(TEntryList::FromLines("x\r\n\r\n").ToList(), (QByteArrayList{"x", ""}));
}

QTEST_MAIN(tst_ImageListView)
#include "tst_ImageListView.moc"
