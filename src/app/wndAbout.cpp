#include "wndAbout.h"

#include "ApplicationIconCanvas.h"
#include "GlobalLocalization.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>

namespace {

// pixelSize: the layout's font size, which is in pixels (0: the platform's size for the text).
QLabel* centred(QWidget* parent, int left, int top, int width, int height, int pixelSize, bool bold, bool wrap)
{
    auto* l = new QLabel(parent);
    l->setGeometry(left, top, width, height);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->setWordWrap(wrap);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont f = l->font();
    if (pixelSize > 0)
        f.setPixelSize(pixelSize);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

} // namespace

wndAbout::wndAbout(QWidget* parent)
    : WindowQOZ(parent, FrameDocument)
{
    setObjectName(QStringLiteral("wndAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    IncludeInWindowMenu = false;
    auto* body = new QWidget(this);
    setCentralWidget(body);
    setFixedSize(284, 226);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowFullscreenButtonHint, false);

    cvsAppIcon = new ApplicationIconCanvas(body);
    cvsAppIcon->setGeometry(110, 8, 64, 64);
    lblAppName = centred(body, 24, 84, 236, 18, 16, true, false);
    lblAppVersion = centred(body, 24, 110, 236, 13, 11, false, false);
    lblAppInfo = centred(body, 24, 131, 236, 42, 11, false, true);
    lblCopyright = centred(body, 24, 180, 236, 26, 10, false, true);

    const QDateTime now = QDateTime::currentDateTime();
    lblAppVersion->setText(GlobalLocalization::LocalizeQOZ(kLocal_Version(), {QCoreApplication::applicationVersion()}));
    lblAppName->setText(QStringLiteral("Stackhaven 5"));
    lblCopyright->setText(CopyrightText(LongVersionText(), now));
    lblAppInfo->setText(
        QStringLiteral("Catalog and manage an entire movie, book, and music collection that interacts with Amazon!"));
    // Texts from the server and the system are shown as they are, never read as markup.
    for (QLabel* l : findChildren<QLabel*>())
        l->setTextFormat(Qt::PlainText);
    SetWindowCenterQOZ();
}

QString wndAbout::LongVersionText()
{
    return QCoreApplication::applicationVersion()
           + QStringLiteral(", Copyright \u00A9 2004-[THIS_YEAR] Quorvel Software, Inc. All rights reserved.");
}

QString wndAbout::CopyrightText(const QString& longVersion, const QDateTime& now)
{
    const qsizetype comma = longVersion.indexOf(QLatin1Char(','));
    QString text = comma < 0 ? longVersion : longVersion.mid(comma + 1).trimmed();
    return text.replace(QStringLiteral("[THIS_YEAR]"), now.toString(QStringLiteral("yyyy")));
}

void wndAbout::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    WindowQOZ::keyPressEvent(event);
}
