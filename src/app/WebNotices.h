#pragma once

#include "HTTPSocketQOZ.h"

#include <QList>
#include <QString>

#include <functional>

// The announcement client: reads the maker's latest notice and opens the notice window for a
// notice the user has neither closed nor ignored before. The window is found again by its object
// name "wndWebNotice" and its "ThisUUID" property.
class WebNotices : public HTTPSocketQOZ
{
    Q_OBJECT

public:
    using NoticePresenter = std::function<void(qint64 id, const QString& html)>;

    explicit WebNotices(QObject* parent = nullptr);

    static void SetNoticePresenter(NoticePresenter presenter);

    // The notice ID of a "UUID" text: its leading number truncated toward zero, else 0.
    static qint64 NoticeID(const QString& text);
    // Appends id to the comma-separated list under key unless it is there already.
    static void RecordNotice(const QString& key, qint64 id);
    static QList<qint64> NoticeList(const QString& key);

    void PageReceived(const QString& content);

private:
    void onError(const RuntimeException& error);
    void onHeaders(const QString& address, qint64 status);
    void onContent(const QString& address, qint64 status, const QString& content);
};
