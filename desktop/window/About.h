// About.h - the About box: product name and version, the maker and its web address, the
// maker's logo in a gold frame, and a check-mark picture that closes the box.
#pragma once

#include "PagelarkVersion.h"

#include <QColor>
#include <QDesktopServices>
#include <QDialog>
#include <QFocusFrame>
#include <QFrame>
#include <QLabel>
#include <QUrl>
#include <functional>

// The product and its maker, as the box shows them.
constexpr char ProductTitle[] = "Pagelark " PAGELARK_VERSION_SHORT;
constexpr char ProductDescription[] =
    QT_TRANSLATE_NOOP("TAboutBox", "Export JPG images to PDF file");
constexpr char MakerName[] = "Pagelark Software";
constexpr char MakerYear[] = "2026";
constexpr char MakerHost[] = "www.pagelark.example";         // what the address label reads
constexpr char MakerUrl[] = "https://www.pagelark.example/"; // what the links open

// A label that draws its caption in its own kind colour (white, whatever the font colour)
// over a soft black shadow: the caption's shape blurred by a few 3 x 3 box-blur passes and
// offset down and to the right. The background stays transparent.
class TShadowedLabel : public QLabel {
    Q_OBJECT
  public:
    explicit TShadowedLabel(QWidget* parent = nullptr);

    static constexpr QColor KindColour{255, 255, 255};
    static constexpr QColor ShadowColour{0, 0, 0};
    static constexpr int ShadowDistance = 1; // pixels right and down
    static constexpr int ShadowBlurCount = 4;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// The About box. Created once, hidden, at start-up; the main window shows it modally any
// number of times. Between showings it keeps what its hover handlers last set.
class TAboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // Opens the maker's web address in the default browser without waiting for it; a
    // failure is ignored. Tests put a recorder in its place.
    std::function<void(const QUrl&)> openUrl = [](const QUrl& url) {
        QDesktopServices::openUrl(url);
    };

    // The handlers, bound to the controls' pointer events. A click handler does nothing
    // unless `sender` is of the kind it serves (a text label for WebAddressClick, a label
    // showing a picture for LogoClick); otherwise it opens the address that the
    // sender's "hint" property holds and leaves the box open.
    void WebAddressClick(QObject* sender);
    void WebAddressMouseLeave(); // default cursor, the palette's text colour (WindowText)
    void WebAddressMouseMove();  // hand cursor, the palette's link colour (Link)
    void LogoClick(QObject* sender);
    void LogoMouseMove();          // hand cursor
    void LogoMouseLeave();         // default cursor
    void ClosePictureMouseEnter(); // 2 px right and down, hand cursor
    void ClosePictureMouseLeave(); // 2 px left and up, default cursor
    void ClosePictureClick();      // closes the box (a modal showing ends rejected)

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // The controls, created by the form description with the box and freed with it.
    QFrame* productPanel = nullptr;   // the sunken panel holding everything but the close picture
    QLabel* copyrightLabel = nullptr; // the copyright line: year and maker
    QLabel* webAddressLink = nullptr; // the maker's host name; opens MakerUrl
    QLabel* logoPicture = nullptr;    // the maker's logo; opens MakerUrl
    TShadowedLabel* titleLabel = nullptr; // the product's name and version
    QLabel* descriptionLabel = nullptr;   // what the product does
    QLabel* closePicture = nullptr;       // the check mark that closes the box
    QLabel* logoFrame = nullptr;          // the gold frame drawn over the logo; no pointer input
    QFocusFrame* focusMark = nullptr;     // around the control with the focus

    // True from the close picture's enter handler to its leave handler, so that each
    // shift is undone exactly once, also when the box hides under the pointer.
    bool pointerOnClosePicture = false;
};

// The application's About box; plkw creates it right after the main window.
extern TAboutBox* AboutBox;
