// tst_ListBoxOnChangeU.cpp - the reorderable list box: change events, partners, drops, drags.
#include "ListBoxOnChangeU.h"

#include "PlatformError.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// A copy of the entries in list order, as raw bytes, so a single comparison checks both content
// and order.
QByteArrayList Texts(const TListBox& list) {
    return list.Items().StringList();
}

// The entry's centre, or a point below the last entry for -1.
QPoint PointOf(const TListBox& list, int index) {
    // The result is in viewport coordinates. The -1 case starts from the last entry's rectangle,
    // so the list must hold at least one entry; the test with an empty list passes fixed points
    // instead.
    if (index >= 0) {
        return list.ItemRect(index).center();
    }
    const QRect last = list.ItemRect(list.Items().Count() - 1);
    return QPoint(last.center().x(), last.bottom() + 20);
}

// Drives a drag with the left button from `from` on `source` to `to` on `target` (both in
// viewport coordinates), in several movements, then releases.
void DragWithMouse(TListBox& source, QPoint from, QWidget& target, QPoint to) {
    // Every event goes to the source's viewport, even when the pointer is over the target, because
    // a widget keeps receiving the mouse while a button pressed on it is held.
    QWidget* viewport = source.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // The end is converted through global coordinates into the source's own, so it may lie outside
    // the source's rectangle when the target is another widget.
    const QPoint end = viewport->mapFromGlobal(target.mapToGlobal(to));
    for (int step = 1; step <= 4; ++step) {
        // Quarter steps, the last of them exactly on the end: a drag of (4, 4) visits (1, 1), (2,
        // 2), (3, 3) and (4, 4). The path therefore never goes further than the distance a test
        // asks for, which the threshold test relies on.
        QTest::mouseMove(viewport, from + (end - from) * step / 4);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
}

} // namespace

// Each test gets two lists of four entries and a label side by side in a real, visible window.
// Some tests call DragOver and DragDrop directly to pin down the rules of a drop; others send
// mouse and key events and so cover the way from a press to the drop. Signal spies count the
// events, and are mostly created after the set-up, since writing the selection raises Change too.
class tst_ListBoxOnChangeU : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void StartsWithoutPartnerInManualMode();
    void ItemIndexWriteAlwaysRaisesChange();
    void ActiveStringAndObjectFollowTheSelection();
    void EntriesKeepTheirBytes();
    void InsertOutsideTheListIsRefused();
    void LinkingPartners();
    void DestroyedPartnerLeavesNoLink();
    // Qt Test calls the _data slot first, then runs the slot of the same name once per row, with
    // init() and cleanup() around every row. No row sees the links or entries of the one before.
    void DragOverAnswers_data();
    void DragOverAnswers();
    void DropWithinOneList_data();
    void DropWithinOneList();
    void DropCarriesTheObject();
    void DropBetweenTwoLists_data();
    void DropBetweenTwoLists();
    void DropFromEmptyListMovesNothing();
    void PressRaisesChangeOnlyWhenSelectionMoves();
    void KeysRaiseChangeOnlyWhenSelectionMoves();
    void ManualModeSweepRaisesChangeOnEveryMovement();
    void AutomaticModeMovementsRaiseNothing();
    void ClickWithinThresholdOnlySelects();
    void MouseDragReordersTheList();
    void MouseDragIntoPartnerList();
    void ReleaseOverRefusingControlChangesNothing();
    void EscapeCancelsTheDrag();
    void DragScrollsALongListAtItsEdge();

  private:
    // Owns the three widgets below as its children; the plain pointers are valid only from init()
    // to cleanup().
    std::unique_ptr<QWidget> window;
    TListBox* first = nullptr;
    TListBox* second = nullptr;
    QLabel* other = nullptr;
};

void tst_ListBoxOnChangeU::init() {
    window = std::make_unique<QWidget>();
    auto* layout = new QHBoxLayout(window.get());
    first = new TListBox(window.get());
    second = new TListBox(window.get());
    other = new QLabel(QStringLiteral("no drops here"), window.get());
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(other);
    // The two lists share no letter, so an entry that has moved can be told from those that were
    // there before.
    first->Items().AddStrings({"A", "B", "C", "D"});
    second->Items().AddStrings({"W", "X", "Y", "Z"});
    window->resize(600, 240);
    window->show();
    // The tests take entry rectangles and map points between widgets, so the layout must be in
    // effect and the window on screen before they begin.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void tst_ListBoxOnChangeU::cleanup() {
    // Deletes the lists and the label along with the window.
    window.reset();
    // Nothing a test or a drag opened may stay behind as a top-level widget. The check keeps
    // processing events while it waits, so deferred deletions get their turn.
    QTRY_COMPARE(QApplication::topLevelWidgets().size(), 0);
}

