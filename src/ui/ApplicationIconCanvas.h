#pragma once

#include <QWidget>

// Paints the application icon, scaled to the widget.
class ApplicationIconCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit ApplicationIconCanvas(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
