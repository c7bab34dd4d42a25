#include "ProjectImagesCanvas.h"

#include <QByteArray>
#include <QList>

namespace {

// The numbers after a command letter; an empty list when one of them is no number.
QList<double> numbersOf(const QByteArray& command)
{
    QList<double> numbers;
    const QList<QByteArray> words = command.mid(1).simplified().split(' ');
    for (const QByteArray& word : words) {
        if (word.isEmpty())
            continue;
        bool ok = false;
        const double value = word.toDouble(&ok);
        if (!ok)
            return {};
        numbers.append(value);
    }
    return numbers;
}

QPolygonF pointsOf(const QList<double>& n)
{
    QPolygonF points;
    for (qsizetype i = 0; i + 1 < n.size(); i += 2)
        points.append(QPointF(n[i], n[i + 1]));
    return points;
}

} // namespace

void ProjectImagesCanvas::Draw(const char* script, const QColor& ink, double penWidth)
{
    QPainter& p = painter;
    QColor colour = ink;
    QPen pen(ink, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const auto stroke = [&] {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
    };
    const auto fill = [&] {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
    };
    for (const QByteArray& raw : QByteArray(script).split(';')) {
        const QByteArray command = raw.trimmed();
        if (command.isEmpty())
            continue;
        if (command.at(0) == 'c') {
            const QColor named(QString::fromLatin1("#" + command.mid(1).trimmed()));
            if (named.isValid()) {
                colour = named;
                pen.setColor(named);
            }
            continue;
        }
        const QList<double> n = numbersOf(command);
        const qsizetype count = n.size();
        switch (command.at(0)) {
        case 'w':
            if (count == 1)
                pen.setWidthF(n[0]);
            break;
        case 'l':
            stroke();
            p.drawPolyline(pointsOf(n));
            break;
        case 'p':
            stroke();
            p.drawPolygon(pointsOf(n));
            break;
        case 'P':
            fill();
            p.drawPolygon(pointsOf(n));
            break;
        case 'q': {
            if (count < 6 || (count - 2) % 4 != 0)
                break;
            QPainterPath path(QPointF(n[0], n[1]));
            for (qsizetype i = 2; i + 3 < count; i += 4)
                path.quadTo(n[i], n[i + 1], n[i + 2], n[i + 3]);
            stroke();
            p.drawPath(path);
            break;
        }
        case 'r':
        case 'R':
            if (count < 4)
                break;
            command.at(0) == 'r' ? stroke() : fill();
            if (count > 4 && n[4] > 0)
                p.drawRoundedRect(QRectF(n[0], n[1], n[2], n[3]), n[4], n[4]);
            else
                p.drawRect(QRectF(n[0], n[1], n[2], n[3]));
            break;
        case 'o':
        case 'O':
            if (count < 4)
                break;
            command.at(0) == 'o' ? stroke() : fill();
            p.drawEllipse(QRectF(n[0], n[1], n[2], n[3]));
            break;
        case 'a': {
            if (count < 6)
                break;
            const QRectF box(n[0], n[1], n[2], n[3]);
            QPainterPath arc;
            arc.arcMoveTo(box, n[4]);
            arc.arcTo(box, n[4], n[5]);
            stroke();
            p.drawPath(arc);
            break;
        }
        case 'k':
            if (count < 5)
                break;
            stroke();
            for (int i = 0; i < int(n[4]); ++i) {
                const double angle = 2 * M_PI * i / n[4];
                const QPointF direction(std::sin(angle), -std::cos(angle));
                p.drawLine(QPointF(n[0], n[1]) + direction * n[2], QPointF(n[0], n[1]) + direction * n[3]);
            }
            break;
        case 'S':
            if (count < 4)
                break;
            fill();
            p.drawPath(Star(QPointF(n[0], n[1]), n[2], n[3]));
            break;
        default:
            break;
        }
    }
}
