#pragma once

#include <QPlainTextEdit>

// A plain text area that takes from a paste, a middle-click paste or a drop only what brings
// text (InputControlsQOZ::TextAreaTakesQOZ), as the program's TextAreaUndo does.
class PlainTextAreaQOZ : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit PlainTextAreaQOZ(QWidget* parent = nullptr);
    ~PlainTextAreaQOZ() override;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};
