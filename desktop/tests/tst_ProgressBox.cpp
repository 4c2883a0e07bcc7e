// tst_ProgressBox.cpp - a job's progress box: its two shapes, steps and bytes on the bar, and
// Cancel.
#include "export/ProgressBox.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <climits>
#include <memory>

Q_DECLARE_METATYPE(TProgressShape)

class tst_ProgressBox : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<QWidget> window;
    TProgressBox* box = nullptr;

    template <typename T> T* Part(const char* name) const {
        T* part = box->findChild<T*>(QString::fromLatin1(name));
        if (part == nullptr) {
            qFatal("no part %s", name);
        }
        return part;
    }

    // A box of `shape` in a window of its own, shown.
    void ShowBox(TProgressShape shape) {
        window = std::make_unique<QWidget>();
        box = new TProgressBox(shape, window.get());
        box->resize(box->sizeHint());
        window->resize(box->sizeHint());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

  private slots:
    void cleanup() {
        window.reset();
        box = nullptr;
        QTRY_COMPARE(QApplication::topLevelWidgets().size(), 0);
    }

    // In a status bar the parts stand side by side, the bar a list row high and without its
    // percentage; in a window of their own one above the other, the bar at least 300 pixels
    // wide with its percentage, Cancel at the right.
    void Shapes_data() {
        QTest::addColumn<TProgressShape>("shape");
        QTest::addColumn<bool>("sideBySide");
        QTest::addColumn<bool>("percentage");
        QTest::addColumn<int>("barMaximumHeight");
        QTest::addColumn<int>("barMinimumWidth");
        QTest::newRow("status bar row") << TProgressShape::StatusBarRow << true << false << 13 << 0;
        QTest::newRow("window column")
            << TProgressShape::WindowColumn << false << true << QWIDGETSIZE_MAX << 300;
    }

    void Shapes() {
        QFETCH(TProgressShape, shape);
        QFETCH(bool, sideBySide);
        QFETCH(bool, percentage);
        QFETCH(int, barMaximumHeight);
        QFETCH(int, barMinimumWidth);
        ShowBox(shape);
        box->ShowSteps(QStringLiteral("Page 1 of 2"), 1, 2);
        auto* text = Part<QLabel>("progressText");
        auto* bar = Part<QProgressBar>("progressBar");
        auto* cancel = Part<QPushButton>("cancelJobButton");
        QCOMPARE(bar->isTextVisible(), percentage);
        QCOMPARE(bar->maximumHeight(), barMaximumHeight);
        QCOMPARE(bar->minimumWidth(), barMinimumWidth);
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(box->CancelButton(), cancel);
        // No margins of its own: the status bar or the window around it gives them.
        QCOMPARE(text->geometry().left(), 0);
        if (sideBySide) {
            QVERIFY(text->geometry().right() < bar->geometry().left());
            QVERIFY(bar->geometry().right() < cancel->geometry().left());
            QCOMPARE(cancel->geometry().right(), box->width() - 1);
        } else {
            QVERIFY(text->geometry().bottom() < bar->geometry().top());
            QVERIFY(bar->geometry().bottom() < cancel->geometry().top());
            QCOMPARE(cancel->geometry().right(), box->width() - 1);
            QCOMPARE(bar->width(), box->width());
        }
        // What a screen reader hears of each part.
        const std::pair<QWidget*, const char*> names[] = {
            {box, "Progress"}, {text, "Progress text"}, {bar, "Progress bar"}, {cancel, "Cancel"}};
        for (const auto& [part, name] : names) {
            QCOMPARE(QAccessible::queryAccessibleInterface(part)->text(QAccessible::Name),
                     QString::fromLatin1(name));
        }
    }

    void StepsShowOnTheBar() {
        ShowBox(TProgressShape::WindowColumn);
        box->ShowSteps(QStringLiteral("Page 4 of 8"), 4, 8);
        QCOMPARE(Part<QLabel>("progressText")->text(), QStringLiteral("Page 4 of 8"));
        QCOMPARE(Part<QProgressBar>("progressBar")->minimum(), 0);
        QCOMPARE(Part<QProgressBar>("progressBar")->maximum(), 8);
        QCOMPARE(Part<QProgressBar>("progressBar")->value(), 4);
        QCOMPARE(Part<QProgressBar>("progressBar")->text(), QStringLiteral("50%"));
    }

    // Bytes count in whole KiB, one more than the total holds, so that the bar never reads
    // full before the end and no size overflows its range.
    void BytesShowInKiB_data() {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("maximum");
        QTest::newRow("empty") << qint64(0) << qint64(0) << 0 << 1;
        QTest::newRow("under 1 KiB") << qint64(1000) << qint64(1023) << 0 << 1;
        QTest::newRow("halfway") << qint64(5 * 1024) << qint64(10 * 1024) << 5 << 11;
        QTest::newRow("all of it") << qint64(10 * 1024) << qint64(10 * 1024) << 10 << 11;
        QTest::newRow("beyond the int range")
            << qint64(1024) << qint64(8) * 1024 * 1024 * 1024 * 1024 << 1 << INT_MAX;
    }

    void BytesShowInKiB() {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(int, value);
        QFETCH(int, maximum);
        ShowBox(TProgressShape::StatusBarRow);
        box->ShowBytes(QStringLiteral("Saving the list"), done, total);
        QCOMPARE(Part<QLabel>("progressText")->text(), QStringLiteral("Saving the list"));
        QCOMPARE(Part<QProgressBar>("progressBar")->maximum(), maximum);
        QCOMPARE(Part<QProgressBar>("progressBar")->value(), value);
    }

    // Cancel tells the caller each time it is clicked, until it is turned off.
    void CancelSignalsUntilTurnedOff() {
        ShowBox(TProgressShape::StatusBarRow);
        QSignalSpy cancelled(box, &TProgressBox::CancelClicked);
        auto* cancel = Part<QPushButton>("cancelJobButton");
        QTest::mouseClick(cancel, Qt::LeftButton);
        QCOMPARE(cancelled.size(), 1);
        box->EnableCancel(false);
        QVERIFY(!cancel->isEnabled());
        QTest::mouseClick(cancel, Qt::LeftButton);
        QCOMPARE(cancelled.size(), 1);
        box->EnableCancel(true);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QCOMPARE(cancelled.size(), 2);
    }
};

QTEST_MAIN(tst_ProgressBox)
#include "tst_ProgressBox.moc"
