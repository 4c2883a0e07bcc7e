// About.cpp - the About box and its shadowed title label.
#include "window/About.h"

#include "ui_About.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHideEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>

TAboutBox* AboutBox = nullptr;

namespace {

constexpr int AboutFontPixels = 11; // the box's font, MS Sans Serif 8 pt at 96 dpi
constexpr int TitleFontPixels = 19;
constexpr char AboutFontFamily[] = "MS Sans Serif";
constexpr int PressedShift = 2; // pixels the close picture moves while the pointer is on it

// The name of the dynamic property that holds a link's complete URL.
constexpr char HintProperty[] = "hint";

// One pass of a 3 x 3 box blur over a premultiplied image, as a horizontal and then a
// vertical 3-tap average; pixels outside the image count as transparent.
void BlurPass(QImage& image) {
    const int width = image.width();
    const int height = image.height();
    QImage across(image.size(), image.format());
    auto average = [](QRgb a, QRgb b, QRgb c) {
        auto channel = [&](int shift) {
            const unsigned sum =
                ((a >> shift) & 0xff) + ((b >> shift) & 0xff) + ((c >> shift) & 0xff);
            return ((sum + 1) / 3) << shift;
        };
        return channel(24) | channel(16) | channel(8) | channel(0);
    };
    for (int y = 0; y < height; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(across.scanLine(y));
        for (int x = 0; x < width; ++x) {
            out[x] = average(x > 0 ? in[x - 1] : 0, in[x], x + 1 < width ? in[x + 1] : 0);
        }
    }
    for (int y = 0; y < height; ++y) {
        const QRgb* above =
            y > 0 ? reinterpret_cast<const QRgb*>(across.constScanLine(y - 1)) : nullptr;
        const QRgb* here = reinterpret_cast<const QRgb*>(across.constScanLine(y));
        const QRgb* below =
            y + 1 < height ? reinterpret_cast<const QRgb*>(across.constScanLine(y + 1)) : nullptr;
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            out[x] = average(above ? above[x] : 0, here[x], below ? below[x] : 0);
        }
    }
}

bool IsLeftClick(QObject* watched, QEvent* event) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const auto* widget = static_cast<QWidget*>(watched);
    return mouse->button() == Qt::LeftButton &&
           widget->rect().contains(mouse->position().toPoint());
}

// Text colours come from the palette's roles, so that the box reads well in light and dark
// themes and follows a change of theme: a label draws its text in its foreground role.
void SetTextRole(QLabel* label, QPalette::ColorRole role) {
    label->setForegroundRole(role);
}

// What assistive technology sees of a picture or text that acts as a link or a button: the
// role stored on the control, and its one action, pressing, which the Return key does.
class TActingLabelAccessible : public QAccessibleWidget {
  public:
    TActingLabelAccessible(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role) {
        addControllingSignal(QStringLiteral("linkActivated(QString)"));
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            widget()->setFocus(Qt::OtherFocusReason);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(widget()->window(), &press);
        }
    }
};

constexpr char RoleProperty[] = "accessibleRole";

QAccessibleInterface* ActingLabelFactory(const QString& /*className*/, QObject* object) {
    auto* label = qobject_cast<QLabel*>(object);
    if (label == nullptr || !label->property(RoleProperty).isValid()) {
        return nullptr;
    }
    return new TActingLabelAccessible(label,
                                      QAccessible::Role(label->property(RoleProperty).toInt()));
}

void SetAccessibleRole(QLabel* label, QAccessible::Role role, const QString& name,
                       const QString& description) {
    static const bool installed = [] {
        QAccessible::installFactory(ActingLabelFactory);
        return true;
    }();
    Q_UNUSED(installed);
    label->setProperty(RoleProperty, int(role));
    // An interface made earlier (a text change asks for one) is made again by the factory.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
    label->setAccessibleName(name);
    label->setAccessibleDescription(description);
}

} // namespace

TShadowedLabel::TShadowedLabel(QWidget* parent) : QLabel(parent) {}

