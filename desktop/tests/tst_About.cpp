// tst_About.cpp - the About box: layout, pictures, hover feedback, links and closing.
#include "window/About.h"

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

class tst_About : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TAboutBox> box;
    QList<QUrl> opened; // what the links asked to open

    // The colour a label draws its text in: its palette's colour for its foreground role.
    QColor Shown(const char* name) const {
        const QLabel* label = Child(name);
        return label->palette().color(label->foregroundRole());
    }
    template <typename T = QLabel> T* Child(const char* name) const {
        T* child = box->findChild<T*>(QString::fromLatin1(name));
        if (child == nullptr) {
            qFatal("no child %s", name);
        }
        return child;
    }

    void ShowAndWait() {
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    }

    // Moves the pointer to `pos` of `widget` (in its own coordinates).
    static void PointAt(QWidget* widget, QPoint pos) {
        QTest::mouseMove(widget, pos);
        QCoreApplication::processEvents();
    }

    // Clicks at `pos` of `widget` through the box's window, so the click goes to whichever
    // control the window finds under the pointer, as a real one would.
    void ClickAt(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(box->windowHandle(), button, {}, widget->mapTo(box.get(), pos));
        QCoreApplication::processEvents();
    }

  private slots:
    void init() {
        box = std::make_unique<TAboutBox>();
        opened.clear();
        box->openUrl = [this](const QUrl& url) { opened.append(url); };
    }

    void cleanup() {
        box.reset();
        QTRY_COMPARE(QApplication::topLevelWidgets().size(), 0);
    }

    void startsHidden() { QVERIFY(!box->isVisible()); }

    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("image3") << "image3"
                                << "AboutBox" << QRect(128, 233, 48, 48);
        QTest::newRow("previewPanel") << "previewPanel"
                                      << "AboutBox" << QRect(9, 8, 281, 218);
        QTest::newRow("Copyright") << "Copyright"
                                   << "previewPanel" << QRect(3, 34, 273, 13);
        QTest::newRow("Comments") << "Comments"
                                  << "previewPanel" << QRect(3, 69, 273, 13);
        QTest::newRow("Image1") << "Image1"
                                << "previewPanel" << QRect(71, 95, 145, 105);
        QTest::newRow("sLabelFX1") << "sLabelFX1"
                                   << "previewPanel" << QRect(3, 0, 273, 32);
        QTest::newRow("sLabel1") << "sLabel1"
                                 << "previewPanel" << QRect(3, 53, 273, 13);
        QTest::newRow("image4") << "image4"
                                << "previewPanel" << QRect(59, 83, 168, 128);
    }

    void layout() {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        const auto* widget = box->findChild<QWidget*>(name);
        QVERIFY(widget != nullptr);
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        QCOMPARE(widget->geometry(), geometry);
        QVERIFY(widget->toolTip().isEmpty());
        // The keyboard reaches the web address and the check mark only.
        const bool takesFocus = name == "image3" || name == "Comments";
        QCOMPARE(widget->focusPolicy(), takesFocus ? Qt::StrongFocus : Qt::NoFocus);
    }

    void formIsFixedSizeDialogWithCloseButtonOnly() {
        QCOMPARE(box->objectName(), QString("AboutBox"));
        QCOMPARE(box->size(), QSize(298, 287));
        QCOMPARE(box->minimumSize(), QSize(298, 287));
        QCOMPARE(box->maximumSize(), QSize(298, 287));
        const Qt::WindowFlags flags = box->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                           Qt::WindowContextHelpButtonHint)));
        QCOMPARE(box->windowTitle(), QString("Pagelark 1.0"));
        QCOMPARE(box->font().pixelSize(), 11);
    }

    void stackingOrderPutsFrameOverLogoAndPanelOverClosePicture() {
        const QObjectList formChildren = box->children();
        QVERIFY(formChildren.indexOf(Child("image3")) <
                formChildren.indexOf(Child<QFrame>("previewPanel")));
        const QObjectList panelChildren = Child<QFrame>("previewPanel")->children();
        QStringList order;
        for (const QObject* child : panelChildren) {
            order.append(child->objectName());
        }
        QCOMPARE(order, (QStringList{"Copyright", "Comments", "Image1", "sLabelFX1", "sLabel1",
                                     "image4"}));
    }

    void panelBevelIsFourPixels() {
        const auto* panel = Child<QFrame>("previewPanel");
        QCOMPARE(panel->frameShape(), QFrame::Box);
        QCOMPARE(panel->frameShadow(), QFrame::Sunken);
        QCOMPARE(panel->frameWidth(), 4); // outer lowered 2 px, inner raised 2 px
        QVERIFY(panel->autoFillBackground());
    }

    void textsComeFromTheMakerConstants() {
        QCOMPARE(Child("sLabelFX1")->text(), QString("Pagelark 1.0"));
        QCOMPARE(Child("sLabel1")->text(), QString("Export JPG images to PDF file"));
        const QString copyright = Child("Copyright")->text();
        QVERIFY2(copyright.contains(MakerName) && copyright.contains(MakerYear),
                 qPrintable(copyright));

        // The address label reads the host name; its hint is the complete URL.
        const QUrl url(QString::fromUtf8(MakerUrl));
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QString("https"));
        QVERIFY(url.host().endsWith(".example")); // a reserved name: nothing real opens
        QCOMPARE(Child("Comments")->text(), url.host());
        QCOMPARE(Child("Comments")->property("hint").toString(), url.toString());
        QCOMPARE(Child("Image1")->property("hint").toString(), url.toString());
        QVERIFY(Child("Comments")->wordWrap());
    }

    void titleAndDescriptionFonts() {
        const QFont title = Child("sLabelFX1")->font();
        QCOMPARE(title.pixelSize(), 19);
        QVERIFY(title.bold());
        QVERIFY(qobject_cast<TsLabelFX*>(Child("sLabelFX1")) != nullptr);
        QCOMPARE(Child("sLabel1")->font().pixelSize(), 11);
        QCOMPARE(Shown("sLabel1"), box->palette().color(QPalette::WindowText));
        QVERIFY(!Child("sLabelFX1")->autoFillBackground());
        QVERIFY(!Child("sLabel1")->autoFillBackground());
    }

    // Under a dark palette the description and the address are drawn in its light text
    // colour, and the hovered address in its link colour: nothing is black on dark grey.
    void readableUnderADarkPalette() {
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(53, 53, 53));
        dark.setColor(QPalette::Button, QColor(53, 53, 53));
        dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
        dark.setColor(QPalette::Link, QColor(120, 170, 255));
        box->setPalette(dark);
        ShowAndWait();
        QCOMPARE(Shown("sLabel1"), QColor(230, 230, 230));
        QCOMPARE(Shown("Comments"), QColor(230, 230, 230));
        auto* comments = Child("Comments");
        PointAt(comments, comments->rect().center());
        QCOMPARE(Shown("Comments"), QColor(120, 170, 255));
        PointAt(box.get(), QPoint(5, 270));
        QCOMPARE(Shown("Comments"), QColor(230, 230, 230));

        // What is painted: the description's pixels include its light text colour.
        const QImage drawn = Child("sLabel1")->grab().toImage();
        bool light = false;
        for (int y = 0; y < drawn.height() && !light; ++y) {
            for (int x = 0; x < drawn.width() && !light; ++x) {
                light = QColor(drawn.pixel(x, y)).lightness() > 180;
            }
        }
        QVERIFY(light);
    }

    void pictures_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<bool>("stretched");
        QTest::newRow("close picture") << "image3" << QSize(48, 48) << true << false;
        QTest::newRow("logo") << "Image1" << QSize(147, 110) << false << false;
        QTest::newRow("frame") << "image4" << QSize(155, 115) << true << true;
    }

    void pictures() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(bool, alpha);
        QFETCH(bool, stretched);
        const auto* label = box->findChild<QLabel*>(name);
        QVERIFY(label != nullptr);
        QCOMPARE(label->pixmap().size(), size);
        QCOMPARE(label->pixmap().hasAlphaChannel(), alpha);
        QCOMPARE(label->hasScaledContents(), stretched);
    }

    void frameHasTransparentInsideAndOpaqueRing() {
        const QImage frame = Child("image4")->pixmap().toImage();
        QCOMPARE(qAlpha(frame.pixel(77, 57)), 0);  // centre
        QCOMPARE(qAlpha(frame.pixel(14, 57)), 0);  // just inside the ring
        QCOMPARE(qAlpha(frame.pixel(5, 57)), 255); // on the ring
        QCOMPARE(qAlpha(frame.pixel(0, 0)), 0);    // outside the rounded corner
    }

    void titleIsWhiteOverShadowBelowRight() {
        ShowAndWait();
        auto* title = Child("sLabelFX1");
        const QImage image = Child<QFrame>("previewPanel")->grab(title->geometry()).toImage();
        const QRgb background = image.pixel(1, image.height() - 1);
        QCOMPARE(QColor(background),
                 Child<QFrame>("previewPanel")->palette().color(QPalette::Window));

        // Weighted centres of the white letters and of the visible shadow.
        double whiteX = 0, whiteY = 0, whiteCount = 0, darkX = 0, darkY = 0, darkWeight = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (pixel == qRgb(255, 255, 255)) {
                    whiteX += x;
                    whiteY += y;
                    ++whiteCount;
                } else if (qGray(pixel) < qGray(background)) {
                    const double weight = qGray(background) - qGray(pixel);
                    darkX += weight * x;
                    darkY += weight * y;
                    darkWeight += weight;
                }
            }
        }
        QVERIFY2(whiteCount > 100, "the caption is drawn in white");
        QVERIFY2(darkWeight > 0, "a shadow is drawn");
        QVERIFY(darkX / darkWeight > whiteX / whiteCount);
        QVERIFY(darkY / darkWeight > whiteY / whiteCount);
    }

    void showsCentredOnScreen() {
        ShowAndWait();
        const QPoint centre = box->screen()->availableGeometry().center();
        QVERIFY(qAbs(box->frameGeometry().center().x() - centre.x()) <= 1);
        QVERIFY(qAbs(box->frameGeometry().center().y() - centre.y()) <= 1);
    }

    void addressTurnsBlueWithHandAndBlackAfterLeave() {
        ShowAndWait();
        auto* comments = Child("Comments");
        const QColor formText = box->palette().color(QPalette::WindowText);
        QCOMPARE(Shown("Comments"), formText);

        PointAt(comments, comments->rect().center());
        QCOMPARE(Shown("Comments"), box->palette().color(QPalette::Link));
        QCOMPARE(Shown("Comments"), QColor(0, 0, 255)); // the light palette's link colour
        QCOMPARE(comments->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!comments->font().underline());

        PointAt(box.get(), QPoint(5, 270));
        QCOMPARE(Shown("Comments"), formText);
        QCOMPARE(Shown("Comments"), QColor(0, 0, 0)); // the light palette's text colour
        QCOMPARE(comments->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(opened.isEmpty());
    }

    void logoShowsHandAlsoUnderFrameButNotOnFrameBorder() {
        ShowAndWait();
        auto* panel = Child<QFrame>("previewPanel");
        auto* logo = Child("Image1");

        // Under the frame's ring, inside the logo: the pointer reaches the logo.
        const QPoint underRing = logo->geometry().topLeft() + QPoint(2, 2);
        QCOMPARE(panel->childAt(underRing), logo);
        PointAt(panel, underRing);
        QCOMPARE(logo->cursor().shape(), Qt::PointingHandCursor);

        // On the ring outside the logo: the panel, with the default cursor.
        const QPoint outsideLogo = Child("image4")->geometry().topLeft() + QPoint(4, 60);
        QCOMPARE(panel->childAt(outsideLogo), nullptr);
        PointAt(panel, outsideLogo);
        QCOMPARE(logo->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(panel->cursor().shape(), Qt::ArrowCursor);
    }

    void linksOpenTheMakerAddressAndBoxStaysOpen_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("pos");
        QTest::newRow("address text") << "Comments" << QPoint(136, 6);
        QTest::newRow("logo centre") << "Image1" << QPoint(72, 52);
        QTest::newRow("logo under the frame ring") << "Image1" << QPoint(2, 2);
    }

    void linksOpenTheMakerAddressAndBoxStaysOpen() {
        QFETCH(QString, name);
        QFETCH(QPoint, pos);
        ShowAndWait();
        ClickAt(box->findChild<QLabel*>(name), pos);
        QCOMPARE(opened, QList<QUrl>{QUrl(QString::fromUtf8(MakerUrl))});
        QVERIFY(box->isVisible());
    }

    void otherClicksOpenNothing() {
        ShowAndWait();
        auto* panel = Child<QFrame>("previewPanel");
        ClickAt(panel, Child("image4")->pos() + QPoint(4, 60)); // the frame beside the logo
        ClickAt(Child("Copyright"), QPoint(136, 6));
        ClickAt(Child("Comments"), QPoint(136, 6), Qt::RightButton);
        // A handler ignores a sender of the wrong kind.
        box->CommentsClick(box.get());
        box->Image1Click(Child("Comments"));
        QVERIFY(opened.isEmpty());
    }

    void closePictureShiftsWhilePointerIsOnIt() {
        ShowAndWait();
        auto* close = Child("image3");
        PointAt(box.get(), QPoint(150, 255));
        QCOMPARE(close->pos(), QPoint(130, 235));
        QCOMPARE(close->cursor().shape(), Qt::PointingHandCursor);
        PointAt(box.get(), QPoint(150, 257)); // moving on it changes nothing
        QCOMPARE(close->pos(), QPoint(130, 235));

        PointAt(box.get(), QPoint(20, 255));
        QCOMPARE(close->pos(), QPoint(128, 233));
        QCOMPARE(close->cursor().shape(), Qt::ArrowCursor);
    }

    void closePictureEndsModalShowingAndBoxShowsAgainTheSame() {
        const QString title = Child("sLabelFX1")->text();
        for (int showing = 0; showing < 2; ++showing) {
            QList<QPoint> closePositions;
            QTimer::singleShot(0, box.get(), [&] {
                QVERIFY(QTest::qWaitForWindowExposed(box.get()));
                QCOMPARE(QApplication::activeModalWidget(), box.get());
                if (showing == 0) { // leaves the address black for the next showing
                    PointAt(Child("Comments"), QPoint(100, 6));
                }
                PointAt(box.get(), QPoint(5, 270));
                PointAt(Child("image3"), QPoint(24, 24));
                closePositions.append(Child("image3")->pos());
                ClickAt(Child("image3"), QPoint(24, 24));
            });
            QCOMPARE(box->exec(), int(QDialog::Rejected));
            QVERIFY(!box->isVisible());
            // Closed under the pointer: the picture is back in place, not left shifted.
            closePositions.append(Child("image3")->pos());
            QCOMPARE(closePositions, (QList<QPoint>{QPoint(130, 235), QPoint(128, 233)}));
            QCOMPARE(Child("sLabelFX1")->text(), title);
            QCOMPARE(Shown("Comments"), box->palette().color(QPalette::WindowText));
        }
        QVERIFY(opened.isEmpty());
    }

    // The box from the keyboard alone: the check mark has the focus when it shows, Tab
    // reaches the web address; Escape always closes, Enter and Space act on the focus.
    void keyboard_data() {
        QTest::addColumn<int>("tabs"); // Tab presses after showing
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Escape") << 0 << int(Qt::Key_Escape) << "image3" << true << false;
        QTest::newRow("Escape on the address")
            << 1 << int(Qt::Key_Escape) << "Comments" << true << false;
        QTest::newRow("Enter") << 0 << int(Qt::Key_Return) << "image3" << true << false;
        QTest::newRow("keypad Enter") << 0 << int(Qt::Key_Enter) << "image3" << true << false;
        QTest::newRow("Space on the check mark")
            << 0 << int(Qt::Key_Space) << "image3" << true << false;
        QTest::newRow("Enter on the address")
            << 1 << int(Qt::Key_Return) << "Comments" << false << true;
        QTest::newRow("Space on the address")
            << 1 << int(Qt::Key_Space) << "Comments" << false << true;
        QTest::newRow("Tab goes round") << 2 << int(Qt::Key_Return) << "image3" << true << false;
    }

    void keyboard() {
        QFETCH(int, tabs);
        QFETCH(int, key);
        QFETCH(QString, focused);
        QFETCH(bool, closes);
        QFETCH(bool, opens);
        ShowAndWait();
        box->activateWindow();
        QTRY_VERIFY(Child("image3")->hasFocus());
        for (int k = 0; k < tabs; ++k) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(box->isVisible(), !closes);
        QCOMPARE(opened, opens ? QList<QUrl>{QUrl(QString::fromUtf8(MakerUrl))} : QList<QUrl>{});
    }

    // What a screen reader sees: the check mark is a button named Close whose press closes
    // the box, the address a link whose press opens it.
    void accessibleRolesAndNames() {
        ShowAndWait();
        QAccessibleInterface* close = QAccessible::queryAccessibleInterface(Child("image3"));
        QVERIFY(close != nullptr);
        QCOMPARE(close->role(), QAccessible::Button);
        QCOMPARE(close->text(QAccessible::Name), QStringLiteral("Close"));
        QVERIFY(close->state().focusable);
        QAccessibleInterface* link = QAccessible::queryAccessibleInterface(Child("Comments"));
        QVERIFY(link != nullptr);
        QCOMPARE(link->role(), QAccessible::Link);
        QCOMPARE(link->text(QAccessible::Name), QStringLiteral("Web address"));
        QVERIFY(link->state().focusable);

        link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened, QList<QUrl>{QUrl(QString::fromUtf8(MakerUrl))});
        QVERIFY(box->isVisible());
        close->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(!box->isVisible());
    }
};

QTEST_MAIN(tst_About)
#include "tst_About.moc"
