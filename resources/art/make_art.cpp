// Draws the program's pictures: the application icon (PNG at the desktop's icon sizes and
// a scalable SVG of the same drawing) and the splash picture. The action pictures are
// SVG files in resources/icons.
// Build and run from this folder when the art changes:
//   g++ -std=c++20 -fPIC make_art.cpp $(pkg-config --cflags --libs Qt6Gui Qt6Svg) -o /tmp/make_art && /tmp/make_art ..
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <QSvgGenerator>
#include <cmath>

namespace {

const QColor kDeep(14, 52, 96);
const QColor kWater(28, 116, 168);
const QColor kFoam(220, 238, 248);
const QColor kHull(250, 250, 250);
const QColor kAccent(240, 146, 36);

// A racing shell seen from the side with its rower's oar, centred at c, length len.
void DrawShell(QPainter& p, QPointF c, double len) {
    const double h = len * 0.045;
    QPainterPath hull;
    hull.moveTo(c.x() - len / 2, c.y());
    hull.cubicTo(c.x() - len / 4, c.y() + h * 1.6, c.x() + len / 4, c.y() + h * 1.6, c.x() + len / 2, c.y());
    hull.cubicTo(c.x() + len / 4, c.y() + h * 0.3, c.x() - len / 4, c.y() + h * 0.3, c.x() - len / 2, c.y());
    p.setPen(Qt::NoPen);
    p.setBrush(kHull);
    p.drawPath(hull);
    // Rower: a leaning body and a head.
    const QPointF seat(c.x() - len * 0.02, c.y() + h * 0.2);
    const QPointF shoulder(seat.x() - len * 0.07, seat.y() - len * 0.12);
    p.setPen(QPen(kAccent, len * 0.03, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(seat, shoulder);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(shoulder.x() - len * 0.018, shoulder.y() - len * 0.035), len * 0.025, len * 0.025);
    // Oar: from the hands down into the water behind the shell.
    const QPointF hands(shoulder.x() + len * 0.06, shoulder.y() + len * 0.045);
    const QPointF blade(c.x() - len * 0.30, c.y() + len * 0.10);
    p.setPen(QPen(kHull, len * 0.012, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(hands, blade);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.save();
    p.translate(blade);
    p.rotate(std::atan2(blade.y() - hands.y(), blade.x() - hands.x()) * 180 / M_PI);
    p.drawRoundedRect(QRectF(-len * 0.01, -len * 0.022, len * 0.08, len * 0.044), len * 0.01, len * 0.01);
    p.restore();
}

void DrawWaves(QPainter& p, const QRectF& r, int rows, double amplitude) {
    for (int i = 0; i < rows; ++i) {
        const double y = r.top() + r.height() * (0.15 + 0.8 * i / std::max(1, rows - 1));
        QPainterPath wave;
        wave.moveTo(r.left(), y);
        const double step = r.width() / 8;
        for (int k = 0; k < 8; ++k) {
            const double x = r.left() + k * step;
            wave.quadTo(x + step / 2, y + ((k + i) % 2 ? amplitude : -amplitude), x + step, y);
        }
        QColor c = kFoam;
        c.setAlphaF(0.10 + 0.12 * i / std::max(1, rows - 1));
        p.setPen(QPen(c, std::max(1.0, amplitude * 0.5)));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
    }
}

void PaintIcon(QPainter& p, int size) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(size * 0.04, size * 0.04, size * 0.92, size * 0.92);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, kWater);
    g.setColorAt(1, kDeep);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, size * 0.2, size * 0.2);
    p.setClipRect(r);
    DrawWaves(p, QRectF(r.left(), r.top() + r.height() * 0.62, r.width(), r.height() * 0.35), 2, size * 0.025);
    DrawShell(p, QPointF(size * 0.5, size * 0.60), size * 0.86);
}

QImage Icon(int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    PaintIcon(p, size);
    return img;
}

bool SaveScalableIcon(const QString& fileName) {
    QSvgGenerator svg;
    svg.setFileName(fileName);
    svg.setSize(QSize(256, 256));
    svg.setViewBox(QRect(0, 0, 256, 256));
    svg.setTitle(QStringLiteral("PELM"));
    QPainter p;
    if (!p.begin(&svg)) return false;
    PaintIcon(p, 256);
    return p.end();
}

QImage Splash(int width, int height) {
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(250, 214, 160));
    sky.setColorAt(0.45, QColor(236, 170, 120));
    sky.setColorAt(0.55, kWater);
    sky.setColorAt(1, kDeep);
    p.fillRect(img.rect(), sky);
    // Low sun over the water line.
    QRadialGradient sun(QPointF(width * 0.72, height * 0.5), height * 0.35);
    sun.setColorAt(0, QColor(255, 244, 214, 230));
    sun.setColorAt(1, QColor(255, 244, 214, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(width * 0.72, height * 0.5), height * 0.35, height * 0.35);
    p.fillRect(QRectF(0, height * 0.5, width, height * 0.5), QColor(28, 116, 168, 170));
    DrawWaves(p, QRectF(0, height * 0.52, width, height * 0.46), 5, height * 0.012);
    DrawShell(p, QPointF(width * 0.42, height * 0.56), width * 0.62);
    return img;
}

// The logo of the value displays: the shell on the water on a plain deep-blue ground.
// A cell fills the room around the logo with the colour of its bottom-left pixel, so the
// ground is one colour and the waves keep clear of that corner.
QImage Logo(int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(kDeep);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    DrawWaves(p, QRectF(width * 0.05, height * 0.58, width * 0.9, height * 0.3), 3, height * 0.02);
    DrawShell(p, QPointF(width * 0.5, height * 0.58), width * 0.8);
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("..");
    bool ok = Icon(256).save(out + QStringLiteral("/pelm.png"));
    for (const int size : {16, 32, 48, 64, 128})
        ok = Icon(size).save(out + QStringLiteral("/pelm-%1.png").arg(size)) && ok;
    ok = SaveScalableIcon(out + QStringLiteral("/pelm.svg")) && ok;
    ok = Splash(400, 220).save(out + QStringLiteral("/splash.png")) && ok;
    ok = Logo(200, 100).save(out + QStringLiteral("/logo.png")) && ok;
    return ok ? 0 : 1;
}
