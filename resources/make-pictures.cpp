// Draws the program's pictures: bitmap 105 (the deck face), bitmap 107 (the platter before any
// track is loaded, cut from the face) and icon 110 (a record), plus the icon sizes that the
// desktop install uses. Run by make-pictures.sh; the output is committed next to this file.
//
// The face is laid out in the window's pixels: a dialog unit is 1.5 px across and 1.625 px
// down, each coordinate rounded on its own, and the face picture sits at 7,7 units.
#include <QConicalGradient>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

namespace {

int PixelsX(int units) {
    return static_cast<int>(std::lround(units * 1.5));
}
int PixelsY(int units) {
    return static_cast<int>(std::lround(units * 1.625));
}

// Rectangles of the controls (dialog units) that get a white frame on the face: the right-hand
// column and the bottom row. Radio buttons share the frame of their group.
struct UnitRect {
    int x, y, w, h;
};
constexpr UnitRect FramedControls[] = {
    {325, 15, 104, 13},   // output device (closed drop-down list)
    {325, 34, 104, 13},   // codec
    {324, 52, 106, 12},   // Stereo / Left / Right
    {325, 75, 40, 10},    // bpm readout
    {372, 75, 57, 10},    // Beat
    {325, 91, 104, 10},   // time readouts / progress bar
    {325, 107, 40, 26},   // Reverse Play
    {372, 107, 25, 26},   // Jog
    {404, 107, 25, 26},   // Invert Pitch Control
    {325, 147, 40, 10},   // rpm readout
    {372, 147, 25, 10},   // pitch readout
    {404, 147, 25, 10},   // fine pitch readout
    {381, 163, 16, 103},  // pitch slider
    {413, 163, 16, 103},  // fine pitch slider
    {325, 163, 40, 26},   // Nudge
    {325, 195, 40, 26},   // Twist
    {325, 235, 40, 26},   // Set Cue
    {325, 267, 40, 26},   // Cue
    {371, 271, 27, 23},   // 8% / 20%
    {404, 272, 25, 21},   // Quartz Lock
    {17, 267, 40, 26},    // Start
    {277, 267, 40, 26},   // Pick Up / Replace
};

constexpr int FaceWidth = 640, FaceHeight = 480;
constexpr int PlatterSize = 460;
const QColor FaceGrey(0x8e, 0x8e, 0x8e);

// Face origin in window pixels, and the platter picture's place on the face.
const QPoint FaceOrigin(PixelsX(7), PixelsY(7));
const QPoint PlatterOnFace(PixelsX(14) - PixelsX(7), PixelsY(13) - PixelsY(7));

QImage DrawFace() {
    QImage face(FaceWidth, FaceHeight, QImage::Format_RGB32);
    face.fill(FaceGrey);
    QPainter p(&face);

    // A faint brushed-metal grain: short horizontal strokes a shade lighter or darker, from a
    // fixed sequence so that every run draws the same picture.
    std::uint32_t seed = 77;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < 5000; ++i) {
        int x = static_cast<int>(next() % FaceWidth), y = static_cast<int>(next() % FaceHeight);
        int len = 8 + static_cast<int>(next() % 40);
        int shade = 0x8e + static_cast<int>(next() % 9) - 4;
        p.setPen(QColor(shade, shade, shade));
        p.drawLine(x, y, x + len, y);
    }

    // The platter's well: a black circle of radius 230 around (240, 240).
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(240.0, 240.0), 230.0, 230.0);

    // White frames behind the controls: 2 px wide, from 3 px outside each control to 1 px
    // outside it, around a panel a shade darker than the face.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const UnitRect& r : FramedControls) {
        QRect control(PixelsX(r.x) - FaceOrigin.x(), PixelsY(r.y) - FaceOrigin.y(), PixelsX(r.w),
                      PixelsY(r.h));
        p.fillRect(control.adjusted(-3, -3, 3, 3), Qt::white);
        p.fillRect(control.adjusted(-1, -1, 1, 1), QColor(0x84, 0x84, 0x84));
    }
    return face;
}

