// MakeCommandPictures.cpp - draws the main window's command pictures into desktop/window/pictures/.
//
// The pictures are committed; run this again only to change them:
//   cmake -S desktop/tools -B /tmp/pictures -G Ninja && cmake --build /tmp/pictures
//   QT_QPA_PLATFORM=offscreen /tmp/pictures/MakeCommandPictures desktop/window/pictures
//
// Eight 32 x 32 pictures, 32 bits per pixel with alpha, one per command; a button and
// its context-menu item show the same one. Each is drawn a second time at 64 x 64
// (<Name>@2x.png) from the same shapes, for screens with a scale factor of 2. One light source (top
// left), one outline colour per material, so the set reads as one family.
//
//   | file       | command      | motif                                    |
//   |------------|--------------|------------------------------------------|
//   | Add.png    | Add...       | photo card with a green plus             |
//   | Remove.png | Remove       | photo card with a red minus              |
//   | Create.png | Create...    | page with a red "PDF" band and an arrow  |
//   | Clear.png  | Clear        | eraser over a ruled page                 |
//   | Save.png   | Save...      | blue floppy disk                         |
//   | Load.png   | Load...      | open yellow folder with a page           |
//   | About.png  | About...     | blue disc with a white "i"               |
//   | Exit.png   | Exit         | door with a green arrow leaving it       |
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <functional>

namespace {

constexpr int Size = 32;

// Pixels per unit of the 32 x 32 design: 1, or 2 for the @2x pictures. The drawings
// work in design units; the canvas's device pixel ratio scales them.
int Scale = 1;

QImage Canvas() {
    QImage image(Size * Scale, Size * Scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(Scale);
    image.fill(Qt::transparent);
    return image;
}

QLinearGradient Vertical(qreal top, qreal bottom, QColor light, QColor dark) {
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setColorAt(0, light);
    gradient.setColorAt(1, dark);
    return gradient;
}

// A soft drop shadow under a shape.
void Shadow(QPainter& p, const QPainterPath& shape) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawPath(shape.translated(1, 1.5));
    p.restore();
}

// A landscape photo card: sky, sun, two hills, white border.
void PhotoCard(QPainter& p, QRectF card) {
    QPainterPath outline;
    outline.addRoundedRect(card, 2, 2);
    Shadow(p, outline);
    p.setPen(QPen(QColor(0x5a, 0x6b, 0x7d), 1));
    p.setBrush(QColor(0xfb, 0xfb, 0xfb));
    p.drawPath(outline);
    const QRectF picture = card.adjusted(2.5, 2.5, -2.5, -2.5);
    p.save();
    p.setClipRect(picture);
    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(picture.top(), picture.bottom(), QColor(0x7c, 0xc4, 0xf5),
                        QColor(0xd4, 0xee, 0xfd)));
    p.drawRect(picture);
    p.setBrush(QColor(0xff, 0xcf, 0x3a));
    p.drawEllipse(QPointF(picture.right() - 4.5, picture.top() + 4), 2.6, 2.6);
    QPainterPath hills;
    hills.moveTo(picture.left(), picture.bottom());
    hills.lineTo(picture.left(), picture.bottom() - 4);
    hills.quadTo(picture.left() + picture.width() * 0.3, picture.top() + picture.height() * 0.25,
                 picture.left() + picture.width() * 0.6, picture.bottom() - 3);
    hills.quadTo(picture.right() - 3, picture.top() + picture.height() * 0.45, picture.right(),
                 picture.bottom() - 2);
    hills.lineTo(picture.right(), picture.bottom());
    hills.closeSubpath();
    p.setBrush(Vertical(picture.top(), picture.bottom(), QColor(0x6c, 0xc0, 0x4a),
                        QColor(0x2f, 0x8a, 0x2a)));
    p.drawPath(hills);
    p.restore();
}

