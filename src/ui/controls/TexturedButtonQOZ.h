#pragma once

#include "CanvasQOZ.h"

// A drawn push button: a rounded, shaded face with a centred one-line caption, in a light look
// (gradient face, grey outline, embossed caption) or a dark look (glass face, black outline), the
// dark one when DarkButton is set or the desktop is dark. A press held over it shows the pressed
// look; a release inside raises Action with the release position. Return, Enter and space push it
// when it has the focus. Buttons first painted less than 23 points high are of the small class
// (small font, 18 or 19 point face) for good.
class TexturedButtonQOZ : public CanvasQOZ
{
    Q_OBJECT

public:
    explicit TexturedButtonQOZ(QWidget* parent = nullptr);

    QString Caption() const { return mCaption; }
    void SetCaption(const QString& caption);
    bool DrawPressed() const { return mDrawPressed; }
    void SetDrawPressed(bool value);
    bool TextBold() const { return mTextBold; }
    void SetTextBold(bool value);
    bool TextItalic() const { return mTextItalic; }
    void SetTextItalic(bool value);
    bool TextUnderline() const { return mTextUnderline; }
    void SetTextUnderline(bool value);
    bool DarkButton() const { return mDarkButton; }
    void SetDarkButton(bool value);
    bool OnDarkBackground() const { return mOnDarkBackground; }
    void SetOnDarkBackground(bool value);
    bool DynamicHeight() const { return mDynamicHeight; }
    void SetDynamicHeight(bool value);
    qint64 FontSize() const { return mFontSize; }
    void SetFontSize(qint64 value);
    bool Bold() const { return mBold; }
    void SetBold(bool value);

    // Raises Action(0, 0), whatever the button's state.
    void Push();
    // Decides the size class, once.
    void InitializeControl();
    bool IsSmallVersion() const { return small_version; }

signals:
    void Action(qint64 x, qint64 y);

protected:
    void Paint(QPainter& g) override;
    bool MouseDown(qint64 x, qint64 y) override;
    void MouseDrag(qint64 x, qint64 y) override;
    void MouseUp(qint64 x, qint64 y) override;
    void Open() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool inside(qint64 x, qint64 y) const;

    QString mCaption;
    bool MousePressed = false;
    bool MouseIn = false;
    bool HasInitialized = false;
    bool small_version = false;
    bool mDrawPressed = false;
    bool mTextBold = false;
    bool mTextItalic = false;
    bool mTextUnderline = false;
    bool mDarkButton = false;
    bool mOnDarkBackground = false;
    bool mDynamicHeight = false;
    qint64 mFontSize = 0;
    bool mBold = false;
};
