#pragma once

#include <QString>
#include <QStringList>

// Runs a command-line tool, given by the path of its executable and its arguments (passed to it
// as they are, never through a shell), waits until it has ended and collects its output and code.
// While it waits, events other than user input go on being handled.
class NSTaskQOZ
{
public:
    NSTaskQOZ() = default;
    virtual ~NSTaskQOZ() = default;

    // The outcome:
    // - the tool ran: Result is its standard output, or its error output when the standard output
    //   is empty and the code is not 0; ErrorCode is its exit code (a tool that ended abnormally
    //   without a code gives 2); HadError false.
    // - no executable at the path: Result is the not-found text followed by the path; -1; true.
    // - the tool could not be started: Result is the reason, two line endings and the failure's
    //   name; -1; true.
    // With cleanUp, both texts are made into proper text and get the platform's line endings;
    // without it they come back as the tool wrote them.
    virtual void Run(const QString& toolPath, const QStringList& arguments, bool cleanUp);

    // A fresh runner per call: the output goes into output, the answer is ErrorCode.
    static qint64 Run(const QString& toolPath, const QStringList& arguments, QString& output, bool cleanUp);
    static qint64 RunCode(const QString& toolPath, const QStringList& arguments, bool cleanUp);

    QString Result;
    qint64 ErrorCode = 0;
    bool HadError = false;

private:
    QString ToolPath;
    QStringList ToolArgs;
};
