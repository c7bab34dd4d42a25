#include "NSTaskQOZ.h"

#include "UniversalExtension.h"
#include "UserInputBlockerQOZ.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QMetaEnum>
#include <QProcess>

namespace {

// A tool that ended on a signal (a crash) has no exit code of its own.
constexpr qint64 kAbnormalEnd = 2;

QString outputText(const QByteArray& bytes, bool cleanUp)
{
    if (!cleanUp)
        return QString::fromLocal8Bit(bytes);
    QString text = UniversalExtension::EnsureUTF8EncodingQOZ(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QString eol = UniversalExtension::EndOfLineQOZ();
    if (eol != QLatin1String("\n"))
        text.replace(QLatin1Char('\n'), eol);
    return text;
}

} // namespace

void NSTaskQOZ::Run(const QString& toolPath, const QStringList& arguments, bool cleanUp)
{
    ToolPath = toolPath;
    ToolArgs = arguments;
    HadError = false;
    Result.clear();
    ErrorCode = 0;

    const QFileInfo tool(toolPath);
    if (toolPath.isEmpty() || !tool.exists() || tool.isDir()) {
        Result = QStringLiteral("Failed to execute the command was the tool was not found: ") + toolPath;
        ErrorCode = -1;
        HadError = true;
        return;
    }

    QProcess process;
    process.setProgram(ToolPath);
    process.setArguments(ToolArgs);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    process.start();
    if (!process.waitForStarted(-1)) {
        const QString eol = UniversalExtension::EndOfLineQOZ();
        Result = process.errorString() + eol + eol
                 + QString::fromLatin1(QMetaEnum::fromType<QProcess::ProcessError>().valueToKey(process.error()));
        ErrorCode = -1;
        HadError = true;
        return;
    }
    if (process.state() != QProcess::NotRunning)
        UserInputBlockerQOZ::ExecWithoutUserInput(loop);
    // Both streams are read to their end once the tool has ended.
    process.waitForFinished(-1);

    Result = outputText(process.readAllStandardOutput(), cleanUp);
    const QString errorText = outputText(process.readAllStandardError(), cleanUp);
    ErrorCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 0;
    if (ErrorCode == 0 && process.exitStatus() != QProcess::NormalExit)
        ErrorCode = kAbnormalEnd;
    if (ErrorCode != 0 && Result.isEmpty())
        Result = errorText;
}

qint64 NSTaskQOZ::Run(const QString& toolPath, const QStringList& arguments, QString& output, bool cleanUp)
{
    NSTaskQOZ task;
    task.Run(toolPath, arguments, cleanUp);
    output = task.Result;
    return task.ErrorCode;
}

qint64 NSTaskQOZ::RunCode(const QString& toolPath, const QStringList& arguments, bool cleanUp)
{
    NSTaskQOZ task;
    task.Run(toolPath, arguments, cleanUp);
    return task.ErrorCode;
}