void tst_ListBoxOnChangeU::StartsWithoutPartnerInManualMode() {
    // A list of its own, as the ones from init() already hold entries.
    TListBox list;
    QVERIFY(list.AllowInternalDrag());
    QCOMPARE(list.DragDropListBox(), nullptr);
    QCOMPARE(list.DragMode(), TListBox::TDragMode::Manual);
    QCOMPARE(list.ItemIndex(), -1);
}

void tst_ListBoxOnChangeU::ItemIndexWriteAlwaysRaisesChange() {
    QSignalSpy changes(first, &TListBox::Change);
    QSignalSpy clicks(first, &TListBox::Click);
    // Repeats of 2 and of -1 show that writing the same value still counts. 7 is outside the valid
    // 0 to 3, so it reads back as -1, and it raises Change as well.
    const int writes[] = {2, 2, -1, -1, 7};
    const int expected[] = {2, 2, -1, -1, -1};
    for (size_t i = 0; i < std::size(writes); ++i) {
        first->SetItemIndex(writes[i]);
        QCOMPARE(first->ItemIndex(), expected[i]);
        // Exactly one Change per write: after the fifth write the count is 5.
        QCOMPARE(changes.size(), int(i) + 1);
        QCOMPARE(changes.last().at(0).value<TListBox*>(), first);
    }
    QCOMPARE(clicks.size(), 0); // the program's writes are not the user's clicks
}

void tst_ListBoxOnChangeU::ActiveStringAndObjectFollowTheSelection() {
    // With nothing selected the string is empty and the object is an invalid QVariant; an entry
    // added without an object gives an invalid one too, as "A" shows below.
    QCOMPARE(first->ActiveString(), QByteArray());
    QVERIFY(!first->ActiveObject().isValid());
    first->Items().Insert(1, "with object", QVariant(42));
    first->SetItemIndex(1);
    QCOMPARE(first->ActiveString(), QByteArray("with object"));
    QCOMPARE(first->ActiveObject(), QVariant(42));
    first->SetItemIndex(0);
    QCOMPARE(first->ActiveString(), QByteArray("A"));
    QVERIFY(!first->ActiveObject().isValid());
}

void tst_ListBoxOnChangeU::EntriesKeepTheirBytes() {
    // The space and the dot also end the two hex escapes, which would otherwise take in any hex
    // digits that follow.
    const QByteArray latin1Name("/tmp/caf\xe9 \xff.jpg"); // not UTF-8
    first->Items().Clear();
    first->Items().Add(latin1Name);
    QCOMPARE(first->Items().Strings(0), latin1Name);
    QCOMPARE(first->Items().StringList(), QByteArrayList{latin1Name});
    const QModelIndex row = first->model()->index(0, 0);
    // The display text is decoded for the reader and need not convert back to the same bytes, so
    // the exact name has a role of its own. Code that opens files has to use the bytes.
    QCOMPARE(row.data(Qt::DisplayRole).toString(), QFile::decodeName(latin1Name));
    QCOMPARE(row.data(TListBoxItems::BytesRole).toByteArray(), latin1Name);
}

void tst_ListBoxOnChangeU::InsertOutsideTheListIsRefused() {
    // Four entries allow insertion at 0 to 4, where 4 appends; reading allows only 0 to 3. Both
    // sides of each upper limit matter here: Insert(4) works while Insert(5) and Strings(4) throw.
    QVERIFY_THROWS_EXCEPTION(EPlatformError, first->Items().Insert(5, "E"));
    QVERIFY_THROWS_EXCEPTION(EPlatformError, first->Items().Insert(-1, "E"));
    QVERIFY_THROWS_EXCEPTION(EPlatformError, first->Items().Strings(4));
    first->Items().Insert(4, "E");
    // Also shows that the refused calls left no entry behind.
    QCOMPARE(Texts(*first), (QByteArrayList{"A", "B", "C", "D", "E"}));
}

