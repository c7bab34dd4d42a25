#pragma once

#include "WindowQOZ.h"

class ApplicationIconCanvas;
class QLabel;

// The About window: the program's icon, name, version, a short description and the copyright
// notice, whose text can be selected and copied. Escape closes it; it is never listed in the
// Window menu.
class wndAbout : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndAbout(QWidget* parent = nullptr);

    static QString kLocal_Version() { return QStringLiteral("Version ^0"); }
    // The copyright notice: the part of the long version text after its first comma, with every
    // "[THIS_YEAR]" replaced by the year of now.
    static QString CopyrightText(const QString& longVersion, const QDateTime& now);
    // The application's long version text: the version, a comma, then the maker's notice.
    static QString LongVersionText();

    ApplicationIconCanvas* cvsAppIcon = nullptr;
    QLabel* lblAppName = nullptr;
    QLabel* lblAppVersion = nullptr;
    QLabel* lblAppInfo = nullptr;
    QLabel* lblCopyright = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
