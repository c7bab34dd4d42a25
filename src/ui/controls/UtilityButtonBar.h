#pragma once

#include "CanvasQOZ.h"

#include <QColor>
#include <QString>

#include <functional>

// One drawn segment of the slim bars under the program's lists and tables: a soft vertical
// gradient with 1-point border lines on the sides its settings name. By its flags a segment is a
// push button (IsButton), a plain spacer or caption, a pop-up button (IsPopupButton: a small
// triangle at the right) or a resize handle (IsResizerHandle: a grip that asks its owner to move it).
//
// Its events reach the owner as signals (Action, DoubleClick, RequestNewPosition), as ProvideIcons
// (a function that returns the icon) and through CanvasQOZ's instance handlers for MouseDown,
// MouseUp, MouseDrag and Open.
class UtilityButtonBar : public CanvasQOZ
{
    Q_OBJECT

public:
    explicit UtilityButtonBar(QWidget* parent = nullptr);

    bool IsButton = false;
    bool IsPopupButton = false;
    bool IsResizerHandle = false;
    bool HasTopBorder = false;
    bool HasLeftBorder = false;
    bool HasBottomBorder = false;
    bool HasRightBorder = false;
    QString FontName;
    qint64 FontSize = 0;

    QString Caption() const { return mCaption; }
    void SetCaption(const QString& caption);
    bool TextBold() const { return mTextBold; }
    void SetTextBold(bool bold);
    bool TextItalic() const { return mTextItalic; }
    void SetTextItalic(bool italic);
    bool TextUnderline() const { return mTextUnderline; }
    void SetTextUnderline(bool underline);
    PictureQOZ Icon() const { return mIcon; }
    void SetIcon(const PictureQOZ& icon);
    bool DrawPressed() const { return mDrawPressed; }
    void SetDrawPressed(bool pressed);
    // Only stored: the new value shows at the next repaint. 1 left-aligned, else centred.
    qint64 CaptionAlignment() const { return mCaptionAlignment; }
    void SetCaptionAlignment(qint64 alignment) { mCaptionAlignment = alignment; }
    QColor BorderColor() const { return mBorderColor; }
    void SetBorderColor(const QColor& colour) { mBorderColor = colour; }

    // Asked at each paint while no Icon is set (resize handles excepted); a null pair means none.
    std::function<PictureQOZ()> ProvideIcons;

    // A button raises Action(0, 0); any other segment does nothing.
    void Push();

    // The faded icon of the current icon (for tests and owners that draw it elsewhere).
    const PictureQOZ& IconDisabledQOZ() const { return pIconDisabled; }

signals:
    void Action(qint64 x, qint64 y);
    void DoubleClick(qint64 x, qint64 y);
    void RequestNewPosition(qint64 position);

protected:
    // The framework tick count, sixtieths of a second (tests step it by hand).
    virtual double TicksQOZ() const;
    // Usable: the window is active, and the segment and every container of it enabled.
    virtual bool IsUsableQOZ() const;

    void Paint(QPainter& g) final;
    bool MouseDown(qint64 x, qint64 y) final;
    void MouseUp(qint64 x, qint64 y) final;
    void MouseDrag(qint64 x, qint64 y) final;
    void Open() final;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString mCaption;
    bool mTextBold = false;
    bool mTextItalic = false;
    bool mTextUnderline = false;
    PictureQOZ mIcon;
    bool mDrawPressed = false;
    qint64 mCaptionAlignment = 0;
    QColor mBorderColor = QColor(0, 0, 0);

    PictureQOZ pIcon;
    PictureQOZ pIconDisabled;
    // The icon pIconDisabled was made from: a new icon needs a new faded copy.
    QImage pIconDisabledSource;
    qint64 xMouseDown = 0;
    qint64 yMouseDown = 0;
    double lastClickTicks = -1000;
    qint64 iDownMode = 0;
};
