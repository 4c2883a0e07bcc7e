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

// Exercises a live TAboutBox the way a user, a keyboard or a screen reader would, and checks
// geometry, colours, painted pixels, cursors and opened addresses. Qt Test calls init before every
// test function and data row and cleanup after it, so a test starts with a new hidden box and an
// empty list of opened addresses. The box's openUrl is replaced by a recorder, which turns "a link
// was opened" into a comparison of that list. Tests that need the pointer, clicks, focus or a
// screen position call ShowAndWait first, then steer the box with PointAt, ClickAt or key events.
class tst_About : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TAboutBox> box;
    QList<QUrl> opened; // what the links asked to open

    // The colour a label draws its text in: its palette's colour for its foreground role.
    QColor Shown(const char* name) const {
        // Going through the foreground role lets a test notice both ways a colour can change: the
        // label switching to another role, or the palette giving the same role another colour.
        const QLabel* label = Child(name);
        return label->palette().color(label->foregroundRole());
    }
    // The search is recursive, so labels inside the panel are found from the box as well. A
    // missing name ends the whole run through qFatal, because QVERIFY returns without a value and
    // so cannot be used in a function that returns a pointer. Callers may therefore use the result
    // unchecked.
    template <typename T = QLabel> T* Child(const char* name) const {
        T* child = box->findChild<T*>(QString::fromLatin1(name));
        if (child == nullptr) {
            qFatal("no child %s", name);
        }
        return child;
    }

    // QVERIFY returns from this helper only. If the window is not exposed in time the test is
    // marked as failed, but the caller's next lines still run.
    void ShowAndWait() {
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    }

    // Moves the pointer to `pos` of `widget` (in its own coordinates).
    static void PointAt(QWidget* widget, QPoint pos) {
        QTest::mouseMove(widget, pos);
        // Handles the events that the move has queued, so that enter and leave effects are in
        // place when the caller reads colours, cursors or positions.
        QCoreApplication::processEvents();
    }

    // Clicks at `pos` of `widget` through the box's window, so the click goes to whichever
    // control the window finds under the pointer, as a real one would.
    void ClickAt(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
        // The box must have been shown before, since a widget has no window handle until its
        // native window exists. mapTo needs `widget` to be inside the box: position (136, 6) of
        // the address label, at (3, 69) in a panel at (9, 8), becomes (148, 83) in the box.
        QTest::mouseClick(box->windowHandle(), button, {}, widget->mapTo(box.get(), pos));
        QCoreApplication::processEvents();
    }

  private slots:
    void init() {
        box = std::make_unique<TAboutBox>();
        opened.clear();
        // Keeps a test from starting a browser. The lambda holds the test object, which outlives
        // every box it creates.
        box->openUrl = [this](const QUrl& url) { opened.append(url); };
    }

    void cleanup() {
        box.reset();
        // Retries while events are processed, so deferred deletions can finish. A window left over
        // by a test fails that test instead of disturbing the next one.
        QTRY_COMPARE(QApplication::topLevelWidgets().size(), 0);
    }

    void startsHidden() { QVERIFY(!box->isVisible()); }

    // Rectangles are relative to the named parent, not to the box. The frame surrounds the logo:
    // it starts 12 px further left and higher (59 against 71, 83 against 95) and ends 11 px
    // further right and lower (227 against 216, 211 against 200).
    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("closePicture") << "closePicture"
                                      << "AboutBox" << QRect(128, 233, 48, 48);
        QTest::newRow("productPanel") << "productPanel"
                                      << "AboutBox" << QRect(9, 8, 281, 218);
        QTest::newRow("copyrightLabel") << "copyrightLabel"
                                        << "productPanel" << QRect(3, 34, 273, 13);
        QTest::newRow("webAddressLink") << "webAddressLink"
                                        << "productPanel" << QRect(3, 69, 273, 13);
        QTest::newRow("logoPicture") << "logoPicture"
                                     << "productPanel" << QRect(71, 95, 145, 105);
        QTest::newRow("titleLabel") << "titleLabel"
                                    << "productPanel" << QRect(3, 0, 273, 32);
        QTest::newRow("descriptionLabel") << "descriptionLabel"
                                          << "productPanel" << QRect(3, 53, 273, 13);
        QTest::newRow("logoFrame") << "logoFrame"
                                   << "productPanel" << QRect(59, 83, 168, 128);
    }

    void layout() {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        // Searches as a plain QWidget because the rows mix labels and a frame. It does not use
        // Child, so a missing name fails its own row and the other rows still run.
        const auto* widget = box->findChild<QWidget*>(name);
        QVERIFY(widget != nullptr);
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        QCOMPARE(widget->geometry(), geometry);
        // The complete address is kept in a property named "hint" instead, which
        // textsComeFromTheMakerConstants checks.
        QVERIFY(widget->toolTip().isEmpty());
        // The keyboard reaches the web address and the check mark only.
        const bool takesFocus = name == "closePicture" || name == "webAddressLink";
        QCOMPARE(widget->focusPolicy(), takesFocus ? Qt::StrongFocus : Qt::NoFocus);
    }

    void formIsFixedSizeDialogWithCloseButtonOnly() {
        QCOMPARE(box->objectName(), QString("AboutBox"));
        QCOMPARE(box->size(), QSize(298, 287));
        // Equal minimum and maximum sizes are what stop the user from resizing the window.
        QCOMPARE(box->minimumSize(), QSize(298, 287));
        QCOMPARE(box->maximumSize(), QSize(298, 287));
        const Qt::WindowFlags flags = box->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        // The three flags are tested as one mask, so any single one of them being set fails the
        // check.
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                           Qt::WindowContextHelpButtonHint)));
        QCOMPARE(box->windowTitle(), QString("Pagelark 1.0"));
        // pixelSize gives -1 for a font set in points, so this also requires the size to be set in
        // pixels.
        QCOMPARE(box->font().pixelSize(), 11);
    }

    void stackingOrderPutsFrameOverLogoAndPanelOverClosePicture() {
        // Qt keeps the children of a widget in stacking order, with later siblings drawn over
        // earlier ones. A smaller index therefore means further back.
        const QObjectList formChildren = box->children();
        QVERIFY(formChildren.indexOf(Child("closePicture")) <
                formChildren.indexOf(Child<QFrame>("productPanel")));
        const QObjectList panelChildren = Child<QFrame>("productPanel")->children();
        QStringList order;
        for (const QObject* child : panelChildren) {
            order.append(child->objectName());
        }
        // Compares the complete list, so an added, removed or reordered child of the panel fails
        // here. The frame must come last to be drawn over the logo.
        QCOMPARE(order, (QStringList{"copyrightLabel", "webAddressLink", "logoPicture",
                                     "titleLabel", "descriptionLabel", "logoFrame"}));
    }

    void panelBevelIsFourPixels() {
        const auto* panel = Child<QFrame>("productPanel");
        QCOMPARE(panel->frameShape(), QFrame::Box);
        QCOMPARE(panel->frameShadow(), QFrame::Sunken);
        QCOMPARE(panel->frameWidth(), 4); // outer lowered 2 px, inner raised 2 px
        QVERIFY(panel->autoFillBackground());
    }

    void textsComeFromTheMakerConstants() {
        QCOMPARE(Child("titleLabel")->text(), QString("Pagelark 1.0"));
        QCOMPARE(Child("descriptionLabel")->text(), QString("Export JPG images to PDF file"));
        const QString copyright = Child("copyrightLabel")->text();
        QVERIFY2(copyright.contains(MakerName) && copyright.contains(MakerYear),
                 qPrintable(copyright));

        // The address label reads the host name; its hint is the complete URL.
        const QUrl url(QString::fromUtf8(MakerUrl));
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QString("https"));
        QVERIFY(url.host().endsWith(".example")); // a reserved name: nothing real opens
        QCOMPARE(Child("webAddressLink")->text(), url.host());
        // A property that was never set reads as an empty string, so a missing hint fails here
        // too.
        QCOMPARE(Child("webAddressLink")->property("hint").toString(), url.toString());
        QCOMPARE(Child("logoPicture")->property("hint").toString(), url.toString());
        QVERIFY(Child("webAddressLink")->wordWrap());
    }

    void titleAndDescriptionFonts() {
        const QFont title = Child("titleLabel")->font();
        QCOMPARE(title.pixelSize(), 19);
        QVERIFY(title.bold());
        QVERIFY(qobject_cast<TShadowedLabel*>(Child("titleLabel")) != nullptr);
        QCOMPARE(Child("descriptionLabel")->font().pixelSize(), 11);
        QCOMPARE(Shown("descriptionLabel"), box->palette().color(QPalette::WindowText));
        // Both labels must let the panel show through. titleIsWhiteOverShadowBelowRight relies on
        // this when it samples the panel's colour beside the caption.
        QVERIFY(!Child("titleLabel")->autoFillBackground());
        QVERIFY(!Child("descriptionLabel")->autoFillBackground());
    }

    // Under a dark palette the description and the address are drawn in its light text
    // colour, and the hovered address in its link colour: nothing is black on dark grey.
    void readableUnderADarkPalette() {
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(53, 53, 53));
        dark.setColor(QPalette::Button, QColor(53, 53, 53));
        dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
        dark.setColor(QPalette::Link, QColor(120, 170, 255));
        // Set on the box alone, the palette reaches the labels by inheritance. A label with a
        // fixed colour of its own would keep it and fail the checks below.
        box->setPalette(dark);
        ShowAndWait();
        QCOMPARE(Shown("descriptionLabel"), QColor(230, 230, 230));
        QCOMPARE(Shown("webAddressLink"), QColor(230, 230, 230));
        auto* comments = Child("webAddressLink");
        PointAt(comments, comments->rect().center());
        QCOMPARE(Shown("webAddressLink"), QColor(120, 170, 255));
        // An empty spot of the form: below the panel, which ends at y = 226, and left of the close
        // picture, which starts at x = 128. Other tests park the pointer here as well.
        PointAt(box.get(), QPoint(5, 270));
        QCOMPARE(Shown("webAddressLink"), QColor(230, 230, 230));

        // What is painted: the description's pixels include its light text colour.
        const QImage drawn = Child("descriptionLabel")->grab().toImage();
        bool light = false;
        for (int y = 0; y < drawn.height() && !light; ++y) {
            for (int x = 0; x < drawn.width() && !light; ++x) {
                // The background has lightness 53 and the text 230, so 180 is passed only by
                // pixels close to the full text colour. One such pixel is enough, and both loops
                // then stop.
                light = QColor(drawn.pixel(x, y)).lightness() > 180;
            }
        }
        QVERIFY(light);
    }

    // Sizes are those of the pixmaps, not of the labels. The 147 x 110 logo is not scaled, so its
    // 145 x 105 label crops it, while the 155 x 115 frame is stretched to 168 x 128.
    void pictures_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<bool>("stretched");
        QTest::newRow("close picture") << "closePicture" << QSize(48, 48) << true << false;
        QTest::newRow("logo") << "logoPicture" << QSize(147, 110) << false << false;
        QTest::newRow("frame") << "logoFrame" << QSize(155, 115) << true << true;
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
        // Coordinates refer to the unstretched 155 x 115 pixmap, whose centre is (77, 57). The
        // middle has to be transparent because the frame lies over the logo and would otherwise
        // hide it.
        const QImage frame = Child("logoFrame")->pixmap().toImage();
        QCOMPARE(qAlpha(frame.pixel(77, 57)), 0);  // centre
        QCOMPARE(qAlpha(frame.pixel(14, 57)), 0);  // just inside the ring
        QCOMPARE(qAlpha(frame.pixel(5, 57)), 255); // on the ring
        QCOMPARE(qAlpha(frame.pixel(0, 0)), 0);    // outside the rounded corner
    }

    void titleIsWhiteOverShadowBelowRight() {
        ShowAndWait();
        auto* title = Child("titleLabel");
        // Grabs the panel's area under the title rather than the label, because the label has no
        // background of its own to compare the shadow with.
        const QImage image = Child<QFrame>("productPanel")->grab(title->geometry()).toImage();
        // A pixel at the lower left edge stands for the background. The comparison that follows
        // proves that neither a letter nor the shadow has touched it, as everything below is
        // measured against it.
        const QRgb background = image.pixel(1, image.height() - 1);
        QCOMPARE(QColor(background),
                 Child<QFrame>("productPanel")->palette().color(QPalette::Window));

        // Weighted centres of the white letters and of the visible shadow.
        double whiteX = 0, whiteY = 0, whiteCount = 0, darkX = 0, darkY = 0, darkWeight = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // Only pure white counts as a letter. Blended edge pixels are left out, unless
                // they are darker than the background and so count as shadow.
                if (pixel == qRgb(255, 255, 255)) {
                    whiteX += x;
                    whiteY += y;
                    ++whiteCount;
                } else if (qGray(pixel) < qGray(background)) {
                    // A darker pixel pulls the centre more strongly: on a background of grey 240,
                    // a pixel of 200 weighs 40 and one of 230 weighs 10.
                    const double weight = qGray(background) - qGray(pixel);
                    darkX += weight * x;
                    darkY += weight * y;
                    darkWeight += weight;
                }
            }
        }
        // These two checks also guard the divisions below against a zero count or weight.
        QVERIFY2(whiteCount > 100, "the caption is drawn in white");
        QVERIFY2(darkWeight > 0, "a shadow is drawn");
        // Image y grows downwards, so larger averages in x and y mean that the shadow lies to the
        // right of and below the letters.
        QVERIFY(darkX / darkWeight > whiteX / whiteCount);
        QVERIFY(darkY / darkWeight > whiteY / whiteCount);
    }

    void showsCentredOnScreen() {
        ShowAndWait();
        const QPoint centre = box->screen()->availableGeometry().center();
        // One pixel of tolerance covers the rounding of centres: a width of 298 has its middle
        // between pixels 148 and 149, and QRect gives 148.
        QVERIFY(qAbs(box->frameGeometry().center().x() - centre.x()) <= 1);
        QVERIFY(qAbs(box->frameGeometry().center().y() - centre.y()) <= 1);
    }

    void addressTurnsBlueWithHandAndBlackAfterLeave() {
        ShowAndWait();
        auto* comments = Child("webAddressLink");
        const QColor formText = box->palette().color(QPalette::WindowText);
        QCOMPARE(Shown("webAddressLink"), formText);

        PointAt(comments, comments->rect().center());
        QCOMPARE(Shown("webAddressLink"), box->palette().color(QPalette::Link));
        // The line above ties the colour to the palette's role, this one to its actual value. A
        // palette with another link colour would pass the first and fail here.
        QCOMPARE(Shown("webAddressLink"), QColor(0, 0, 255)); // the light palette's link colour
        QCOMPARE(comments->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!comments->font().underline());

        PointAt(box.get(), QPoint(5, 270));
        QCOMPARE(Shown("webAddressLink"), formText);
        QCOMPARE(Shown("webAddressLink"), QColor(0, 0, 0)); // the light palette's text colour
        QCOMPARE(comments->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(opened.isEmpty());
    }

    void logoShowsHandAlsoUnderFrameButNotOnFrameBorder() {
        ShowAndWait();
        auto* panel = Child<QFrame>("productPanel");
        auto* logo = Child("logoPicture");

        // Under the frame's ring, inside the logo: the pointer reaches the logo.
        const QPoint underRing = logo->geometry().topLeft() + QPoint(2, 2);
        // The frame is stacked above the logo, yet childAt must answer with the logo. This holds
        // only while the frame is transparent to mouse events, which childAt skips.
        QCOMPARE(panel->childAt(underRing), logo);
        PointAt(panel, underRing);
        QCOMPARE(logo->cursor().shape(), Qt::PointingHandCursor);

        // On the ring outside the logo: the panel, with the default cursor.
        const QPoint outsideLogo = Child("logoFrame")->geometry().topLeft() + QPoint(4, 60);
        QCOMPARE(panel->childAt(outsideLogo), nullptr);
        PointAt(panel, outsideLogo);
        QCOMPARE(logo->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(panel->cursor().shape(), Qt::ArrowCursor);
    }

    void linksOpenTheMakerAddressAndBoxStaysOpen_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("pos");
        // Positions are relative to the named label: (136, 6) is the middle of its 273 x 13 area
        // and (72, 52) that of the 145 x 105 logo.
        QTest::newRow("address text") << "webAddressLink" << QPoint(136, 6);
        QTest::newRow("logo centre") << "logoPicture" << QPoint(72, 52);
        QTest::newRow("logo under the frame ring") << "logoPicture" << QPoint(2, 2);
    }

    void linksOpenTheMakerAddressAndBoxStaysOpen() {
        QFETCH(QString, name);
        QFETCH(QPoint, pos);
        ShowAndWait();
        ClickAt(box->findChild<QLabel*>(name), pos);
        // Comparing the whole list also fails when one click opens the address twice.
        QCOMPARE(opened, QList<QUrl>{QUrl(QString::fromUtf8(MakerUrl))});
        QVERIFY(box->isVisible());
    }

    void otherClicksOpenNothing() {
        ShowAndWait();
        auto* panel = Child<QFrame>("productPanel");
        ClickAt(panel, Child("logoFrame")->pos() + QPoint(4, 60)); // the frame beside the logo
        ClickAt(Child("copyrightLabel"), QPoint(136, 6));
        ClickAt(Child("webAddressLink"), QPoint(136, 6), Qt::RightButton);
        // A handler ignores a sender of the wrong kind.
        box->WebAddressClick(box.get());
        box->LogoClick(Child("webAddressLink"));
        QVERIFY(opened.isEmpty());
    }

    void closePictureShiftsWhilePointerIsOnIt() {
        ShowAndWait();
        auto* close = Child("closePicture");
        // Points are given in the box's coordinates because the picture itself moves. (150, 255)
        // lies inside it both at (128, 233) and after the shift by 2 px each way.
        PointAt(box.get(), QPoint(150, 255));
        QCOMPARE(close->pos(), QPoint(130, 235));
        QCOMPARE(close->cursor().shape(), Qt::PointingHandCursor);
        // Guards against a shift added on every move, which would put the picture at (132, 237).
        PointAt(box.get(), QPoint(150, 257)); // moving on it changes nothing
        QCOMPARE(close->pos(), QPoint(130, 235));

        PointAt(box.get(), QPoint(20, 255));
        QCOMPARE(close->pos(), QPoint(128, 233));
        QCOMPARE(close->cursor().shape(), Qt::ArrowCursor);
    }

    void closePictureEndsModalShowingAndBoxShowsAgainTheSame() {
        const QString title = Child("titleLabel")->text();
        for (int showing = 0; showing < 2; ++showing) {
            QList<QPoint> closePositions;
            // Queued before exec, which blocks, so the lambda runs inside the dialog's own event
            // loop. Capturing locals by reference works because exec returns only after the box
            // has been closed.
            QTimer::singleShot(0, box.get(), [&] {
                QVERIFY(QTest::qWaitForWindowExposed(box.get()));
                QCOMPARE(QApplication::activeModalWidget(), box.get());
                if (showing == 0) { // leaves the address black for the next showing
                    PointAt(Child("webAddressLink"), QPoint(100, 6));
                }
                PointAt(box.get(), QPoint(5, 270));
                PointAt(Child("closePicture"), QPoint(24, 24));
                // Recorded while the pointer is on the picture, so the shifted position is
                // expected. The position after closing is appended below.
                closePositions.append(Child("closePicture")->pos());
                ClickAt(Child("closePicture"), QPoint(24, 24));
            });
            QCOMPARE(box->exec(), int(QDialog::Rejected));
            QVERIFY(!box->isVisible());
            // Closed under the pointer: the picture is back in place, not left shifted.
            closePositions.append(Child("closePicture")->pos());
            // Needs both entries, so it also proves that the lambda got as far as the click.
            QCOMPARE(closePositions, (QList<QPoint>{QPoint(130, 235), QPoint(128, 233)}));
            QCOMPARE(Child("titleLabel")->text(), title);
            QCOMPARE(Shown("webAddressLink"), box->palette().color(QPalette::WindowText));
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
        QTest::newRow("Escape") << 0 << int(Qt::Key_Escape) << "closePicture" << true << false;
        QTest::newRow("Escape on the address")
            << 1 << int(Qt::Key_Escape) << "webAddressLink" << true << false;
        QTest::newRow("Enter") << 0 << int(Qt::Key_Return) << "closePicture" << true << false;
        QTest::newRow("keypad Enter") << 0 << int(Qt::Key_Enter) << "closePicture" << true << false;
        QTest::newRow("Space on the check mark")
            << 0 << int(Qt::Key_Space) << "closePicture" << true << false;
        QTest::newRow("Enter on the address")
            << 1 << int(Qt::Key_Return) << "webAddressLink" << false << true;
        QTest::newRow("Space on the address")
            << 1 << int(Qt::Key_Space) << "webAddressLink" << false << true;
        // Two Tab presses lead back to the start, which shows that the box has exactly two stops
        // for the keyboard.
        QTest::newRow("Tab goes round")
            << 2 << int(Qt::Key_Return) << "closePicture" << true << false;
    }

    void keyboard() {
        QFETCH(int, tabs);
        QFETCH(int, key);
        QFETCH(QString, focused);
        QFETCH(bool, closes);
        QFETCH(bool, opens);
        ShowAndWait();
        box->activateWindow();
        // Activation is asynchronous, and until it takes effect no widget has the focus and
        // focusWidget may be null. Waiting here makes the key presses below possible.
        QTRY_VERIFY(Child("closePicture")->hasFocus());
        for (int k = 0; k < tabs; ++k) {
            // The focus widget is asked for again on each pass, because the previous Tab has moved
            // it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(box->isVisible(), !closes);
        // Rows that close the box must also have opened nothing, so the list is compared in either
        // case.
        QCOMPARE(opened, opens ? QList<QUrl>{QUrl(QString::fromUtf8(MakerUrl))} : QList<QUrl>{});
    }

    // What a screen reader sees: the check mark is a button named Close whose press closes
    // the box, the address a link whose press opens it.
    void accessibleRolesAndNames() {
        ShowAndWait();
        QAccessibleInterface* close = QAccessible::queryAccessibleInterface(Child("closePicture"));
        QVERIFY(close != nullptr);
        QCOMPARE(close->role(), QAccessible::Button);
        QCOMPARE(close->text(QAccessible::Name), QStringLiteral("Close"));
        QVERIFY(close->state().focusable);
        QAccessibleInterface* link = QAccessible::queryAccessibleInterface(Child("webAddressLink"));
        QVERIFY(link != nullptr);
        QCOMPARE(link->role(), QAccessible::Link);
        QCOMPARE(link->text(QAccessible::Name), QStringLiteral("Web address"));
        QVERIFY(link->state().focusable);

        // Runs the action through the accessibility interface, without pointer or keyboard. The
        // link comes first because its press must leave the box open, while the press on the close
        // button hides it.
        link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened, QList<QUrl>{QUrl(QString::fromUtf8(MakerUrl))});
        QVERIFY(box->isVisible());
        close->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(!box->isVisible());
    }
};

// Creates the QApplication that widgets need, then runs the private slots as tests. A slot whose
// name ends in _data supplies the rows for the slot it is named after.
QTEST_MAIN(tst_About)
#include "tst_About.moc"
