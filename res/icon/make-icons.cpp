// Draws the program's icon: a text table with a map pin on it. Writes the
// scalable SVG, the PNGs of every size and the Windows .ico made of them.
// Not part of the build; after a change to the drawing run, in res/icon:
//   g++ -std=c++20 -fPIC make-icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make-icons
//   QT_QPA_PLATFORM=offscreen /tmp/make-icons .
#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QTextStream>
#include <vector>

namespace {

// The drawing on a 256 × 256 canvas. Small sizes get fewer rows and thicker
// strokes so that they stay readable.
struct Design {
    int rows;
    // Strokes and radius are in canvas units, not pixels.
    double sheetStroke;
    double rowStroke;
    double pinRadius;
    bool pinHole;
};

// A stroke shrinks with the canvas: the 22 units of a row at size 16 come out as 22 / 16, about
// 1.4 pixels, where the 12 units of the largest design would give only 0.75.
Design DesignFor(int size) {
    if (size <= 16) {
        return {3, 16, 22, 58, false};
    }
    if (size <= 24) {
        return {4, 12, 16, 50, true};
    }
    if (size <= 48) {
        return {5, 10, 13, 46, true};
    }
    return {5, 8, 12, 44, true};
}

const QColor kSheet(0xFF, 0xFF, 0xFF);
const QColor kSheetLine(0x4A, 0x5A, 0x6A);
const QColor kHeaderRow(0x2A, 0x6F, 0x97);
const QColor kRow(0x9A, 0xAE, 0xC0);
const QColor kPin(0xD6, 0x45, 0x32);
const QColor kPinHole(0xFF, 0xFF, 0xFF);

// The sheet's edges, the side of its folded corner and the centre of the pin's head. Svg() reads
// them too.
constexpr double kLeft = 40, kTop = 24, kRight = 176, kBottom = 232, kFold = 36;
constexpr double kPinX = 180, kPinY = 150;

QPainterPath SheetPath() {
    QPainterPath path;
    path.moveTo(kLeft, kTop);
    path.lineTo(kRight - kFold, kTop);
    path.lineTo(kRight, kTop + kFold);
    path.lineTo(kRight, kBottom);
    path.lineTo(kLeft, kBottom);
    path.closeSubpath();
    return path;
}

// Left open: only the two inner edges of the fold, as SheetPath already draws the slanted one.
QPainterPath FoldPath() {
    QPainterPath path;
    path.moveTo(kRight - kFold, kTop);
    path.lineTo(kRight - kFold, kTop + kFold);
    path.lineTo(kRight, kTop + kFold);
    return path;
}

// Spreads the rows evenly from 76 to 204, so three rows lie at 76, 140 and 204. A single row is
// set apart to avoid dividing by zero.
double RowY(const Design& design, int row) {
    const double first = 76, last = 204;
    return design.rows == 1 ? first : first + (last - first) * row / (design.rows - 1);
}

// Each row holds two values with a tab between them.
struct Segment {
    double x1, x2;
};
const Segment kSegments[] = {{64, 100}, {120, 150}};

// A round head with its tip 2r below the centre. The sides touch the circle 30 degrees below the
// horizontal, at 0.866r across and 0.5r down, where they are tangents, so head and point join
// without a corner. Qt counts angles counterclockwise, so the arc goes from -30 over the top
// through 240 degrees to the matching point on the left. With r = 44 the tip is at y = 238.
QPainterPath PinPath(double r) {
    QPainterPath path;
    path.moveTo(kPinX, kPinY + 2 * r);
    path.lineTo(kPinX + 0.8660254 * r, kPinY + 0.5 * r);
    path.arcTo(QRectF(kPinX - r, kPinY - r, 2 * r, 2 * r), -30, 240);
    path.closeSubpath();
    return path;
}

// Paints from back to front: sheet, fold, rows, pin, hole. Each step covers what lies under it, so
// the order matters.
void Draw(QPainter& painter, const Design& design) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(
        QPen(kSheetLine, design.sheetStroke, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(kSheet);
    painter.drawPath(SheetPath());
    // QPainter fills an open path as if it were closed, so the fold is drawn without a brush.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(FoldPath());
    for (int row = 0; row < design.rows; ++row) {
        painter.setPen(
            QPen(row == 0 ? kHeaderRow : kRow, design.rowStroke, Qt::SolidLine, Qt::RoundCap));
        const double y = RowY(design, row);
        for (const Segment& segment : kSegments) {
            painter.drawLine(QPointF(segment.x1, y), QPointF(segment.x2, y));
        }
    }
    // The pin's outline has the sheet's colour, which keeps its head apart from the rows it
    // overlaps.
    painter.setPen(QPen(kSheet, design.sheetStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(kPin);
    painter.drawPath(PinPath(design.pinRadius));
    if (!design.pinHole) {
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(kPinHole);
    painter.drawEllipse(QPointF(kPinX, kPinY), design.pinRadius * 0.36, design.pinRadius * 0.36);
}

QImage Render(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the drawing leaves its surroundings untouched.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Lets Draw work in canvas units at any size: at 48 pixels one unit is 0.1875 pixel.
    painter.scale(size / 256.0, size / 256.0);
    Draw(painter, DesignFor(size));
    return image;
}

// Writes the same drawing as Draw() a second time, as SVG text. It shares the constants, RowY and
// the segments, but the shapes are spelled out here, so a change to SheetPath, FoldPath, PinPath
// or Draw has to be repeated.
QString Svg() {
    const Design design = DesignFor(256);
    const double r = design.pinRadius;
    QString svg;
    QTextStream out(&svg);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
           "viewBox=\"0 0 256 256\">\n"
        << "  <title>Varnoke</title>\n"
        << "  <g fill=\"none\" stroke=\"" << kSheetLine.name() << "\" stroke-width=\""
        << design.sheetStroke << "\">\n"
        << "    <path fill=\"" << kSheet.name() << "\" d=\"M" << kLeft << ' ' << kTop << " H"
        << kRight - kFold << " L" << kRight << ' ' << kTop + kFold << " V" << kBottom << " H"
        << kLeft << " Z\"/>\n"
        << "    <path d=\"M" << kRight - kFold << ' ' << kTop << " V" << kTop + kFold << " H"
        << kRight << "\"/>\n"
        << "  </g>\n"
        << "  <g stroke-width=\"" << design.rowStroke << "\" stroke-linecap=\"round\">\n";
    for (int row = 0; row < design.rows; ++row) {
        const QColor colour = row == 0 ? kHeaderRow : kRow;
        const double y = RowY(design, row);
        for (const Segment& segment : kSegments) {
            out << "    <path stroke=\"" << colour.name() << "\" d=\"M" << segment.x1 << ' ' << y
                << " H" << segment.x2 << "\"/>\n";
        }
    }
    // In the arc, the flags 1 0 choose the large arc drawn counterclockwise, the 240 degrees over
    // the top in PinPath. The hole is written without a test of pinHole, which is true in the
    // design for 256.
    out << "  </g>\n"
        << "  <path fill=\"" << kPin.name() << "\" stroke=\"" << kSheet.name()
        << "\" stroke-width=\"" << design.sheetStroke << "\" stroke-linejoin=\"round\" d=\"M"
        << kPinX << ' ' << kPinY + 2 * r << " L" << kPinX + 0.8660254 * r << ' ' << kPinY + 0.5 * r
        << " A" << r << ' ' << r << " 0 1 0 " << kPinX - 0.8660254 * r << ' ' << kPinY + 0.5 * r
        << " Z\"/>\n"
        << "  <circle fill=\"" << kPinHole.name() << "\" cx=\"" << kPinX << "\" cy=\"" << kPinY
        << "\" r=\"" << r * 0.36 << "\"/>\n"
        << "</svg>\n";
    return svg;
}

QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An .ico file whose images are stored as PNG.
QByteArray Ico(const std::vector<std::pair<int, QByteArray>>& images) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(images.size());
    // Image data starts after the 6-byte header and one 16-byte entry per image: with five images,
    // at 86.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (const auto& [size, png] : images) {
        // One byte cannot hold 256, and the format writes that size as 0.
        out << quint8(size >= 256 ? 0 : size) << quint8(size >= 256 ? 0 : size) << quint8(0)
            << quint8(0) << quint16(1) << quint16(32) << quint32(png.size()) << offset;
        offset += quint32(png.size());
    }
    // Same order as the entries, since their offsets were added up that way.
    for (const auto& image : images) {
        out.writeRawData(image.second.constData(), int(image.second.size()));
    }
    return bytes;
}

bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    bool ok = Write(dir + "/varnoke.svg", Svg().toUtf8());
    std::vector<std::pair<int, QByteArray>> icoImages;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QByteArray png = Png(Render(size));
        // Write comes before `ok` in the condition, so the remaining files are still written after
        // a failure.
        ok = Write(QStringLiteral("%1/varnoke-%2.png").arg(dir).arg(size), png) && ok;
        // The .ico gets 16, 24, 32, 48 and 256; the other two sizes exist only as PNG files.
        if (size != 64 && size != 128) {
            icoImages.emplace_back(size, png);
        }
    }
    ok = Write(dir + "/varnoke.ico", Ico(icoImages)) && ok;
    return ok ? 0 : 1;
}