void TShadowedLabel::paintEvent(QPaintEvent* /*event*/) {
    const QRect area = contentsRect();
    const int flags = static_cast<int>(alignment());

    // The shadow: the caption's shape in the shadow colour, blurred, on a transparent
    // image as large as the label.
    const qreal ratio = devicePixelRatioF();
    QImage shadow(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(ratio);
    shadow.fill(Qt::transparent);
    {
        QPainter painter(&shadow);
        painter.setFont(font());
        painter.setPen(ShadowColour);
        painter.drawText(area, flags, text());
    }
    for (int pass = 0; pass < ShadowBlurCount; ++pass) {
        BlurPass(shadow);
    }

    // The shadow offset down and to the right, then the caption in the kind colour.
    QPainter painter(this);
    painter.drawImage(QPoint(ShadowDistance, ShadowDistance), shadow);
    painter.setFont(font());
    painter.setPen(KindColour);
    painter.drawText(area, flags, text());
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    // The pictures live in this static library's resources, which the linker keeps only
    // when something refers to them.
    Q_INIT_RESOURCE(about);
    Ui::TAboutBox form;
    form.setupUi(this);
    productPanel = form.productPanel;
    copyrightLabel = form.copyrightLabel;
    webAddressLink = form.webAddressLink;
    logoPicture = form.logoPicture;
    titleLabel = form.titleLabel;
    descriptionLabel = form.descriptionLabel;
    closePicture = form.closePicture;
    logoFrame = form.logoFrame;

    // A fixed-size dialog frame with the close button only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());

    // Fonts: the box's own, and the title's larger bold one.
    QFont boxFont(AboutFontFamily);
    boxFont.setPixelSize(AboutFontPixels);
    setFont(boxFont);
    QFont titleFont(boxFont);
    titleFont.setPixelSize(TitleFontPixels);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    SetTextRole(descriptionLabel, QPalette::WindowText);

    // Texts, from the one set of product and maker constants.
    setWindowTitle(QString::fromUtf8(ProductTitle));
    titleLabel->setText(QString::fromUtf8(ProductTitle));
    descriptionLabel->setText(tr(ProductDescription));
    copyrightLabel->setText(tr("Copyright \u00a9 %1 %2")
                                .arg(QString::fromUtf8(MakerYear), QString::fromUtf8(MakerName)));
    webAddressLink->setText(QString::fromUtf8(MakerHost));
    webAddressLink->setProperty(HintProperty, QString::fromUtf8(MakerUrl));
    logoPicture->setProperty(HintProperty, QString::fromUtf8(MakerUrl));

    // Pointer input: the links see every movement, and the frame lets the pointer through
    // to the logo under it.
    webAddressLink->setMouseTracking(true);
    logoPicture->setMouseTracking(true);
    logoFrame->setAttribute(Qt::WA_TransparentForMouseEvents);
    webAddressLink->installEventFilter(this);
    logoPicture->installEventFilter(this);
    closePicture->installEventFilter(this);

    // The keyboard: the web address and the check mark take the focus, in that order, the
    // check mark first; assistive technology sees a link and a button, each with its name.
    webAddressLink->setFocusPolicy(Qt::StrongFocus);
    closePicture->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(webAddressLink, closePicture);
    // A focus mark around whichever of them has the focus: drawn by the style outside the
    // control, so that nothing moves.
    focusMark = new QFocusFrame(this);
    focusMark->setObjectName(QStringLiteral("focusMark"));
    // The controls are captured themselves, not the box: the box's own destructor hides it,
    // which moves the focus while the box is no longer a TAboutBox.
    connect(qApp, &QApplication::focusChanged, focusMark,
            [mark = focusMark, link = webAddressLink, closeMark = closePicture](QWidget*,
                                                                                QWidget* now) {
                mark->setWidget(now == link || now == closeMark ? now : nullptr);
            });
    SetAccessibleRole(webAddressLink, QAccessible::Link, tr("Web address"),
                      QString::fromUtf8(MakerUrl));
    logoPicture->setAccessibleName(tr("Logo"));
    logoPicture->setAccessibleDescription(QString::fromUtf8(MakerUrl));
    SetAccessibleRole(closePicture, QAccessible::Button, tr("Close"), tr("Closes the About box"));
    logoFrame->setAccessibleName(tr("Logo frame"));
    titleLabel->setAccessibleName(QString::fromUtf8(ProductTitle));
}

void TAboutBox::WebAddressClick(QObject* sender) {
    const auto* label = qobject_cast<QLabel*>(sender);
    if (label == nullptr) {
        return;
    }
    openUrl(QUrl(label->property(HintProperty).toString()));
}

void TAboutBox::WebAddressMouseLeave() {
    webAddressLink->unsetCursor();
    SetTextRole(webAddressLink, QPalette::WindowText);
}

void TAboutBox::WebAddressMouseMove() {
    webAddressLink->setCursor(Qt::PointingHandCursor);
    SetTextRole(webAddressLink, QPalette::Link);
}

void TAboutBox::LogoClick(QObject* sender) {
    const auto* image = qobject_cast<QLabel*>(sender);
    if (image == nullptr || image->pixmap().isNull()) {
        return;
    }
    openUrl(QUrl(image->property(HintProperty).toString()));
}

void TAboutBox::LogoMouseMove() {
    logoPicture->setCursor(Qt::PointingHandCursor);
}

void TAboutBox::LogoMouseLeave() {
    logoPicture->unsetCursor();
}

void TAboutBox::ClosePictureMouseEnter() {
    closePicture->move(closePicture->pos() + QPoint(PressedShift, PressedShift));
    closePicture->setCursor(Qt::PointingHandCursor);
}

void TAboutBox::ClosePictureMouseLeave() {
    closePicture->move(closePicture->pos() - QPoint(PressedShift, PressedShift));
    closePicture->unsetCursor();
}

void TAboutBox::ClosePictureClick() {
    close();
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    // Dispatch the controls' pointer events to their handlers; the controls still see
    // every event themselves.
    const QEvent::Type type = event->type();
    const bool click = type == QEvent::MouseButtonRelease && IsLeftClick(watched, event);
    if (watched == webAddressLink) {
        if (click) {
            WebAddressClick(watched);
        } else if (type == QEvent::MouseMove) {
            WebAddressMouseMove();
        } else if (type == QEvent::Leave) {
            WebAddressMouseLeave();
        }
    } else if (watched == logoPicture) {
        if (click) {
            LogoClick(watched);
        } else if (type == QEvent::MouseMove) {
            LogoMouseMove();
        } else if (type == QEvent::Leave) {
            LogoMouseLeave();
        }
    } else if (watched == closePicture) {
        if (click) {
            ClosePictureClick();
        } else if (type == QEvent::Enter && !pointerOnClosePicture) {
            pointerOnClosePicture = true;
            ClosePictureMouseEnter();
        } else if (type == QEvent::Leave && pointerOnClosePicture) {
            pointerOnClosePicture = false;
            ClosePictureMouseLeave();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutBox::showEvent(QShowEvent* event) {
    // Centred on the screen (the main window's, when there is one) at every showing, with
    // the check mark's focus.
    QDialog::showEvent(event);
    closePicture->setFocus(Qt::OtherFocusReason);
    if (event->spontaneous()) {
        return;
    }
    const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : this;
    if (const QScreen* screen = owner->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TAboutBox::hideEvent(QHideEvent* event) {
    // The pointer leaves the controls when the box hides under it, but the window system
    // reports no leave for a hidden window: run the leave handlers here, or the close
    // picture would stay shifted and shift further at the next showing.
    if (pointerOnClosePicture) {
        pointerOnClosePicture = false;
        ClosePictureMouseLeave();
    }
    if (webAddressLink->underMouse()) {
        WebAddressMouseLeave();
    }
    if (logoPicture->underMouse()) {
        LogoMouseLeave();
    }
    QDialog::hideEvent(event);
}

// Escape closes the box. Enter, Return and Space act on the control with the focus: the
// web address opens, the check mark (and anything else) closes the box.
void TAboutBox::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        ClosePictureClick();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        if (webAddressLink->hasFocus()) {
            WebAddressClick(webAddressLink);
        } else if (key != Qt::Key_Space || closePicture->hasFocus()) {
            ClosePictureClick();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}
