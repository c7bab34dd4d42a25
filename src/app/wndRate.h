#pragma once

#include "WindowQOZ.h"

#include <QDateTime>

class ApplicationIconCanvas;
class QLabel;
class QPushButton;

// Asks the user, after two weeks of use, to rate the program: Rate (the review page), Not Now (ask
// again in two weeks) or Don't Ask Again. Only the rating check of the start-up opens it.
class wndRate : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndRate(QWidget* parent = nullptr);

    // Whole days between the first launch and now, counted on the wall clock (a change of the UTC
    // offset in between does not count), truncated toward zero; 0 without a first launch.
    static qint64 DaysInUse(const QDateTime& firstLaunch, const QDateTime& now);
    // The review page on the maker's web server.
    static QUrl ReviewPageURL();

    ApplicationIconCanvas* cvsAppIcon = nullptr;
    QLabel* lblBigInfo = nullptr;
    QLabel* lblSmallInfo = nullptr;
    QPushButton* btnDontAskAgain = nullptr;
    QPushButton* btnNotNow = nullptr;
    QPushButton* btnRate = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void btnRate_Action();
    void btnDontAskAgain_Action();
};