// A round badge with a white plus or minus, bottom right.
void Badge(QPainter& p, QColor light, QColor dark, bool plus) {
    const QPointF centre(23.5, 23.5);
    QPainterPath disc;
    disc.addEllipse(centre, 7.5, 7.5);
    Shadow(p, disc);
    QRadialGradient fill(centre - QPointF(2.5, 2.5), 9);
    fill.setColorAt(0, light);
    fill.setColorAt(1, dark);
    p.setPen(QPen(dark.darker(130), 1));
    p.setBrush(fill);
    p.drawPath(disc);
    p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre - QPointF(3.8, 0), centre + QPointF(3.8, 0));
    if (plus) {
        p.drawLine(centre - QPointF(0, 3.8), centre + QPointF(0, 3.8));
    }
}

// A sheet of paper with a folded top-right corner.
QPainterPath Page(QRectF page) {
    QPainterPath path;
    path.moveTo(page.topLeft());
    path.lineTo(page.right() - 6, page.top());
    path.lineTo(page.right(), page.top() + 6);
    path.lineTo(page.bottomRight());
    path.lineTo(page.bottomLeft());
    path.closeSubpath();
    return path;
}

void DrawPage(QPainter& p, QRectF page) {
    const QPainterPath path = Page(page);
    Shadow(p, path);
    p.setPen(QPen(QColor(0x7a, 0x80, 0x88), 1));
    p.setBrush(Vertical(page.top(), page.bottom(), Qt::white, QColor(0xe6, 0xe9, 0xee)));
    p.drawPath(path);
    QPainterPath fold;
    fold.moveTo(page.right() - 6, page.top());
    fold.lineTo(page.right() - 6, page.top() + 6);
    fold.lineTo(page.right(), page.top() + 6);
    p.setBrush(QColor(0xd0, 0xd5, 0xdc));
    p.drawPath(fold);
}

QImage DrawAdd() {
    QImage image = Canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    PhotoCard(p, QRectF(2.5, 5.5, 24, 19));
    Badge(p, QColor(0x8b, 0xe0, 0x6a), QColor(0x2e, 0x9a, 0x25), /*plus=*/true);
    return image;
}

QImage DrawRemove() {
    QImage image = Canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    PhotoCard(p, QRectF(2.5, 5.5, 24, 19));
    Badge(p, QColor(0xff, 0x8a, 0x7a), QColor(0xc6, 0x28, 0x1c), /*plus=*/false);
    return image;
}

QImage DrawCreate() {
    QImage image = Canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawPage(p, QRectF(5.5, 2.5, 20, 27));
    // Ruled lines of text above the band.
    p.setPen(QPen(QColor(0xa8, 0xb0, 0xba), 1));
    for (int y = 8; y <= 12; y += 2) {
        p.drawLine(QPointF(8.5, y + 0.5), QPointF(20.5, y + 0.5));
    }
    // The red band with "PDF".
    const QRectF band(2.5, 15.5, 22, 10);
    p.setPen(QPen(QColor(0x9c, 0x12, 0x0e), 1));
    p.setBrush(
        Vertical(band.top(), band.bottom(), QColor(0xf0, 0x4b, 0x3c), QColor(0xc0, 0x1c, 0x14)));
    p.drawRoundedRect(band, 1.5, 1.5);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(8);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(band.adjusted(0, 0, 0, 0), Qt::AlignCenter, QStringLiteral("PDF"));
    // A small arrow leaving the page, bottom right.
    QPainterPath arrow;
    arrow.moveTo(23, 24.5);
    arrow.lineTo(27, 24.5);
    arrow.lineTo(27, 21.5);
    arrow.lineTo(31, 26.5);
    arrow.lineTo(27, 31.5);
    arrow.lineTo(27, 28.5);
    arrow.lineTo(23, 28.5);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(0x1f, 0x6e, 0x1a), 1));
    p.setBrush(Vertical(21, 31, QColor(0x8b, 0xe0, 0x6a), QColor(0x2e, 0x9a, 0x25)));
    p.drawPath(arrow);
    return image;
}