void tst_ListBoxOnChangeU::LinkingPartners() {
    // A child of the window, but destroyed first, at the end of this function, which takes it out
    // of the window's children.
    TListBox third(window.get());
    using Mode = TListBox::TDragMode;

    // Linking sets both sides and both drag modes.
    first->SetDragDropListBox(second);
    QCOMPARE(first->DragDropListBox(), second);
    QCOMPARE(second->DragDropListBox(), first);
    QCOMPARE(first->DragMode(), Mode::Automatic);
    QCOMPARE(second->DragMode(), Mode::Automatic);

    // A new partner does not unlink the former one.
    first->SetDragDropListBox(&third);
    QCOMPARE(first->DragDropListBox(), &third);
    QCOMPARE(third.DragDropListBox(), first);
    QCOMPARE(second->DragDropListBox(), first);
    QCOMPARE(second->DragMode(), Mode::Automatic);

    // None: manual mode here, nothing else changes.
    first->SetDragDropListBox(nullptr);
    QCOMPARE(first->DragDropListBox(), nullptr);
    QCOMPARE(first->DragMode(), Mode::Manual);
    QCOMPARE(third.DragDropListBox(), first);
    QCOMPARE(third.DragMode(), Mode::Automatic);

    // Its own partner.
    first->SetDragDropListBox(first);
    QCOMPARE(first->DragDropListBox(), first);
    QCOMPARE(first->DragMode(), Mode::Automatic);
}

void tst_ListBoxOnChangeU::DestroyedPartnerLeavesNoLink() {
    auto partner = std::make_unique<TListBox>();
    first->SetDragDropListBox(partner.get());
    // The partner dies while linked. The link must then read as null, not as a pointer to the
    // destroyed list.
    partner.reset();
    QCOMPARE(first->DragDropListBox(), nullptr);
    QVERIFY(!first->DragOver(first, {})); // no partner: the refused platform answer stands
}

void tst_ListBoxOnChangeU::DragOverAnswers_data() {
    // The rows spell out one rule. Without a partner the handler decides, and without a handler
    // the answer is no. With a partner the handler has no say: the partner is accepted, the list
    // itself only if internal drags are allowed, and any other source is refused.
    QTest::addColumn<QString>("partner"); // "none", "self", "second"
    QTest::addColumn<bool>("allowInternal");
    QTest::addColumn<QString>("handler"); // "none", "accepts", "refuses"
    QTest::addColumn<QString>("source");  // "first", "second", "other"
    QTest::addColumn<bool>("accepted");

    QTest::newRow("no partner, no handler") << "none" << true << "none"
                                            << "first" << false;
    QTest::newRow("no partner, handler accepts") << "none" << true << "accepts"
                                                 << "other" << true;
    QTest::newRow("no partner, handler refuses") << "none" << true << "refuses"
                                                 << "first" << false;
    QTest::newRow("self, internal on") << "self" << true << "none"
                                       << "first" << true;
    // Internal drags are off, yet the list accepts itself, because here the source is also the
    // partner.
    QTest::newRow("self, internal off") << "self" << false << "none"
                                        << "first" << true;
    QTest::newRow("self, other source") << "self" << true << "accepts"
                                        << "other" << false;
    QTest::newRow("paired, internal on") << "second" << true << "none"
                                         << "first" << true;
    // The accepting handler is there to show that it cannot overrule the switch once a partner is
    // set.
    QTest::newRow("paired, internal off") << "second" << false << "accepts"
                                          << "first" << false;
    QTest::newRow("paired, from partner") << "second" << false << "none"
                                          << "second" << true;
    QTest::newRow("paired, other source") << "second" << true << "accepts"
                                          << "other" << false;
}

