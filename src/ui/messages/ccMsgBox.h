#pragma once

#include <QFont>

#include <QWidget>

class ApplicationIconCanvas;
class QLabel;
class QPushButton;
class QScrollArea;

// The content of every message box: the application icon, a bold headline, a detail text and OK.
// The detail sits in a scroll area, so that a message taller than the screen still shows its OK
// button and scrolls its detail.
class ccMsgBox : public QWidget
{
    Q_OBJECT

public:
    // The alert look's fonts, for windows that lay out an alert of their own: the headline in bold,
    // the advice a point smaller (never under 7).
    static QFont HeadlineFont();
    static QFont AdviceFont();
    // A prompt window's message text: plain (never read as markup), wrapped, top-left, not selectable.
    static void SetMessageTextQOZ(QLabel* label);

    explicit ccMsgBox(QWidget* parent = nullptr);

    ApplicationIconCanvas* cvsAppIcon() const { return m_appIcon; }
    QLabel* lblHeader() const { return m_header; }
    QLabel* lblDescription() const { return m_description; }
    QScrollArea* scrDescription() const { return m_descriptionArea; }
    QPushButton* btnDismiss() const { return m_dismiss; }

    // Puts the headline and detail in and lays the controls out; answers the height the window
    // needs. maxWindowHeight > 0 caps that height, the detail then scrolls.
    qint64 FillQOZ(const QString& headline, const QString& detail, qint64 maxWindowHeight);

    static constexpr int kDesignWidth = 475;
    static constexpr int kDesignHeight = 106;

signals:
    void Open();

protected:
    void showEvent(QShowEvent* event) override;

private:
    ApplicationIconCanvas* m_appIcon;
    QLabel* m_header;
    QLabel* m_description;
    QScrollArea* m_descriptionArea;
    QPushButton* m_dismiss;
    bool m_opened = false;
};
