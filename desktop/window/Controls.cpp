// Controls.cpp - panel with caption, picture control, balloon tool tips, menu picture size.
#include "window/Controls.h"

#include <QApplication>
#include <QBitmap>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolTip>

namespace {

// Local types.
class TBalloonWindow;

// TMenuPictureStyle answers with this size, which is also the size the program's own command
// pictures are drawn at.
constexpr int MenuPictureSize = 32;

// Balloon geometry, in pixels.
constexpr int BalloonPadding = 6;
constexpr int BalloonRadius = 6;
constexpr int StemHeight = 10;
constexpr int StemWidth = 12;
constexpr int StemInset = 14;        // from the body's left edge to the stem, when room allows
constexpr int PointerClearance = 20; // below the mouse pointer's hot spot
constexpr int MaxTextWidth = 320;
constexpr int BalloonShowMilliseconds = 10000;
constexpr QColor BalloonBorder{118, 118, 118};

// The balloon: a rounded box and its stem, cut out of the window by a mask so that it
// looks the same with or without a compositing window manager.
class TBalloonWindow : public QWidget {
  public:
    explicit TBalloonWindow(QWidget* owner)
        : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint) {
        setObjectName(QStringLiteral("balloon"));
        // The balloon must not take activation: that would deactivate the main window, and
        // TBalloonHint hides the balloon on WindowDeactivate.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFont(QToolTip::font());
        setPalette(QToolTip::palette());
    }

    // Lays the balloon out for `message` so that its stem points at `target`.
    void Place(const QString& message, QPoint target) {
        text = message;
        // screenAt gives null for a point on no screen; the primary screen then sets the limits.
        const QRect screen =
            (QApplication::screenAt(target) != nullptr ? QApplication::screenAt(target)
                                                       : QApplication::primaryScreen())
                ->availableGeometry();
        // Only the width limits the text; the height of 10000 just leaves room for the wrapped
        // lines. A text measuring 100 x 14 gives a body of 112 x 26 and a window of 113 x 37, stem
        // included.
        const QRect textBounds =
            fontMetrics().boundingRect(QRect(0, 0, MaxTextWidth, 10000), Qt::TextWordWrap, text);
        bodySize = textBounds.size() + QSize(2 * BalloonPadding, 2 * BalloonPadding);
        const QSize total(bodySize.width() + 1, bodySize.height() + StemHeight + 1);

        // Below the pointer with the stem on top, or above it when the screen ends.
        stemOnTop = target.y() + PointerClearance + total.height() <= screen.bottom();
        // With a window 37 high and a screen bottom of 1079, a target at y 500 puts the tip at
        // 520, below the pointer. At y 1050 the sum 1107 passes the bottom, so the tip goes to
        // 1048 and the window's top to 1011.
        const int tipY = stemOnTop ? target.y() + PointerClearance : target.y() - 2;
        int left = target.x() - StemInset;
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires, when the balloon is wider than the screen; it then starts at the left edge.
        left = std::clamp(left, screen.left(),
                          std::max(screen.left(), screen.right() - total.width()));
        const int top = stemOnTop ? tipY : tipY - total.height();
        tipX = std::clamp(target.x() - left, BalloonRadius,
                          bodySize.width() - BalloonRadius - StemWidth);

        setGeometry(QRect(QPoint(left, top), total));
        // Outline reads bodySize, stemOnTop and tipX, so the mask can be drawn only after all
        // three are set.
        QBitmap mask(total);
        mask.fill(Qt::color0);
        QPainter maskPainter(&mask);
        // The pen sets bits too, so the border's pixels stay inside the mask.
        maskPainter.setPen(Qt::color1);
        maskPainter.setBrush(Qt::color1);
        maskPainter.drawPath(Outline());
        // Painting has to end before the bitmap is used as the mask.
        maskPainter.end();
        setMask(mask);
        update();
    }

  protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor base = palette().color(QPalette::ToolTipBase);
        const QColor ink = palette().color(QPalette::ToolTipText);
        // The mask cuts whole pixels while the outline is antialiased, so the background is filled
        // first and the edge pixels blend with the tip's own colour.
        painter.fillRect(rect(), base);
        painter.setPen(QPen(BalloonBorder, 1));
        painter.setBrush(base);
        // Half a pixel's shift centres the 1 px pen on whole pixels, which keeps straight edges
        // sharp.
        painter.drawPath(Outline().translated(0.5, 0.5));
        painter.setPen(ink);
        const int bodyTop = stemOnTop ? StemHeight : 0;
        painter.drawText(QRect(BalloonPadding, bodyTop + BalloonPadding,
                               bodySize.width() - 2 * BalloonPadding,
                               bodySize.height() - 2 * BalloonPadding),
                         Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, text);
    }

  private:
    // The body's rounded rectangle and the stem as one outline, in window coordinates.
    QPainterPath Outline() const {
        const int bodyTop = stemOnTop ? StemHeight : 0;
        QPainterPath body;
        body.addRoundedRect(QRectF(0, bodyTop, bodySize.width() - 1, bodySize.height() - 1),
                            BalloonRadius, BalloonRadius);
        QPainterPath stem;
        if (stemOnTop) {
            stem.moveTo(tipX, 0);
            // The stem reaches 1 px into the body so that united() merges the two and no border
            // line crosses the joint.
            stem.lineTo(tipX + StemWidth, bodyTop + 1);
            stem.lineTo(tipX, bodyTop + 1);
        } else {
            const int bodyBottom = bodySize.height() - 1;
            stem.moveTo(tipX, bodyBottom + StemHeight);
            stem.lineTo(tipX + StemWidth, bodyBottom - 1);
            stem.lineTo(tipX, bodyBottom - 1);
        }
        stem.closeSubpath();
        return body.united(stem);
    }

    QString text;
    QSize bodySize;
    bool stemOnTop = true;
    // The stem's vertical left edge and its tip, in window coordinates; 14 when the balloon needs
    // no shift to stay on screen.
    int tipX = 0;
};

} // namespace

// The caption colour is taken from the palette once, here; a later palette change does not alter
// it.
TPanel::TPanel(QWidget* parent) : QFrame(parent), captionColour(palette().color(QPalette::Mid)) {
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(1);
}

void TPanel::SetCaption(const QString& text) {
    caption = text;
    update();
}

void TPanel::SetCaptionColour(const QColor& colour) {
    captionColour = colour;
    update();
}

void TPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(captionColour);
    // A caption too wide for one line wraps at its blanks rather than being cut off.
    painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextWordWrap, caption);
}

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::SetPicture(const QImage& image) {
    picture = image;
    update();
}

QRect TImage::PictureRect() const {
    if (picture.isNull()) {
        return {};
    }
    // A 400 x 300 picture in a 200 x 200 control gets 200 x 150, and a 50 x 50 one grows to 200 x
    // 200.
    const QSize fitted = picture.size().scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint(0, 0), fitted);
}

void TImage::paintEvent(QPaintEvent* /*event*/) {
    if (picture.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(PictureRect(), picture);
}

TBalloonHint::TBalloonHint(QWidget* window) : QObject(window), window(window) {
    setObjectName(QStringLiteral("balloonHints"));
    hideTimer.setSingleShot(true);
    hideTimer.setInterval(BalloonShowMilliseconds);
    connect(&hideTimer, &QTimer::timeout, this, &TBalloonHint::HideBalloon);
    // Installed on the application, the filter sees the events of every window, so eventFilter
    // itself must pick out those that matter.
    qApp->installEventFilter(this);
}

// A hidden balloon counts as none, although the window object is kept for the next use.
QWidget* TBalloonHint::Balloon() const {
    return balloon != nullptr && balloon->isVisible() ? balloon.data() : nullptr;
}

void TBalloonHint::ShowBalloon(QWidget* target, const QString& message, QPoint point) {
    if (balloon == nullptr) {
        balloon = new TBalloonWindow(window);
    }
    control = target;
    text = message;
    // The cast holds because balloon is assigned only above, with a TBalloonWindow. Placing comes
    // before show(), so the balloon appears at its final position.
    static_cast<TBalloonWindow*>(balloon.data())->Place(message, point);
    balloon->show();
    balloon->raise();
    // Starting a running timer restarts it, so a new hint gets its full 10 seconds.
    hideTimer.start();
}

void TBalloonHint::HideBalloon() {
    hideTimer.stop();
    control = nullptr;
    if (balloon != nullptr) {
        balloon->hide();
    }
}

bool TBalloonHint::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() != window || widget->toolTip().isEmpty()) {
            break; // Qt passes the question on to the parent, which may have a hint
        }
        const auto* help = static_cast<QHelpEvent*>(event);
        // A repeated question for the same control and text leaves the balloon where it is and its
        // timer running.
        if (Balloon() == nullptr || control != widget || text != widget->toolTip()) {
            ShowBalloon(widget, widget->toolTip(), help->globalPos());
        }
        // Consuming the event keeps Qt from showing its standard tool tip as well.
        return true;
    }
    case QEvent::Leave:
    case QEvent::Hide:
    case QEvent::EnabledChange:
        // Other widgets get these events too; only those of the balloon's own control end it.
        if (Balloon() != nullptr && watched == control) {
            HideBalloon();
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::WindowDeactivate:
        // Input anywhere in the application ends the balloon, whichever object receives it; the
        // event itself still goes on to its receiver.
        if (Balloon() != nullptr) {
            HideBalloon();
        }
        break;
    default:
        break;
    }
    return false;
}

int TMenuPictureStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                   const QWidget* widget) const {
    if (metric == PM_SmallIconSize) {
        return MenuPictureSize;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}
