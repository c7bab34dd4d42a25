#pragma once

#include "AnchoredControlsQOZ.h"
#include "WindowQOZ.h"

class NoticeBrowserQOZ;
class QFrame;
class QLabel;
class QPushButton;

// Shows one announcement of the maker (server HTML, shown without loading anything remote; its
// links go to the program's one opener) with Ignore, Remind Later and Done. Every close records the
// notice as acknowledged; Ignore also records it as ignored.
class wndWebNotice : public WindowQOZ
{
    Q_OBJECT

public:
    static constexpr int kDesignWidth = 700;
    static constexpr int kDesignHeight = 550;

    explicit wndWebNotice(QWidget* parent = nullptr);

    // Creates the window for a notice, fills it and shows it (the announcement check's presenter).
    static wndWebNotice* Present(qint64 id, const QString& html);

    bool assigning_values = false;
    qint64 ThisUUID = 0;
    void SetThisUUID(qint64 id);

    QLabel* lblBigInfo = nullptr;
    QFrame* Rectangle1 = nullptr;
    NoticeBrowserQOZ* htmlMessage = nullptr;
    QPushButton* btnIgnore = nullptr;
    QPushButton* btnRemindMeLater = nullptr;
    QPushButton* btnDone = nullptr;

protected:
    void Close() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void btnIgnore_Action();

    QWidget* m_body = nullptr;
    AnchoredControlsQOZ m_anchors;
    bool m_recorded = false;
};
