#include "ccMsgBox.h"

#include "ApplicationIconCanvas.h"
#include "ExtensionRectControl.h"
#include "WindowQOZ.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kLabelLeft = 96;
constexpr int kLabelWidth = 347;
constexpr int kHeaderTop = 15;
// The least room the detail keeps when the box is capped: a few lines.
constexpr int kMinimumDetailHeight = 48;
} // namespace

QFont ccMsgBox::HeadlineFont()
{
    QFont font = QApplication::font();
    if (font.pointSizeF() > 0)
        font.setPointSize(static_cast<int>(std::trunc(font.pointSizeF())));
    font.setBold(true);
    return font;
}

QFont ccMsgBox::AdviceFont()
{
    QFont font = QApplication::font();
    if (font.pointSizeF() > 0)
        font.setPointSize(std::max(7, static_cast<int>(std::trunc(font.pointSizeF())) - 1));
    return font;
}

ccMsgBox::ccMsgBox(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ctnMsgBox"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    resize(kDesignWidth, kDesignHeight);

    m_appIcon = new ApplicationIconCanvas(this);
    m_appIcon->setObjectName(QStringLiteral("cvsAppIcon"));
    m_appIcon->setGeometry(16, 15, 64, 64);

    m_header = new QLabel(QStringLiteral("lblHeader"), this);
    m_header->setObjectName(QStringLiteral("lblHeader"));
    m_header->setGeometry(kLabelLeft, kHeaderTop, kLabelWidth, 17);
    m_header->setFont(HeadlineFont());

    m_descriptionArea = new QScrollArea(this);
    m_descriptionArea->setObjectName(QStringLiteral("scrDescription"));
    m_descriptionArea->setFrameShape(QFrame::NoFrame);
    m_descriptionArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_descriptionArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_descriptionArea->setWidgetResizable(false);
    m_descriptionArea->setFocusPolicy(Qt::NoFocus);
    m_descriptionArea->viewport()->setAutoFillBackground(false);
    m_descriptionArea->setGeometry(kLabelLeft, 40, kLabelWidth, 14);

    m_description = new QLabel(QStringLiteral("lblDescription"));
    m_description->setObjectName(QStringLiteral("lblDescription"));
    m_description->setAutoFillBackground(false);
    m_description->setFont(AdviceFont());
    m_description->resize(kLabelWidth, 14);
    m_descriptionArea->setWidget(m_description);

    for (QLabel* label : {m_header, m_description}) {
        // Messages carry file names and outside text: never interpret them as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

    m_dismiss = new QPushButton(QStringLiteral("OK"), this);
    m_dismiss->setObjectName(QStringLiteral("btnDismiss"));
    m_dismiss->setGeometry(363, 66, 80, 20);
    m_dismiss->setDefault(true);
    m_dismiss->setAutoDefault(true);
    connect(m_dismiss, &QPushButton::clicked, this, [this] {
        if (QWidget* w = window(); w && w != this)
            w->close();
    });
    // Return presses OK wherever the focus is in the box.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, m_dismiss, &QPushButton::click);
    }
    setFocusProxy(m_dismiss);
}

void ccMsgBox::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_opened)
        return;
    m_opened = true;
    if (auto* host = qobject_cast<WindowQOZ*>(window()))
        host->IncludeInWindowMenu = false;
    m_dismiss->setFocus();
    emit Open();
}

qint64 ccMsgBox::FillQOZ(const QString& headline, const QString& detail, qint64 maxWindowHeight)
{
    qint64 descriptionTop = 0;
    if (headline.isEmpty()) {
        m_header->setVisible(false);
        descriptionTop = m_header->y();
    } else {
        m_header->setVisible(true);
        m_header->setText(headline);
        m_header->resize(kLabelWidth, m_header->height());
        const qint64 headerHeight = ExtensionRectControl::GetBestHeightQOZ(m_header);
        m_header->resize(kLabelWidth, static_cast<int>(headerHeight));
        descriptionTop = m_header->y() + m_header->height() + 8;
    }

    m_description->setText(detail);
    m_description->resize(kLabelWidth, m_description->height());
    qint64 detailHeight = ExtensionRectControl::GetBestHeightQOZ(m_description);
    qint64 visibleHeight = detailHeight;
    int labelWidth = kLabelWidth;

    const qint64 iconTerm = m_appIcon->y() + m_appIcon->height() + 12;
    auto buttonTopFor = [&](qint64 shown) {
        return static_cast<qint64>(std::max<double>(descriptionTop + shown + 12, iconTerm));
    };
    auto windowHeightFor = [&](qint64 shown) { return buttonTopFor(shown) + m_dismiss->height() + 20; };

    if (maxWindowHeight > 0 && windowHeightFor(detailHeight) > maxWindowHeight) {
        // Too tall for the screen: keep OK on the screen and let the detail scroll.
        const int scrollBarWidth = m_descriptionArea->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        labelWidth = std::max(1, kLabelWidth - scrollBarWidth);
        m_description->resize(labelWidth, m_description->height());
        detailHeight = ExtensionRectControl::GetBestHeightQOZ(m_description);
        const qint64 excess = windowHeightFor(detailHeight) - maxWindowHeight;
        visibleHeight = std::max<qint64>(kMinimumDetailHeight, detailHeight - excess);
    }

    m_description->resize(labelWidth, static_cast<int>(detailHeight));
    m_descriptionArea->setGeometry(kLabelLeft, static_cast<int>(descriptionTop), kLabelWidth,
                                   static_cast<int>(visibleHeight));
    const qint64 buttonTop = buttonTopFor(visibleHeight);
    m_dismiss->move(m_dismiss->x(), static_cast<int>(buttonTop));
    const qint64 windowHeight = buttonTop + m_dismiss->height() + 20;
    resize(kDesignWidth, static_cast<int>(windowHeight));
    return windowHeight;
}

void ccMsgBox::SetMessageTextQOZ(QLabel* label)
{
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
}