void tst_ListBoxOnChangeU::DragOverAnswers() {
    QFETCH(QString, partner);
    QFETCH(bool, allowInternal);
    QFETCH(QString, handler);
    QFETCH(QString, source);
    QFETCH(bool, accepted);

    if (partner == "self") {
        first->SetDragDropListBox(first);
    } else if (partner == "second") {
        first->SetDragDropListBox(second);
    }
    first->SetAllowInternalDrag(allowInternal);
    if (handler != "none") {
        const bool answer = handler == "accepts";
        // The answer is captured by value, since the handler is called after this block has ended.
        first->OnDragOver = [answer](TListBox*, QObject*, QPoint) { return answer; };
    }
    // The casts give all branches one type; a list pointer and a label pointer have no common type
    // that the conditional operator would find by itself.
    QObject* sourceObject = source == "first"    ? static_cast<QObject*>(first)
                            : source == "second" ? static_cast<QObject*>(second)
                                                 : static_cast<QObject*>(other);
    QCOMPARE(first->DragOver(sourceObject, PointOf(*first, 0)), accepted);
}

void tst_ListBoxOnChangeU::DropWithinOneList_data() {
    // The dragged entry ends up at the index the drop target had before the move. A onto C: the
    // index is 2, taking A out leaves B, C, D, and inserting at 2 gives B, C, A, D. D onto B: the
    // index is 1, and A, B, C becomes A, D, B, C.
    QTest::addColumn<int>("dragged");
    QTest::addColumn<int>("droppedOn"); // -1: below the last entry
    QTest::addColumn<QByteArrayList>("order");

    QTest::newRow("A onto C") << 0 << 2 << QByteArrayList{"B", "C", "A", "D"};
    QTest::newRow("D onto B") << 3 << 1 << QByteArrayList{"A", "D", "B", "C"};
    QTest::newRow("B below the last") << 1 << -1 << QByteArrayList{"A", "C", "D", "B"};
    QTest::newRow("C onto itself") << 2 << 2 << QByteArrayList{"A", "B", "C", "D"};
    // Index 3 is the end of the list once B is out, so this gives the same order as a drop below
    // the last entry.
    QTest::newRow("B onto D, the last") << 1 << 3 << QByteArrayList{"A", "C", "D", "B"};
    QTest::newRow("D onto A, the first") << 3 << 0 << QByteArrayList{"D", "A", "B", "C"};
}

void tst_ListBoxOnChangeU::DropWithinOneList() {
    QFETCH(int, dragged);
    QFETCH(int, droppedOn);
    QFETCH(QByteArrayList, order);

    first->SetDragDropListBox(first);
    // A drop moves the selected entry, so this write chooses what is dragged. It comes before the
    // spies because it raises a Change of its own.
    first->SetItemIndex(dragged);
    QSignalSpy changes(first, &TListBox::Change);
    QSignalSpy drops(first, &TListBox::DragDropped);
    const QPoint point = PointOf(*first, droppedOn);
    first->DragDrop(first, point.x(), point.y());

    QCOMPARE(Texts(*first), order);
    // The moved entry does not stay selected. Both counts are 1 in every row, even for C dropped
    // onto itself, where the order stays the same.
    QCOMPARE(first->ItemIndex(), -1);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(drops.size(), 1);
}

void tst_ListBoxOnChangeU::DropCarriesTheObject() {
    first->Items().Clear();
    const QByteArrayList names{"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) {
        // Objects 100 to 103 belong to A to D. Moving A behind C must give 101, 102, 100, 103; a
        // move that carried only the text would leave them in their old order.
        first->Items().Add(names[i], QVariant(100 + i));
    }
    first->SetItemIndex(0);
    const QPoint point = PointOf(*first, 2);
    first->DragDrop(first, point.x(), point.y());
    const QByteArrayList order{"B", "C", "A", "D"};
    const int objects[] = {101, 102, 100, 103};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(first->Items().Strings(i), order[i]);
        QCOMPARE(first->Items().Objects(i), QVariant(objects[i]));
    }
}

void tst_ListBoxOnChangeU::DropBetweenTwoLists_data() {
    QTest::addColumn<int>("droppedOn");
    QTest::addColumn<QByteArrayList>("target");

    // Nothing leaves the target list, so the entry goes in right before the one it was dropped on:
    // onto index 2, which is Y, B lands between X and Y.
    QTest::newRow("onto entry 2") << 2 << QByteArrayList{"W", "X", "B", "Y", "Z"};
    QTest::newRow("onto entry 0") << 0 << QByteArrayList{"B", "W", "X", "Y", "Z"};
    QTest::newRow("below the last") << -1 << QByteArrayList{"W", "X", "Y", "Z", "B"};
}

