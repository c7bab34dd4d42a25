#pragma once

#include "CanvasQOZ.h"

// The title strip across the top of a pane: a shaded bar with a centred bold caption and an
// optional small caption at its right end. Dark when DarkTheme is set or the desktop is dark.
class SmartHeaderBarQOZ : public CanvasQOZ
{
    Q_OBJECT

public:
    explicit SmartHeaderBarQOZ(QWidget* parent = nullptr);

    QString Caption() const { return mCaption; }
    void SetCaption(const QString& caption);
    QString TinyCaption() const { return mTinyCaption; }
    void SetTinyCaption(const QString& caption);
    bool DarkTheme() const { return mDarkTheme; }
    void SetDarkTheme(bool value);

    // A darker top border and a second light top line in the light look; read at the next paint.
    bool DarkHeaderBorder = false;

protected:
    void Paint(QPainter& g) override;

private:
    QString mCaption;
    QString mTinyCaption;
    bool mDarkTheme = false;
};
