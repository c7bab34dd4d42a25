#include "wndRate.h"

#include "ApplicationIconCanvas.h"
#include "CorePreferences.h"
#include "CoreWhiteLabel.h"
#include "ExtensionDate.h"
#include "GlobalLocalization.h"
#include "Startup.h"
#include "URLOpenerQOZ.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include <cmath>

wndRate::wndRate(QWidget* parent)
    : WindowQOZ(parent, FrameDocument)
{
    setObjectName(QStringLiteral("wndRate"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    auto* body = new QWidget(this);
    setCentralWidget(body);
    setFixedSize(500, 205);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowFullscreenButtonHint, false);

    cvsAppIcon = new ApplicationIconCanvas(body);
    cvsAppIcon->setGeometry(20, 14, 64, 64);
    lblBigInfo = new QLabel(QStringLiteral("If you enjoy using ^0, would you mind taking a moment to rate it? It won't take "
                                           "more than a minute. Thanks for your support!"),
                            body);
    lblBigInfo->setGeometry(96, 14, 384, 51);
    lblBigInfo->setWordWrap(true);
    lblBigInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont bold = lblBigInfo->font();
    bold.setBold(true);
    lblBigInfo->setFont(bold);
    lblSmallInfo = new QLabel(QStringLiteral("You have been using ^0 for ^1 days."), body);
    lblSmallInfo->setGeometry(96, 77, 372, 14);
    lblSmallInfo->setWordWrap(true);
    QFont small = lblSmallInfo->font();
    small.setPointSizeF(qMax(7.0, small.pointSizeF() - 2.0));
    lblSmallInfo->setFont(small);

    btnDontAskAgain = new QPushButton(QStringLiteral("Don't Ask Again"), body);
    btnDontAskAgain->setGeometry(20, 165, 134, 20);
    btnNotNow = new QPushButton(QStringLiteral("Not Now"), body);
    btnNotNow->setGeometry(302, 165, 86, 20);
    btnRate = new QPushButton(QStringLiteral("Rate"), body);
    btnRate->setGeometry(400, 165, 80, 20);
    btnRate->setDefault(true);
    for (QPushButton* b : {btnDontAskAgain, btnNotNow})
        b->setAutoDefault(false);
    setTabOrder(btnDontAskAgain, btnNotNow);
    setTabOrder(btnNotNow, btnRate);

    connect(btnRate, &QPushButton::clicked, this, &wndRate::btnRate_Action);
    connect(btnNotNow, &QPushButton::clicked, this, &QWidget::close);
    connect(btnDontAskAgain, &QPushButton::clicked, this, &wndRate::btnDontAskAgain_Action);

    const QDateTime now = QDateTime::currentDateTime();
    QDateTime first = Startup::FirstLaunch();
    if (!first.isValid())
        first = now;
    const QString product = QStringLiteral("Stackhaven 5");
    lblBigInfo->setText(GlobalLocalization::LocalizeQOZ(lblBigInfo->text(), {product}));
    lblSmallInfo->setText(
        GlobalLocalization::LocalizeQOZ(lblSmallInfo->text(), {product, QString::number(DaysInUse(first, now))}));
    // Texts from the server and the system are shown as they are, never read as markup.
    for (QLabel* l : findChildren<QLabel*>())
        l->setTextFormat(Qt::PlainText);
    SetWindowCenterQOZ();
}

qint64 wndRate::DaysInUse(const QDateTime& firstLaunch, const QDateTime& now)
{
    if (!firstLaunch.isValid() || !now.isValid())
        return 0;
    const QDateTime a = ExtensionDate::CopyWithNewGMTOffset(firstLaunch, 0);
    const QDateTime b = ExtensionDate::CopyWithNewGMTOffset(now, 0);
    const double days = double(b.toSecsSinceEpoch() - a.toSecsSinceEpoch()) / 60.0 / 60.0 / 24.0;
    return qint64(std::trunc(days));
}

QUrl wndRate::ReviewPageURL()
{
    QUrl url(QStringLiteral("https://") + CoreWhiteLabel::WebServerHost() + QStringLiteral("/products/review.php"));
    url.setQuery(QStringLiteral("family_sku=stackhaven"));
    return url;
}

void wndRate::btnRate_Action()
{
    URLOpenerQOZ::OpenURLQOZ(ReviewPageURL());
    CorePreferences::SetPrefsValue(QStringLiteral("HasRated"), true);
    close();
}

void wndRate::btnDontAskAgain_Action()
{
    CorePreferences::SetPrefsValue(QStringLiteral("AppStoreRateDontAskAgain"), true);
    close();
}

void wndRate::keyPressEvent(QKeyEvent* event)
{
    // Return presses Rate (the default button); Escape presses Not Now.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btnNotNow->click();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !btnDontAskAgain->hasFocus()
        && !btnNotNow->hasFocus()) {
        btnRate->click();
        return;
    }
    WindowQOZ::keyPressEvent(event);
}