QImage DrawClear() {
    QImage image = Canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawPage(p, QRectF(3.5, 2.5, 20, 26));
    p.setPen(QPen(QColor(0xa8, 0xb0, 0xba), 1));
    for (int y = 9; y <= 21; y += 3) {
        p.drawLine(QPointF(6.5, y + 0.5), QPointF(y < 15 ? 19.5 : 12.5, y + 0.5));
    }
    // The eraser, tilted, with a pink rubber end and a blue sleeve.
    p.translate(20, 20);
    p.rotate(-35);
    QPainterPath body;
    body.addRoundedRect(QRectF(-9, -4.5, 18, 9), 1.8, 1.8);
    Shadow(p, body);
    p.setPen(QPen(QColor(0x4a, 0x55, 0x80), 1));
    p.setBrush(Vertical(-4.5, 4.5, QColor(0x7d, 0x9c, 0xf0), QColor(0x35, 0x55, 0xb8)));
    p.drawPath(body);
    QPainterPath rubber;
    rubber.addRoundedRect(QRectF(-9, -4.5, 8, 9), 1.8, 1.8);
    p.setPen(QPen(QColor(0xa0, 0x3c, 0x55), 1));
    p.setBrush(Vertical(-4.5, 4.5, QColor(0xff, 0xb4, 0xc4), QColor(0xe0, 0x6a, 0x88)));
    p.drawPath(rubber);
    return image;
}

QImage DrawSave() {
    QImage image = Canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath disk;
    disk.moveTo(3.5, 3.5);
    disk.lineTo(24.5, 3.5);
    disk.lineTo(28.5, 7.5);
    disk.lineTo(28.5, 28.5);
    disk.lineTo(3.5, 28.5);
    disk.closeSubpath();
    Shadow(p, disk);
    p.setPen(QPen(QColor(0x1c, 0x3a, 0x78), 1));
    p.setBrush(Vertical(3, 29, QColor(0x5a, 0x8c, 0xe6), QColor(0x24, 0x4f, 0xa8)));
    p.drawPath(disk);
    // The metal shutter with its window.
    p.setPen(QPen(QColor(0x70, 0x78, 0x84), 1));
    p.setBrush(Vertical(3, 12, QColor(0xf2, 0xf4, 0xf7), QColor(0xb8, 0xc0, 0xca)));
    p.drawRect(QRectF(8.5, 3.5, 14, 9));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x24, 0x4f, 0xa8));
    p.drawRect(QRectF(17, 5, 3.5, 6));
    // The white label.
    p.setPen(QPen(QColor(0x9a, 0xa4, 0xb2), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(7.5, 16.5, 17, 12), 1, 1);
    p.setPen(QPen(QColor(0xb8, 0xc4, 0xd4), 1));
    p.drawLine(QPointF(10, 20.5), QPointF(22, 20.5));
    p.drawLine(QPointF(10, 23.5), QPointF(22, 23.5));
    return image;
}

QImage DrawLoad() {
    QImage image = Canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Back of the folder with its tab.
    QPainterPath back;
    back.moveTo(2.5, 7.5);
    back.lineTo(10.5, 7.5);
    back.lineTo(13.5, 10.5);
    back.lineTo(27.5, 10.5);
    back.lineTo(27.5, 27.5);
    back.lineTo(2.5, 27.5);
    back.closeSubpath();
    Shadow(p, back);
    p.setPen(QPen(QColor(0x9a, 0x6a, 0x10), 1));
    p.setBrush(Vertical(7, 28, QColor(0xe8, 0xb0, 0x3a), QColor(0xc8, 0x8a, 0x18)));
    p.drawPath(back);
    // A page sticking out.
    p.setPen(QPen(QColor(0x7a, 0x80, 0x88), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7.5, 5.5, 16, 14));
    p.setPen(QPen(QColor(0xa8, 0xb0, 0xba), 1));
    for (int y = 9; y <= 15; y += 3) {
        p.drawLine(QPointF(10, y + 0.5), QPointF(21, y + 0.5));
    }
    // The open front flap.
    QPainterPath front;
    front.moveTo(6.5, 15.5);
    front.lineTo(30.5, 15.5);
    front.lineTo(26.5, 27.5);
    front.lineTo(2.5, 27.5);
    front.closeSubpath();
    p.setPen(QPen(QColor(0x9a, 0x6a, 0x10), 1));
    p.setBrush(Vertical(15, 28, QColor(0xff, 0xdc, 0x6e), QColor(0xf0, 0xb4, 0x2a)));
    p.drawPath(front);
    return image;
}