QImage DrawPlatter(const QImage& face) {
    QImage platter = face.copy(QRect(PlatterOnFace, QSize(PlatterSize, PlatterSize)));
    QPainter p(&platter);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF centre(PlatterSize / 2.0, PlatterSize / 2.0);

    // The bare platter mat: a white disc inside the black rim, with faint rings.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(centre, 222.0, 222.0);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xe4, 0xe4, 0xe4), 1.0));
    for (double r = 205.0; r > 90.0; r -= 28.0) p.drawEllipse(centre, r, r);

    // The invitation.
    QFont big(QStringList{"Tahoma", "DejaVu Sans"});
    big.setPixelSize(26);
    big.setWeight(QFont::Medium);
    p.setFont(big);
    p.setPen(QColor(0x20, 0x20, 0x20));
    p.drawText(QRectF(40, 106, 380, 36), Qt::AlignCenter, "Drop an MP3 file");
    p.drawText(QRectF(40, 140, 380, 36), Qt::AlignCenter, "on the platter");
    QFont small(QStringList{"Tahoma", "DejaVu Sans"});
    small.setPixelSize(14);
    p.setFont(small);
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.drawText(QRectF(40, 290, 380, 24), Qt::AlignCenter, "to put a record on it");

    // An arrow pointing down onto the spindle.
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(230, 190), QPointF(230, 214));
    QPainterPath head;
    head.moveTo(219, 204);
    head.lineTo(230, 215);
    head.lineTo(241, 204);
    p.drawPath(head);

    // The spindle.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(centre, 5.0, 5.0);
    return platter;
}

QImage DrawIcon(int size) {
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double s = size / 256.0;
    const QPointF c(size / 2.0, size / 2.0);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x10, 0x10, 0x10));
    p.drawEllipse(c, 124 * s, 124 * s);
    // Grooves with a diagonal sheen, as light catches a record.
    for (double r = 118; r > 46; r -= 4) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x2c, 0x2c, 0x2c), 1.2 * s));
        p.drawEllipse(c, r * s, r * s);
    }
    QConicalGradient sheen(c, 45);
    sheen.setColorAt(0.00, QColor(255, 255, 255, 70));
    sheen.setColorAt(0.08, QColor(255, 255, 255, 0));
    sheen.setColorAt(0.42, QColor(255, 255, 255, 0));
    sheen.setColorAt(0.50, QColor(255, 255, 255, 70));
    sheen.setColorAt(0.58, QColor(255, 255, 255, 0));
    sheen.setColorAt(0.92, QColor(255, 255, 255, 0));
    sheen.setColorAt(1.00, QColor(255, 255, 255, 70));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    QPainterPath grooves;
    grooves.addEllipse(c, 120 * s, 120 * s);
    grooves.addEllipse(c, 46 * s, 46 * s);
    p.drawPath(grooves);
    // Label and spindle hole.
    p.setBrush(QColor(0xd8, 0x2a, 0x2a));
    p.drawEllipse(c, 42 * s, 42 * s);
    p.setBrush(QColor(0xf0, 0xf0, 0xf0));
    p.drawEllipse(c, 5 * s, 5 * s);
    return icon;
}

bool Save(const QImage& image, const QString& path) {
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();

    const QImage face = DrawFace();
    bool ok = Save(face.convertToFormat(QImage::Format_RGB888), out + "/bitmap105.png");
    ok = Save(DrawPlatter(face).convertToFormat(QImage::Format_RGB888), out + "/bitmap107.png") &&
         ok;
    ok = Save(DrawIcon(256), out + "/icon110.png") && ok;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QString dir = QString("%1/icons/hicolor/%2x%2/apps").arg(out).arg(size);
        QDir().mkpath(dir);
        ok = Save(DrawIcon(size), dir + "/rezo77.png") && ok;
    }
    return ok ? 0 : 1;
}