void tst_ListBoxOnChangeU::DropBetweenTwoLists() {
    QFETCH(int, droppedOn);
    QFETCH(QByteArrayList, target);

    first->SetDragDropListBox(second);
    first->SetItemIndex(1);  // B
    second->SetItemIndex(3); // Z keeps the selection wherever it moves
    QSignalSpy sourceChanges(first, &TListBox::Change);
    QSignalSpy targetChanges(second, &TListBox::Change);
    // Asks first, as a real drag would, whether the target accepts this source.
    QVERIFY(second->DragOver(first, PointOf(*second, droppedOn)));
    const QPoint point = PointOf(*second, droppedOn);
    second->DragDrop(first, point.x(), point.y());

    QCOMPARE(Texts(*first), (QByteArrayList{"A", "C", "D"}));
    QCOMPARE(Texts(*second), target);
    QCOMPARE(first->ItemIndex(), -1);
    // Compared by text, as the index depends on the row: Z moves from 3 to 4 when B lands before
    // it and stays at 3 when B lands below.
    QCOMPARE(second->ActiveString(), QByteArray("Z"));
    // Only the receiving list raises Change, although the source loses both an entry and its
    // selection. A handler that must know about departures cannot rely on the source's Change.
    QCOMPARE(sourceChanges.size(), 0);
    QCOMPARE(targetChanges.size(), 1);
}

void tst_ListBoxOnChangeU::DropFromEmptyListMovesNothing() {
    first->Items().Clear();
    first->SetDragDropListBox(first);
    QSignalSpy changes(first, &TListBox::Change);
    QSignalSpy drops(first, &TListBox::DragDropped);
    // Fixed points, as there is no entry to aim at. The drag still starts and ends in a drop,
    // which is reported with one DragDropped and one Change although no entry moves.
    DragWithMouse(*first, QPoint(20, 20), *first->viewport(), QPoint(20, 60));
    QCOMPARE(first->Items().Count(), 0);
    QCOMPARE(drops.size(), 1);
    QCOMPARE(changes.size(), 1);
}

void tst_ListBoxOnChangeU::PressRaisesChangeOnlyWhenSelectionMoves() {
    // The rule is the same with dragging off and on. The spies are created anew in each round,
    // after the selection is back at 1, so the counts start from zero.
    for (bool automatic : {false, true}) {
        first->SetDragDropListBox(automatic ? first : nullptr);
        first->SetItemIndex(1);
        QSignalSpy changes(first, &TListBox::Change);
        QSignalSpy clicks(first, &TListBox::Click);
        // Entry 1 is already selected, so a press on it raises neither signal.
        QTest::mouseClick(first->viewport(), Qt::LeftButton, {}, PointOf(*first, 1));
        QCOMPARE(changes.size(), 0);
        QCOMPARE(clicks.size(), 0);
        QTest::mouseClick(first->viewport(), Qt::LeftButton, {}, PointOf(*first, 3));
        QCOMPARE(first->ItemIndex(), 3);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(clicks.size(), 1);
        // Below the last entry there is none to select.
        QTest::mouseClick(first->viewport(), Qt::LeftButton, {}, PointOf(*first, -1));
        QCOMPARE(first->ItemIndex(), 3);
        QCOMPARE(changes.size(), 1);
    }
}

void tst_ListBoxOnChangeU::KeysRaiseChangeOnlyWhenSelectionMoves() {
    first->setFocus();
    first->SetItemIndex(0);
    QSignalSpy changes(first, &TListBox::Change);
    QSignalSpy clicks(first, &TListBox::Click);
    // Already at the first entry: the key has nowhere to go, so nothing is raised.
    QTest::keyClick(first, Qt::Key_Up);
    QCOMPARE(first->ItemIndex(), 0);
    QCOMPARE(changes.size(), 0);
    QTest::keyClick(first, Qt::Key_Down);
    QCOMPARE(first->ItemIndex(), 1);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(clicks.size(), 1);
    // End passes over entry 2 on its way from 1 to 3 but raises one Change, not one per entry.
    QTest::keyClick(first, Qt::Key_End);
    QCOMPARE(first->ItemIndex(), 3);
    QCOMPARE(changes.size(), 2);
    QTest::keyClick(first, Qt::Key_Down);
    QCOMPARE(changes.size(), 2);
}