QImage DrawAbout() {
    QImage image = Canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath disc;
    disc.addEllipse(QPointF(16, 16), 13.5, 13.5);
    Shadow(p, disc);
    QRadialGradient fill(QPointF(11, 10), 18);
    fill.setColorAt(0, QColor(0x8c, 0xc4, 0xff));
    fill.setColorAt(1, QColor(0x1c, 0x5c, 0xc8));
    p.setPen(QPen(QColor(0x14, 0x40, 0x90), 1));
    p.setBrush(fill);
    p.drawPath(disc);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 9.5), 2.2, 2.2);
    QPainterPath stem;
    stem.moveTo(13, 14);
    stem.lineTo(17.8, 14);
    stem.lineTo(17.8, 22);
    stem.lineTo(19.5, 22);
    stem.lineTo(19.5, 24.5);
    stem.lineTo(12.5, 24.5);
    stem.lineTo(12.5, 22);
    stem.lineTo(14.2, 22);
    stem.lineTo(14.2, 16.5);
    stem.lineTo(13, 16.5);
    stem.closeSubpath();
    p.drawPath(stem);
    return image;
}

QImage DrawExit() {
    QImage image = Canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Door frame and the open door.
    p.setPen(QPen(QColor(0x55, 0x5d, 0x68), 1));
    p.setBrush(QColor(0x3a, 0x40, 0x48));
    p.drawRect(QRectF(4.5, 2.5, 16, 27));
    QPainterPath door;
    door.moveTo(4.5, 2.5);
    door.lineTo(14.5, 5.5);
    door.lineTo(14.5, 31.0);
    door.lineTo(4.5, 29.5);
    door.closeSubpath();
    p.setPen(QPen(QColor(0x6a, 0x3c, 0x12), 1));
    p.setBrush(Vertical(2, 31, QColor(0xd8, 0x9a, 0x58), QColor(0x9c, 0x5c, 0x24)));
    p.drawPath(door);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xdc, 0x6e));
    p.drawEllipse(QPointF(12.3, 17.5), 1.2, 1.2);
    // The arrow leaving through the door.
    QPainterPath arrow;
    arrow.moveTo(15.5, 14.5);
    arrow.lineTo(22.5, 14.5);
    arrow.lineTo(22.5, 10.0);
    arrow.lineTo(30.5, 17.0);
    arrow.lineTo(22.5, 24.0);
    arrow.lineTo(22.5, 19.5);
    arrow.lineTo(15.5, 19.5);
    arrow.closeSubpath();
    Shadow(p, arrow);
    p.setPen(QPen(QColor(0x1f, 0x6e, 0x1a), 1));
    p.setBrush(Vertical(10, 24, QColor(0x8b, 0xe0, 0x6a), QColor(0x2e, 0x9a, 0x25)));
    p.drawPath(arrow);
    return image;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeCommandPictures OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const std::pair<const char*, std::function<QImage()>> pictures[] = {
        {"Add.png", DrawAdd},     {"Remove.png", DrawRemove}, {"Create.png", DrawCreate},
        {"Clear.png", DrawClear}, {"Save.png", DrawSave},     {"Load.png", DrawLoad},
        {"About.png", DrawAbout}, {"Exit.png", DrawExit}};
    for (int scale : {1, 2}) {
        Scale = scale;
        for (const auto& [name, draw] : pictures) {
            QString file = QString::fromLatin1(name);
            if (scale != 1) {
                file.replace(QStringLiteral(".png"), QStringLiteral("@%1x.png").arg(scale));
            }
            QImage image = draw().convertToFormat(QImage::Format_ARGB32);
            image.setDevicePixelRatio(1);
            if (!image.save(folder.filePath(file), "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
        }
    }
    return 0;
}
