// The program's drawn pictures: what drawing the whole catalogue once costs, what a call costs once
// a picture is drawn, and a contact sheet of every picture for looking at them. Run by hand:
//   build/bench/model_bench_ProjectImages                       (timings)
//   STACKHAVEN_CONTACT_SHEET=/tmp/sheet.png build/bench/model_bench_ProjectImages
#include "../../tests/model/ProjectImagesCatalogue.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QtTest>

using ProjectImagesCatalogue::catalogue;

class bench_ProjectImages : public QObject
{
    Q_OBJECT

private slots:
    void drawEveryPictureOnce()
    {
        QElapsedTimer timer;
        timer.start();
        qint64 pixels = 0;
        for (const auto& entry : catalogue())
            pixels += qint64(entry.get().width()) * entry.get().height();
        qInfo("first calls of %lld accessors: %lld ms, %lld pixels", qint64(catalogue().size()), timer.elapsed(),
              pixels);
    }

    void callADrawnPicture()
    {
        qint64 sum = 0;
        QBENCHMARK {
            for (const auto& entry : catalogue())
                sum += entry.get().width();
        }
        QVERIFY(sum > 0);
    }

    void contactSheet()
    {
        const QString path = qEnvironmentVariable("STACKHAVEN_CONTACT_SHEET");
        if (path.isEmpty())
            QSKIP("STACKHAVEN_CONTACT_SHEET names no file");
        // One cell per picture, at its own pixel size up to 128 (larger ones shrunk), its name below;
        // STACKHAVEN_CONTACT_SHEET_NAMES keeps only the names that contain it.
        const QString filter = qEnvironmentVariable("STACKHAVEN_CONTACT_SHEET_NAMES");
        QList<ProjectImagesCatalogue::Entry> entries;
        for (const auto& entry : catalogue())
            if (QString::fromLatin1(entry.name).contains(filter))
                entries.append(entry);
        const int cell = 140, columns = 14;
        const int rows = int((entries.size() + columns - 1) / columns);
        QImage sheet(columns * cell, rows * cell, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(QColor(236, 236, 236));
        QPainter p(&sheet);
        QFont font = p.font();
        font.setPixelSize(9);
        p.setFont(font);
        for (int i = 0; i < entries.size(); ++i) {
            const auto& entry = entries.at(i);
            const QRect box((i % columns) * cell, (i / columns) * cell, cell, cell);
            p.fillRect(box.adjusted(2, 2, -2, -2), Qt::white);
            QImage picture = entry.get();
            if (picture.width() > 128 || picture.height() > 120)
                picture = picture.scaled(128, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            p.drawImage(box.left() + (cell - picture.width()) / 2, box.top() + 4 + (120 - picture.height()) / 2,
                        picture);
            p.setPen(Qt::black);
            p.drawText(box.adjusted(2, 122, -2, 0), Qt::AlignHCenter | Qt::AlignTop,
                       QString::fromLatin1(entry.name));
        }
        p.end();
        QVERIFY(sheet.save(path));
    }
};

QTEST_MAIN(bench_ProjectImages)
#include "bench_ProjectImages.moc"
