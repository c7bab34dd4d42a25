#pragma once

#include <QDateTime>
#include <QLabel>

// A label that carries a date beside its caption; an invalid date means none.
class DateStaticField : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

    QDateTime myDate;
};
