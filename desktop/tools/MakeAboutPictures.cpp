// MakeAboutPictures.cpp - draws the About box's three pictures into desktop/window/about/.
//
// The pictures are committed; run this again only to change them:
//   cmake -S desktop/tools -B /tmp/pictures -G Ninja && cmake --build /tmp/pictures
//   QT_QPA_PLATFORM=offscreen /tmp/pictures/MakeAboutPictures desktop/window/about
//
//   | file      | size      | format                                        |
//   |-----------|-----------|-----------------------------------------------|
//   | Close.png | 48 x 48   | PNG with alpha: green check mark, rounded     |
//   | Frame.png | 155 x 115 | PNG with alpha: gold frame, transparent inside|
//   | Logo.bmp  | 147 x 110 | 24-bit bitmap: the maker's logo "photograph"  |
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

QImage DrawClose() {
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // A soft shadow below the tile.
    for (int i = 3; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 22));
        p.drawRoundedRect(QRectF(3.5 - i * 0.5, 4.5, 41 + i, 41 + i * 0.5), 10, 10);
    }

    // The tile: green from light to dark, a dark rim.
    const QRectF tile(2.5, 2.5, 42, 42);
    QLinearGradient green(0, 2, 0, 45);
    green.setColorAt(0.0, QColor(0x8b, 0xe0, 0x6a));
    green.setColorAt(0.5, QColor(0x3f, 0xb0, 0x2f));
    green.setColorAt(1.0, QColor(0x1f, 0x7a, 0x18));
    p.setBrush(green);
    p.setPen(QPen(QColor(0x17, 0x5e, 0x12), 1.0));
    p.drawRoundedRect(tile, 9, 9);

    // Gloss over the upper half.
    QPainterPath gloss;
    gloss.addRoundedRect(QRectF(4, 4, 39, 20), 8, 8);
    QLinearGradient shine(0, 4, 0, 24);
    shine.setColorAt(0.0, QColor(255, 255, 255, 150));
    shine.setColorAt(1.0, QColor(255, 255, 255, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawPath(gloss);

    // The check mark, with a dark edge below it.
    QPainterPath tick;
    tick.moveTo(13, 24.5);
    tick.lineTo(21, 32.5);
    tick.lineTo(35, 15);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x0f, 0x45, 0x0c, 140), 6.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick.translated(0.6, 1.2));
    p.setPen(QPen(Qt::white, 5.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    p.end();
    return image;
}

QImage DrawFrame() {
    QImage image(155, 115, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The ring: an outer rounded rectangle less an inner one, 12 px wide, so that the
    // frame, stretched over the logo, covers the logo's edges.
    const QRectF outer(0.5, 0.5, 154, 114);
    const QRectF inner = outer.adjusted(11.5, 11.5, -11.5, -11.5);
    QPainterPath ring;
    ring.addRoundedRect(outer, 13, 13);
    ring.addRoundedRect(inner, 5, 5);
    ring.setFillRule(Qt::OddEvenFill);

    QLinearGradient gold(0, 0, 155, 115);
    gold.setColorAt(0.00, QColor(0xff, 0xf1, 0xa8));
    gold.setColorAt(0.22, QColor(0xe0, 0xad, 0x2a));
    gold.setColorAt(0.45, QColor(0xa5, 0x74, 0x0b));
    gold.setColorAt(0.62, QColor(0xf6, 0xd6, 0x6a));
    gold.setColorAt(0.80, QColor(0xc4, 0x8f, 0x17));
    gold.setColorAt(1.00, QColor(0x7c, 0x53, 0x05));
    p.setPen(Qt::NoPen);
    p.setBrush(gold);
    p.drawPath(ring);

    // Moulding: a light bevel on the outer edge, a bead in the middle, a dark lip inside.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 250, 215, 170), 1.2));
    p.drawRoundedRect(outer.adjusted(1.5, 1.5, -1.5, -1.5), 12, 12);
    p.setPen(QPen(QColor(0x6a, 0x47, 0x04, 150), 1.0));
    p.drawRoundedRect(outer.adjusted(5.5, 5.5, -5.5, -5.5), 9, 9);
    p.setPen(QPen(QColor(255, 245, 200, 140), 1.0));
    p.drawRoundedRect(outer.adjusted(6.5, 6.5, -6.5, -6.5), 8, 8);
    p.setPen(QPen(QColor(0x4a, 0x30, 0x02), 1.2));
    p.drawRoundedRect(inner, 5, 5);
    p.setPen(QPen(QColor(0x5a, 0x3c, 0x03), 1.0));
    p.drawRoundedRect(outer, 13, 13);
    p.end();
    return image;
}

// A small deterministic noise source for the film grain.
unsigned NextNoise(unsigned& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 24;
}

QImage DrawLogo() {
    QImage image(147, 110, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Dawn sky, darker at the top, warm at the horizon.
    QLinearGradient sky(0, 0, 0, 72);
    sky.setColorAt(0.0, QColor(0x1d, 0x3b, 0x78));
    sky.setColorAt(0.45, QColor(0x5d, 0x7f, 0xb8));
    sky.setColorAt(0.8, QColor(0xf0, 0xb0, 0x78));
    sky.setColorAt(1.0, QColor(0xfb, 0xd3, 0x8c));
    p.fillRect(image.rect(), sky);

    // The rising sun and its glow.
    QRadialGradient glow(QPointF(98, 66), 46);
    glow.setColorAt(0.0, QColor(255, 244, 200, 230));
    glow.setColorAt(0.25, QColor(255, 214, 140, 150));
    glow.setColorAt(1.0, QColor(255, 190, 120, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(98, 66), 46, 46);
    p.setBrush(QColor(255, 250, 225));
    p.drawEllipse(QPointF(98, 64), 9, 9);

    // Hills, hazy in the distance and greener in front.
    QPainterPath far;
    far.moveTo(0, 70);
    far.cubicTo(30, 56, 55, 62, 80, 66);
    far.cubicTo(105, 70, 125, 58, 147, 63);
    far.lineTo(147, 110);
    far.lineTo(0, 110);
    p.setBrush(QColor(0x86, 0x8f, 0xa8));
    p.drawPath(far);

    QPainterPath middle;
    middle.moveTo(0, 80);
    middle.cubicTo(35, 70, 70, 84, 100, 77);
    middle.cubicTo(120, 73, 135, 76, 147, 79);
    middle.lineTo(147, 110);
    middle.lineTo(0, 110);
    QLinearGradient middleShade(0, 70, 0, 110);
    middleShade.setColorAt(0.0, QColor(0x5b, 0x7d, 0x55));
    middleShade.setColorAt(1.0, QColor(0x3a, 0x5a, 0x33));
    p.setBrush(middleShade);
    p.drawPath(middle);

    QPainterPath meadow;
    meadow.moveTo(0, 92);
    meadow.cubicTo(40, 85, 90, 95, 147, 88);
    meadow.lineTo(147, 110);
    meadow.lineTo(0, 110);
    QLinearGradient meadowShade(0, 85, 0, 110);
    meadowShade.setColorAt(0.0, QColor(0x8f, 0xa8, 0x3c));
    meadowShade.setColorAt(1.0, QColor(0x4f, 0x6b, 0x1e));
    p.setBrush(meadowShade);
    p.drawPath(meadow);

    // A few sheets of paper lifting off the meadow, lit by the sun.
    auto sheet = [&](QPointF at, qreal angle, qreal scale, int shade) {
        p.save();
        p.translate(at);
        p.rotate(angle);
        p.scale(scale, scale);
        p.setBrush(QColor(0, 0, 0, 40));
        p.drawRect(QRectF(-5, -6.2, 11, 14));
        p.setBrush(QColor(shade, shade, shade - 12));
        p.drawRect(QRectF(-6, -7, 11, 14));
        p.setPen(QPen(QColor(120, 130, 150), 0.6));
        for (int line = 0; line < 4; ++line) {
            p.drawLine(QPointF(-4, -4 + line * 3), QPointF(3, -4 + line * 3));
        }
        p.setPen(Qt::NoPen);
        p.restore();
    };
    sheet(QPointF(30, 88), -12, 1.0, 250);
    sheet(QPointF(47, 78), 18, 0.8, 240);
    sheet(QPointF(61, 66), -25, 0.62, 232);

    // The lark, dark against the bright sky.
    QPainterPath lark;
    lark.moveTo(78, 36);
    lark.cubicTo(70, 27, 60, 24, 50, 27);
    lark.cubicTo(60, 28, 67, 33, 72, 39);
    lark.cubicTo(66, 41, 61, 44, 58, 48);
    lark.lineTo(64, 46);
    lark.cubicTo(70, 45, 76, 43, 80, 41);
    lark.cubicTo(84, 41, 88, 39, 91, 37);
    lark.lineTo(95, 37);
    lark.lineTo(91, 35);
    lark.cubicTo(89, 33, 86, 33, 84, 34);
    lark.cubicTo(88, 26, 96, 19, 108, 15);
    lark.cubicTo(95, 16, 85, 24, 78, 36);
    lark.closeSubpath();
    p.setBrush(QColor(0x22, 0x1c, 0x1a));
    p.drawPath(lark);
    p.end();

    // Film grain and a gentle vignette, so it reads as a photograph.
    unsigned state = 20260101u;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double dx = (x - 73.0) / 73.0;
            const double dy = (y - 55.0) / 55.0;
            const double dim = 1.0 - 0.22 * (dx * dx + dy * dy) / 2.0;
            const int grain = static_cast<int>(NextNoise(state) % 9) - 4;
            auto adjust = [&](int c) { return qBound(0, static_cast<int>(c * dim) + grain, 255); };
            line[x] = qRgb(adjust(qRed(line[x])), adjust(qGreen(line[x])), adjust(qBlue(line[x])));
        }
    }
    return image.convertToFormat(QImage::Format_RGB888);
}

bool Save(const QImage& image, const QDir& folder, const char* name, const char* format) {
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (!image.save(path, format)) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Usage: MakeAboutPictures OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const bool ok = Save(DrawClose(), folder, "Close.png", "PNG") &&
                    Save(DrawFrame(), folder, "Frame.png", "PNG") &&
                    Save(DrawLogo(), folder, "Logo.bmp", "BMP");
    return ok ? 0 : 1;
}