void tst_ListBoxOnChangeU::ManualModeSweepRaisesChangeOnEveryMovement() {
    QCOMPARE(first->DragMode(), TListBox::TDragMode::Manual);
    QWidget* viewport = first->viewport();
    QSignalSpy changes(first, &TListBox::Change);
    QTest::mousePress(viewport, Qt::LeftButton, {}, PointOf(*first, 0));
    QCOMPARE(changes.size(), 1);
    // In manual mode Change follows the mouse, not the selection: the count goes from 1 to 2
    // although entry 0 stays selected.
    QTest::mouseMove(viewport, PointOf(*first, 0) + QPoint(3, 0)); // same entry
    QCOMPARE(changes.size(), 2);
    QTest::mouseMove(viewport, PointOf(*first, 2));
    QCOMPARE(first->ItemIndex(), 2); // the selection follows the held button
    QCOMPARE(changes.size(), 3);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, PointOf(*first, 2));
    QCOMPARE(changes.size(), 3);
    QCOMPARE(Texts(*first), (QByteArrayList{"A", "B", "C", "D"})); // no drag in manual mode
}

void tst_ListBoxOnChangeU::AutomaticModeMovementsRaiseNothing() {
    first->SetDragDropListBox(first);
    QWidget* viewport = first->viewport();
    QSignalSpy changes(first, &TListBox::Change);
    QTest::mousePress(viewport, Qt::LeftButton, {}, PointOf(*first, 0));
    QCOMPARE(changes.size(), 1);
    // The first movement stays below the drag threshold and the second goes beyond it, so neither
    // the wait for a drag nor its start may raise Change.
    QTest::mouseMove(viewport, PointOf(*first, 0) + QPoint(2, 1));
    QTest::mouseMove(viewport, PointOf(*first, 0) + QPoint(40, 1));
    QCOMPARE(changes.size(), 1);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, PointOf(*first, 0) + QPoint(40, 1));
    QCOMPARE(first->ItemIndex(), -1); // dropped onto itself: same order, nothing selected
    // One Change from the press and one from the drop.
    QCOMPARE(changes.size(), 2);
}

void tst_ListBoxOnChangeU::ClickWithinThresholdOnlySelects() {
    first->SetDragDropListBox(first);
    QSignalSpy drops(first, &TListBox::DragDropped);
    const QPoint from = PointOf(*first, 0);
    // Each axis is taken separately: 4 and 4 stay below 5, although the straight distance is about
    // 5.7. The gesture remains a click that selects entry 0.
    DragWithMouse(*first, from, *first->viewport(), from + QPoint(4, 4));
    QCOMPARE(drops.size(), 0);
    QCOMPARE(first->ItemIndex(), 0);
    QCOMPARE(Texts(*first), (QByteArrayList{"A", "B", "C", "D"}));
    // Five pixels in one direction are enough.
    DragWithMouse(*first, from, *first->viewport(), from + QPoint(0, 5));
    QCOMPARE(drops.size(), 1);
}

void tst_ListBoxOnChangeU::MouseDragReordersTheList() {
    first->SetDragDropListBox(first);
    DragWithMouse(*first, PointOf(*first, 0), *first->viewport(), PointOf(*first, 2));
    QCOMPARE(Texts(*first), (QByteArrayList{"B", "C", "A", "D"}));
    QCOMPARE(first->ItemIndex(), -1);
    QVERIFY(!first->Dragging());
    // The override cursor applies to the whole application, so one left behind would show over
    // every window.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    // The order is now B, C, A, D, so index 1 is C, and dropping it below the last entry gives B,
    // A, D, C.
    DragWithMouse(*first, PointOf(*first, 1), *first->viewport(), PointOf(*first, -1));
    QCOMPARE(Texts(*first), (QByteArrayList{"B", "A", "D", "C"}));
}

