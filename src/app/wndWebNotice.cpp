#include "wndWebNotice.h"

#include "NoticeBrowserQOZ.h"
#include "WebNotices.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

wndWebNotice::wndWebNotice(QWidget* parent)
    : WindowQOZ(parent, FrameDocument)
    , m_anchors(QSize(kDesignWidth, kDesignHeight))
{
    setObjectName(QStringLiteral("wndWebNotice"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    m_body = new QWidget(this);
    setCentralWidget(m_body);
    resize(kDesignWidth, kDesignHeight);
    setMinimumSize(640, 550);
    setMaximumSize(32000, 32000);
    using A = AnchoredControlsQOZ;

    lblBigInfo = m_anchors.Place(new QLabel(QStringLiteral("Important notice from Quorvel Software!"), m_body), 20, 14, 660,
                                 17, A::Left | A::Top | A::Right);
    lblBigInfo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblBigInfo->setWordWrap(true);
    QFont bold = lblBigInfo->font();
    bold.setBold(true);
    lblBigInfo->setFont(bold);
    QPalette red = lblBigInfo->palette();
    red.setColor(QPalette::WindowText, QColor(0xFF, 0, 0));
    lblBigInfo->setPalette(red);

    Rectangle1 = m_anchors.Place(new QFrame(m_body), 20, 42, 660, 448, A::All);
    Rectangle1->setStyleSheet(QStringLiteral("QFrame { background: #FFFFFF; border: 1px solid #B3B3B3; }"));
    // The viewer sits one pixel inside the rectangle's border.
    htmlMessage = m_anchors.Place(new NoticeBrowserQOZ(m_body), 21, 43, 658, 446, A::All);
    htmlMessage->setFrameShape(QFrame::NoFrame);

    btnIgnore = m_anchors.Place(new QPushButton(QStringLiteral("Ignore"), m_body), 20, 510, 80, 20, A::Left | A::Bottom);
    btnRemindMeLater = m_anchors.Place(new QPushButton(QStringLiteral("Remind Later"), m_body), 473, 510, 115, 20,
                                       A::Right | A::Bottom);
    btnDone = m_anchors.Place(new QPushButton(QStringLiteral("Done"), m_body), 600, 510, 80, 20, A::Right | A::Bottom);
    for (QPushButton* b : {btnIgnore, btnRemindMeLater, btnDone}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    connect(btnIgnore, &QPushButton::clicked, this, &wndWebNotice::btnIgnore_Action);
    connect(btnRemindMeLater, &QPushButton::clicked, this, &QWidget::close);
    connect(btnDone, &QPushButton::clicked, this, &QWidget::close);
    // Texts from the server and the system are shown as they are, never read as markup.
    for (QLabel* l : findChildren<QLabel*>())
        l->setTextFormat(Qt::PlainText);
    SetWindowCenterQOZ();
}

wndWebNotice* wndWebNotice::Present(qint64 id, const QString& html)
{
    auto* window = new wndWebNotice();
    window->assigning_values = true;
    window->SetThisUUID(id);
    window->htmlMessage->LoadTemporaryPageQOZ(html);
    window->assigning_values = false;
    window->Show(QString(), false);
    return window;
}

void wndWebNotice::SetThisUUID(qint64 id)
{
    ThisUUID = id;
    setProperty("ThisUUID", id);
}

void wndWebNotice::btnIgnore_Action()
{
    WebNotices::RecordNotice(QStringLiteral("WebNoticesIgnored"), ThisUUID);
    close();
}

void wndWebNotice::Close()
{
    // Every close, by any means, acknowledges the notice once.
    if (m_recorded)
        return;
    m_recorded = true;
    WebNotices::RecordNotice(QStringLiteral("WebNoticesAcknowledged"), ThisUUID);
}

void wndWebNotice::resizeEvent(QResizeEvent* event)
{
    WindowQOZ::resizeEvent(event);
    if (m_body)
        m_anchors.Apply(m_body->size());
}
