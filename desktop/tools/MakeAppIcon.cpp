// MakeAppIcon.cpp - draws Pagelark's application icon into data/icons/.
//
// The icon is committed; run this again only to change it:
//   cmake -S desktop/tools -B /tmp/pictures -G Ninja && cmake --build /tmp/pictures
//   QT_QPA_PLATFORM=offscreen /tmp/pictures/MakeAppIcon data/icons
//
// A page with a picture of the sky on it and a lark flying out over its edge. The same
// shapes are written as the scalable SVG and painted into the PNGs, so both look alike:
//
//   | file                                        | drawn from                        |
//   |---------------------------------------------|-----------------------------------|
//   | scalable/apps/example.pagelark.Pagelark.svg | the full design (48 x 48 units)   |
//   | NxN/apps/example.pagelark.Pagelark.png      | the full design for N >= 32; for  |
//   |                                             | N = 16 and 24 a simpler one drawn |
//   |                                             | on a 16 x 16 grid, edges on whole |
//   |                                             | pixels, so the bird stays a bird  |
//
// The PNGs are 32 bits per pixel with alpha; N is 16, 24, 32, 48, 64, 128 and 256.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTransform>
#include <cstdio>
#include <vector>

namespace {

constexpr char IconName[] = "example.pagelark.Pagelark";

// One filled shape: a solid colour, or a linear gradient between two points; an optional
// outline of the given width.
struct TShape {
    QPainterPath path;
    QColor fill;
    QPointF gradientFrom;
    QPointF gradientTo;
    QColor gradientEnd; // invalid: solid fill
    QColor outline;     // invalid: none
    qreal outlineWidth = 0;
};

struct TDesign {
    qreal units = 48; // the design's square, in its own units
    std::vector<TShape> shapes;
};

TShape Solid(const QPainterPath& path, QColor fill, QColor outline = {}, qreal width = 0) {
    return {path, fill, {}, {}, {}, outline, width};
}

TShape Shaded(const QPainterPath& path, QPointF from, QColor start, QPointF to, QColor end,
              QColor outline = {}, qreal width = 0) {
    return {path, start, from, to, end, outline, width};
}

QPainterPath Polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

// A sheet with its top-right corner folded down by `fold`.
QPainterPath Sheet(QRectF r, qreal fold) {
    return Polygon({r.topLeft(),
                    {r.right() - fold, r.top()},
                    {r.right(), r.top() + fold},
                    r.bottomRight(),
                    r.bottomLeft()});
}

// The lark in flight, facing right, wings raised, in a 24 x 16 box; `at` is where the
// box's top-left corner goes and `scale` its size.
QPainterPath Lark(QPointF at, qreal scale) {
    QPainterPath body;
    body.moveTo(6.0, 11.2);                        // top of the tail's root
    body.cubicTo(9.0, 10.0, 13.0, 9.2, 15.8, 8.8); // back
    body.lineTo(16.0, 6.8);                        // the crest, raised
    body.cubicTo(17.6, 7.0, 19.4, 7.4, 20.2, 8.6); // forehead
    body.lineTo(23.4, 9.5);                        // beak
    body.lineTo(20.2, 10.3);
    body.cubicTo(18.0, 12.6, 12.0, 13.6, 6.6, 12.8); // throat and belly
    body.lineTo(1.2, 14.6);                          // forked tail
    body.lineTo(3.4, 12.2);
    body.lineTo(0.4, 10.8);
    body.closeSubpath();
    QPainterPath wing; // raised high and swept back
    wing.moveTo(13.6, 9.4);
    wing.cubicTo(13.8, 5.6, 10.4, 1.8, 3.0, 0.4);
    wing.cubicTo(4.6, 3.2, 5.4, 7.0, 7.0, 11.0);
    wing.closeSubpath();
    const QPainterPath lark = body.united(wing).simplified();
    QTransform place;
    place.translate(at.x(), at.y());
    place.scale(scale, scale);
    return place.map(lark);
}

const QColor Ink(0x3b, 0x2a, 0x1e);      // the lark
const QColor PageEdge(0x4d, 0x59, 0x6b); // outline of the page
const QColor SkyTop(0x5a, 0xb0, 0xf0);
const QColor SkyLow(0xd8, 0xf0, 0xff);
const QColor Sun(0xff, 0xc8, 0x2e);
const QColor Lines(0x9a, 0xa6, 0xb6);

// The full design, for 32 px and up and for the SVG.
TDesign FullDesign() {
    TDesign d;
    d.units = 48;
    const QRectF page(7.5, 2.5, 31, 43);
    QPainterPath shadow = Sheet(page.translated(1.2, 1.4), 9);
    d.shapes.push_back(Solid(shadow, QColor(0, 0, 0, 46)));
    d.shapes.push_back(Shaded(Sheet(page, 9), {0, 2.5}, Qt::white, {0, 45.5},
                              QColor(0xe4, 0xe9, 0xf0), PageEdge, 1.5));
    d.shapes.push_back(Solid(Polygon({{page.right() - 9, page.top()},
                                      {page.right() - 9, page.top() + 9},
                                      {page.right(), page.top() + 9}}),
                             QColor(0xc9, 0xd2, 0xde), PageEdge, 1.5));
    const QRectF sky(11.5, 14.5, 23, 17);
    QPainterPath skyPath;
    skyPath.addRect(sky);
    d.shapes.push_back(Shaded(skyPath, sky.topLeft(), SkyTop, sky.bottomLeft(), SkyLow,
                              QColor(0x3f, 0x7f, 0xb8), 1.0));
    QPainterPath sun;
    sun.addEllipse(QPointF(16.5, 19.5), 2.6, 2.6);
    d.shapes.push_back(Solid(sun, Sun));
    for (qreal y : {36.0, 40.0}) {
        QPainterPath line;
        line.addRect(QRectF(11.5, y, y < 38 ? 23 : 15, 1.6));
        d.shapes.push_back(Solid(line, Lines));
    }
    // The lark leaves the picture over the page's right edge; a white rim keeps it apart
    // from the sky and the page's outline.
    const QPainterPath lark = Lark(QPointF(21.0, 11.0), 1.1);
    d.shapes.push_back(Solid(lark, Ink, Qt::white, 2.4));
    d.shapes.push_back(Solid(lark, Ink));
    return d;
}

// The small design on a 16 x 16 grid: fewer, bolder shapes with edges on whole pixels.
TDesign SmallDesign() {
    TDesign d;
    d.units = 16;
    const QRectF page(1.5, 0.5, 11, 15);
    d.shapes.push_back(Solid(Sheet(page, 3), Qt::white, PageEdge, 1.0));
    d.shapes.push_back(Solid(Polygon({{page.right() - 3, page.top()},
                                      {page.right() - 3, page.top() + 3},
                                      {page.right(), page.top() + 3}}),
                             QColor(0xc9, 0xd2, 0xde), PageEdge, 1.0));
    QPainterPath sky;
    sky.addRect(QRectF(3, 3, 8, 9));
    d.shapes.push_back(Shaded(sky, {0, 3}, SkyTop, {0, 12}, SkyLow));
    QPainterPath line;
    line.addRect(QRectF(3, 13, 8, 1));
    d.shapes.push_back(Solid(line, Lines));
    // Larger than in the full design, so that wing, head and tail stay apart.
    const QPainterPath lark = Lark(QPointF(3.2, 2.6), 0.52);
    d.shapes.push_back(Solid(lark, Ink, Qt::white, 0.8));
    d.shapes.push_back(Solid(lark, Ink));
    return d;
}

QImage Paint(const TDesign& design, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / design.units, size / design.units);
    for (const TShape& shape : design.shapes) {
        if (shape.gradientEnd.isValid()) {
            QLinearGradient gradient(shape.gradientFrom, shape.gradientTo);
            gradient.setColorAt(0, shape.fill);
            gradient.setColorAt(1, shape.gradientEnd);
            p.setBrush(gradient);
        } else {
            p.setBrush(shape.fill);
        }
        if (shape.outline.isValid()) {
            p.setPen(
                QPen(shape.outline, shape.outlineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        } else {
            p.setPen(Qt::NoPen);
        }
        p.drawPath(shape.path);
    }
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QString Number(qreal value) {
    return QString::number(value, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

QString PathData(const QPainterPath& path) {
    QString data;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QString point = Number(e.x) + u' ' + Number(e.y);
        if (e.isMoveTo()) {
            if (!data.isEmpty()) {
                data += QStringLiteral("Z ");
            }
            data += QStringLiteral("M ") + point + u' ';
        } else if (e.isLineTo()) {
            data += QStringLiteral("L ") + point + u' ';
        } else if (e.isCurveTo()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            data += QStringLiteral("C ") + point + u' ' + Number(c2.x) + u' ' + Number(c2.y) +
                    u' ' + Number(end.x) + u' ' + Number(end.y) + u' ';
            i += 2;
        }
    }
    return data + u'Z';
}

QString Colour(QColor c) {
    return c.name(QColor::HexRgb);
}

QString Opacity(const char* attribute, QColor c) {
    return c.alpha() == 255
               ? QString()
               : QStringLiteral(" %1=\"%2\"").arg(QLatin1String(attribute), Number(c.alphaF()));
}

QString Svg(const TDesign& design) {
    QString defs;
    QString body;
    int gradients = 0;
    for (const TShape& shape : design.shapes) {
        QString fill;
        if (shape.gradientEnd.isValid()) {
            const QString id = QStringLiteral("g%1").arg(++gradients);
            defs += QStringLiteral("    <linearGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" "
                                   "x1=\"%2\" y1=\"%3\" x2=\"%4\" y2=\"%5\">\n"
                                   "      <stop offset=\"0\" stop-color=\"%6\"/>\n"
                                   "      <stop offset=\"1\" stop-color=\"%7\"/>\n"
                                   "    </linearGradient>\n")
                        .arg(id, Number(shape.gradientFrom.x()), Number(shape.gradientFrom.y()),
                             Number(shape.gradientTo.x()), Number(shape.gradientTo.y()),
                             Colour(shape.fill), Colour(shape.gradientEnd));
            fill = QStringLiteral("url(#%1)").arg(id);
        } else {
            fill = Colour(shape.fill);
        }
        QString stroke;
        if (shape.outline.isValid()) {
            stroke = QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\" stroke-linejoin=\"miter\"")
                         .arg(Colour(shape.outline), Number(shape.outlineWidth));
        }
        body += QStringLiteral("  <path fill=\"%1\"%2%3 d=\"%4\"/>\n")
                    .arg(fill, Opacity("fill-opacity", shape.fill), stroke, PathData(shape.path));
    }
    const QString size = Number(design.units);
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!-- Pagelark: a page and a lark. Drawn by desktop/tools/MakeAppIcon.cpp. -->\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
               "viewBox=\"0 0 %1 %1\">\n"
               "  <defs>\n%2  </defs>\n%3</svg>\n")
        .arg(size, defs, body);
}

bool Write(const QDir& folder, const QString& relative, const QByteArray& bytes) {
    const QString path = folder.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool WritePng(const QDir& folder, const QString& relative, const QImage& image) {
    const QString path = folder.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeAppIcon OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString name = QString::fromLatin1(IconName);
    const TDesign full = FullDesign();
    const TDesign small = SmallDesign();
    if (!Write(folder, QStringLiteral("scalable/apps/%1.svg").arg(name), Svg(full).toUtf8())) {
        return 1;
    }
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QImage image = Paint(size < 32 ? small : full, size);
        if (!WritePng(folder, QStringLiteral("%1x%1/apps/%2.png").arg(size).arg(name), image)) {
            return 1;
        }
    }
    return 0;
}