void tst_ListBoxOnChangeU::MouseDragIntoPartnerList() {
    first->SetDragDropListBox(second);
    QSignalSpy targetChanges(second, &TListBox::Change);
    // No selection is written beforehand: the press itself selects B, and that is what the drop
    // moves.
    DragWithMouse(*first, PointOf(*first, 1), *second->viewport(), PointOf(*second, 2));
    QCOMPARE(Texts(*first), (QByteArrayList{"A", "C", "D"}));
    QCOMPARE(Texts(*second), (QByteArrayList{"W", "X", "B", "Y", "Z"}));
    QCOMPARE(targetChanges.size(), 1);
    // Back again, below the last entry of the first list.
    DragWithMouse(*second, PointOf(*second, 2), *first->viewport(), PointOf(*first, -1));
    QCOMPARE(Texts(*first), (QByteArrayList{"A", "C", "D", "B"}));
}

void tst_ListBoxOnChangeU::ReleaseOverRefusingControlChangesNothing() {
    // An unpaired second list and a label refuse; with a different partner and no
    // internal drags, the list refuses itself.
    first->SetDragDropListBox(first);
    QSignalSpy changes(second, &TListBox::Change);
    // The first list is its own partner, so it can start a drag, but the second list has neither
    // partner nor handler and refuses it.
    DragWithMouse(*first, PointOf(*first, 0), *second->viewport(), PointOf(*second, 1));
    DragWithMouse(*first, PointOf(*first, 0), *other, other->rect().center());
    TListBox third(window.get());
    first->SetDragDropListBox(&third);
    first->SetAllowInternalDrag(false);
    DragWithMouse(*first, PointOf(*first, 0), *first->viewport(), PointOf(*first, 2));
    // Checked once after all three drags; an entry moved by any of them would show up here.
    QCOMPARE(Texts(*first), (QByteArrayList{"A", "B", "C", "D"}));
    QCOMPARE(Texts(*second), (QByteArrayList{"W", "X", "Y", "Z"}));
    QCOMPARE(changes.size(), 0);
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void tst_ListBoxOnChangeU::EscapeCancelsTheDrag() {
    first->SetDragDropListBox(first);
    QWidget* viewport = first->viewport();
    first->setFocus();
    QTest::mousePress(viewport, Qt::LeftButton, {}, PointOf(*first, 0));
    // Two movements well beyond the threshold, so the drag is under way before Escape is pressed.
    QTest::mouseMove(viewport, PointOf(*first, 1));
    QTest::mouseMove(viewport, PointOf(*first, 2));
    QVERIFY(first->Dragging());
    QVERIFY(QGuiApplication::overrideCursor() != nullptr);
    QTest::keyClick(first, Qt::Key_Escape);
    QVERIFY(!first->Dragging());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    // The button is still down after Escape. Letting it go over entry 2 must not complete the drop
    // that was cancelled.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, PointOf(*first, 2));
    QCOMPARE(Texts(*first), (QByteArrayList{"A", "B", "C", "D"}));
}

void tst_ListBoxOnChangeU::DragScrollsALongListAtItsEdge() {
    QByteArrayList many;
    for (int i = 0; i < 500; ++i) {
        many.append(QByteArray::number(i));
    }
    first->Items().SetStrings(many);
    first->SetDragDropListBox(first);
    QWidget* viewport = first->viewport();
    const QPoint from = PointOf(*first, 0);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // Ten pixels start the drag while the pointer is still inside the list.
    QTest::mouseMove(viewport, from + QPoint(0, 10));
    // Past the bottom edge: the list scrolls, faster than one entry per tick.
    QTest::mouseMove(viewport, QPoint(from.x(), viewport->height() + 40));
    // No further mouse event is sent, so the list has to keep scrolling by itself while the
    // pointer rests past the edge.
    QTRY_VERIFY(first->verticalScrollBar()->value() > 100);
    const QPoint middle(from.x(), viewport->height() / 2);
    QTest::mouseMove(viewport, middle);
    const int value = first->verticalScrollBar()->value();
    QTest::qWait(200);
    QCOMPARE(first->verticalScrollBar()->value(), value); // away from the edges it stops
    // Read before the release, because the drop rearranges the entries. If this were 150, taking
    // out "0" and inserting it at 150 would put it exactly there, and "1" would move up to index
    // 0.
    const int target = first->ItemAtPos(middle);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, middle);
    QCOMPARE(first->Items().Strings(target), QByteArray("0"));
    QCOMPARE(first->Items().Strings(0), QByteArray("1"));
}

// Supplies main() with an application object. The moc output is included below because the class
// with Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(tst_ListBoxOnChangeU)
#include "tst_ListBoxOnChangeU.moc"
