#include "CoreBasicUI.h"

#include "Logging.h"

#include <QMutex>

namespace CoreBasicUI {

namespace {
QMutex presenterMutex;
MsgBoxPresenter& currentPresenter()
{
    static MsgBoxPresenter presenter;
    return presenter;
}
} // namespace

MsgBoxPresenter SetMsgBoxPresenter(MsgBoxPresenter presenter)
{
    QMutexLocker lock(&presenterMutex);
    MsgBoxPresenter previous = std::move(currentPresenter());
    currentPresenter() = std::move(presenter);
    return previous;
}

MsgBoxMessage SplitMessageQOZ(const QString& text, bool quotesToDouble)
{
    QString normalised = text;
    if (quotesToDouble)
        normalised.replace(QLatin1Char('\''), QLatin1Char('"'));
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    MsgBoxMessage message;
    const qsizetype separator = normalised.indexOf(QStringLiteral("\n\n"));
    if (separator < 0) {
        message.headline = normalised;
    } else {
        message.headline = normalised.left(separator);
        message.detail = normalised.mid(separator + 2);
    }
    return message;
}

void MsgBoxQOZ(const QString& text, bool quotesToDouble, bool modal, bool asSheet, QWidget* parent)
{
    MsgBoxMessage message = SplitMessageQOZ(text, quotesToDouble);
    message.modal = modal;
    message.asSheet = asSheet && parent != nullptr;
    message.parent = message.asSheet ? parent : nullptr;

    MsgBoxPresenter presenter;
    {
        QMutexLocker lock(&presenterMutex);
        presenter = currentPresenter();
    }
    if (presenter)
        presenter(message);
    else
        qCWarning(lcStackhaven).noquote() << "Message:" << message.headline << message.detail;
}

void MsgBoxWholeTextQOZ(const QString& text)
{
    MsgBoxMessage message;
    message.detail = text;
    message.detail.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    message.detail.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    MsgBoxPresenter presenter;
    {
        QMutexLocker lock(&presenterMutex);
        presenter = currentPresenter();
    }
    if (presenter)
        presenter(message);
    else
        qCWarning(lcStackhaven).noquote() << "Message:" << message.detail;
}

bool ButtonsAcceptFocus()
{
    return false;
}

} // namespace CoreBasicUI
