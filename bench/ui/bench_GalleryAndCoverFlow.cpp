// The gallery and the cover flow over 100,000 covers of a library that looks like a real one:
// sorting by title, selecting half the cells by uid, and one paint of a scrolled gallery and of a
// cover-flow frame at scale 2 (the covers loaded, as while the user scrolls).
// Run by hand: build/bench/ui_bench_GalleryAndCoverFlow (offscreen by default; it sets
// QT_SCALE_FACTOR=2 itself unless given one). STACKHAVEN_BENCH_PROFILE=collector gives the heavier
// library.
#include "../model/BenchProcess.h"
#include "../model/RealisticLibrary.h"

#include "FlowView.h"
#include "GalleryViewCanvas.h"
#include "TK3Record.h"

#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>
#include <vector>

class BenchGalleryAndCoverFlow : public QObject
{
    Q_OBJECT

private:
    QList<std::shared_ptr<TK3Record>> items;
    QList<GalleryViewCanvas::ObjectPtr> objects;
    QList<FlowView::ItemPtr> flowItems;

private slots:
    void initTestCase()
    {
        items = RealisticLibrary::make(BenchProcess::itemCount(), RealisticLibrary::profileFromEnvironment());
        QImage cover(175, 132, QImage::Format_ARGB32_Premultiplied);
        cover.fill(QColor(120, 40, 40));
        QImage twin(350, 263, QImage::Format_ARGB32_Premultiplied);
        twin.fill(QColor(120, 40, 40));
        const PictureQOZ picture(cover, twin);
        QImage square(175, 175, QImage::Format_ARGB32_Premultiplied);
        square.fill(QColor(40, 40, 120));
        QImage square2(350, 350, QImage::Format_ARGB32_Premultiplied);
        square2.fill(QColor(40, 40, 120));
        const PictureQOZ icon(square, square2);
        for (const auto& item : std::as_const(items)) {
            auto object = std::make_shared<GalleryObject>();
            object->xSourceItem = item;
            object->Picture = picture;
            objects.append(object);
            auto flowItem = std::make_shared<FlowItem>();
            flowItem->xSourceItem = item;
            flowItem->FlowName = item->Title;
            flowItem->Icon = icon;
            flowItems.append(flowItem);
        }
        qInfo("%lld items, resident %lld MB", qlonglong(items.size()), qlonglong(BenchProcess::residentMB()));
    }

    void gallerySort()
    {
        GalleryViewCanvas canvas;
        canvas.ReplaceAllInOrder(objects, QString());
        QBENCHMARK {
            canvas.Sort();
        }
        qInfo("load average %s", BenchProcess::loadAverage().constData());
    }

    // What the sorts spend on the sort texts alone.
    void sortTexts()
    {
        QBENCHMARK {
            qint64 n = 0;
            for (const auto& item : std::as_const(items))
                n += item->GetDataProviderValueAsDisplay(true, nullptr, QStringLiteral("Title")).toCaseFolded().size();
            QVERIFY(n > 0);
        }
    }

    void coverFlowSort()
    {
        FlowView view;
        view.Append(flowItems);
        QBENCHMARK {
            view.Sort();
        }
    }

    void gallerySelectUIDs()
    {
        GalleryViewCanvas canvas;
        canvas.ReplaceAllInOrder(objects, QString());
        QSet<qint64> half;
        for (qint64 i = 0; i < canvas.ItemCount(); i += 2)
            half.insert(canvas.UIDAtIndex(i));
        QSet<qint64> other;
        for (qint64 i = 1; i < canvas.ItemCount(); i += 2)
            other.insert(canvas.UIDAtIndex(i));
        bool flip = false;
        QBENCHMARK {
            canvas.SelectUIDs(flip ? half : other);
            flip = !flip;
        }
    }

    // One scroll step of the shown gallery: the position moves and the widget repaints.
    void galleryScrollFrame()
    {
        GalleryViewCanvas canvas;
        prepareGallery(canvas);
        qint64 position = 0;
        QBENCHMARK {
            position += 37;
            canvas.SetScrollPosition(position);
            canvas.repaint();
        }
    }

    // QBENCHMARK runs its function again until the timing settles; the figures are taken once here.
    void galleryScrollFrameFigure()
    {
        GalleryViewCanvas canvas;
        prepareGallery(canvas);
        qint64 position = 0;
        reportFrame("gallery scroll frame", [&] {
            position += 37;
            canvas.SetScrollPosition(position);
            canvas.repaint();
        });
    }

    // The paint alone, into a picture of the screen's density.
    void galleryScrollRender()
    {
        GalleryViewCanvas canvas;
        prepareGallery(canvas);
        QImage target(2200, 1600, QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(2);
        // The first render into a new picture pays for setting it up once; the frames after it are
        // the ones measured.
        canvas.render(&target);
        qint64 position = 0;
        QBENCHMARK {
            position += 37;
            canvas.SetScrollPosition(position);
            canvas.render(&target);
        }
    }

    void coverFlowFrame()
    {
        FlowView view;
        prepareFlow(view);
        qint64 position = 0;
        QBENCHMARK {
            position += 24;
            view.SetScrollPosition(position);
            view.repaint();
        }
    }

    void coverFlowFrameFigure()
    {
        FlowView view;
        prepareFlow(view);
        qint64 position = 0;
        reportFrame("cover-flow frame", [&] {
            position += 24;
            view.SetScrollPosition(position);
            view.repaint();
        });
    }

    void coverFlowRender()
    {
        FlowView view;
        prepareFlow(view);
        QImage target(2200, 1000, QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(2);
        view.render(&target);
        qint64 position = 0;
        QBENCHMARK {
            position += 24;
            view.SetScrollPosition(position);
            view.render(&target);
        }
        qInfo("load average %s, resident %lld MB", BenchProcess::loadAverage().constData(),
              qlonglong(BenchProcess::residentMB()));
    }

private:
    void prepareGallery(GalleryViewCanvas& canvas)
    {
        canvas.resize(1100, 800);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        canvas.SetColumnWidth(175);
        canvas.ReplaceAllInOrder(objects, QString());
        canvas.repaint();
    }

    void prepareFlow(FlowView& view)
    {
        view.resize(1100, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.SetItemWidth(175);
        view.Append(flowItems);
        view.repaint();
    }

    // The median and the slowest of 60 frames, with the screen's scale and the load beside them:
    // the figure the 16 ms aim is judged by.
    template <typename Frame>
    void reportFrame(const char* name, Frame frame)
    {
        std::vector<double> ms;
        for (int i = 0; i < 60; ++i) {
            QElapsedTimer timer;
            timer.start();
            frame();
            ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        qInfo("%s at scale %d: median %.2f ms, slowest %.2f ms (aim under 16 ms); load average %s", name,
              int(QGuiApplication::primaryScreen()->devicePixelRatio()), ms[ms.size() / 2], ms.back(),
              BenchProcess::loadAverage().constData());
    }
};

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    BenchGalleryAndCoverFlow bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "bench_GalleryAndCoverFlow.moc"
