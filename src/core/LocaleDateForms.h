#pragma once

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

// The forms in which a locale writes a calendar day, read back:
// - its medium form, the one the program shows and its text export writes ("Mar 4, 2021",
//   "4. März 2021"; ExtensionDate::MediumDateFormat), and the one earlier versions wrote where it
//   differs, which kept a mark or word of the weekday ("2024. márc. 10.,", "den 10. mar. 2024");
// - its short numeric form with the year in four digits, the day and month with or without a
//   leading zero ("04.03.2021" and "4.3.2021" under German settings, "4-3-2021" under Dutch,
//   "2021. 03. 04." under Hungarian, "4.03.2021 г." or "4.03.2021" under Bulgarian). Left out where that form puts day and month first with "/"
//   between them: some locales write those day first and others month first, so "03/04/2021"
//   from a file of other conventions would become another day. A two-digit year is never read.
// Under a locale of Iran or Afghanistan, where files and forms write days in the Persian calendar
// as well as in the Gregorian one, the short form's year tells the two apart: a year below 1500 is
// one of the Persian calendar (its 1500 is the Gregorian 2121), a later year a Gregorian one. The
// medium form's month name tells them apart: a Gregorian name (the program's own text) names a
// Gregorian day in any year, a Persian name a Persian day of a year below 1500. A Persian day is
// the one ICU's Persian calendar names, the Iranian calendar in use (Qt's own Persian calendar puts
// some leap years a year late); no day where ICU has no such calendar, nor in a year before its
// first. The SQL form, which the callers read first, stays Gregorian, but where the locale's own
// short form has the SQL date's shape (the Iranian Kurdish, Mazanderani, Luri and Azerbaijani
// ones): a day of that shape and a Persian year is one of the short form (TakesSqlShapedDay).
// The forms of a locale are worked out once and kept for every thread.
class LocaleDateForms
{
public:
    // The day the text writes in one of the locale's forms; a null date when it is in neither or
    // names no day that exists. The medium form is tried only on a text with a letter in it (its
    // month names; counted by code point, as some scripts' letters lie outside the Basic
    // Multilingual Plane), the short form only on a text of digits and that form's separators (and,
    // where the form ends with a word, on a text the medium form did not read).
    // Blanks and direction marks at either end count for nothing.
    static QDate ReadDay(QStringView text, const QLocale& locale);
    // Whether a text in the SQL date's shape (year, month and day in ASCII digits with "-"
    // between them, no time: "1399-12-14", "1399-1-1") is a day of the locale's short form,
    // which ReadDay reads and the SQL form must not: where that form has the same shape and the
    // year is a Persian one (1000 to 1499), which the SQL form would read as a Gregorian day six
    // centuries early. The text as it stands: trimmed by the caller.
    static bool TakesSqlShapedDay(QStringView text, const QLocale& locale);

private:
    enum class Field { Day, Month, Year };
    // A piece of the medium form as the Persian reading follows it: a field, or text that stands
    // as it is between them.
    struct MediumPiece {
        enum Kind { Day, Month, MonthName, Year, Literal } kind;
        QString literal;
    };

    explicit LocaleDateForms(const QLocale& locale);
    // The pieces of the medium form and the Persian month names it is read with.
    void makePersianMedium(const QLocale& locale);
    // The pieces of a medium format as the Persian reading follows it; empty where it holds a
    // field that reading does not read.
    static QList<MediumPiece> persianPieces(const QString& format);
    // The forms of a locale, made at its first use.
    static const LocaleDateForms& of(const QLocale& locale);
    QDate readMedium(QStringView text, const QLocale& locale) const;
    QDate readShort(QStringView text) const;
    // The medium form with a month name of the Persian calendar: the day it names where its year
    // is below 1500, else a null date.
    QDate readPersianMedium(QStringView text) const;
    QDate readPersianMedium(QStringView text, const QList<MediumPiece>& pieces) const;
    // The day of those numbers in the calendar its year is written in.
    QDate dayOf(int year, int month, int day) const;
    // The Gregorian day of a day of the Persian calendar; a null date where it has no such day.
    static QDate persianDay(int year, int month, int day);
    // A separator as it is compared: without blanks and direction marks, which files write or
    // leave out; blanks alone count as one blank.
    static QString separatorCore(QStringView separator);
    // The value of a digit, ASCII or the locale's own; -1 for any other character.
    int digitValue(char32_t c) const;
    // The digits (ASCII or the locale's) from *i on, their value in *value, *i moved past them: how
    // many, or -1 where more than most stand there.
    int readDigits(QStringView text, qsizetype* i, int most, int* value) const;

    QString mMediumFormat;
    QString mEarlierMediumFormat; // empty where it is mMediumFormat
    bool mShortForm = false;
    Field mOrder[3] = {Field::Day, Field::Month, Field::Year};
    // The cores (separatorCore) of the separators after the first field and the second, and of
    // the one after the last (empty where the form ends with its last field).
    QString mSeparators[3];
    bool mWordAfter = false; // the short form ends with a word ("г."), which a text may hold
    char32_t mZeroDigit = U'0';
    // Whether a year below 1500 is one of the Persian calendar.
    bool mPersianYears = false;
    // Whether the short form is year, month and day with "-" between them and nothing after.
    bool mSqlShape = false;
    // The medium form's pieces and the Persian calendar's month names in it (both empty where Qt
    // has no names of that calendar or the form holds a field the Persian reading does not read).
    QList<MediumPiece> mPersianMedium;
    QList<MediumPiece> mEarlierPersianMedium; // those of mEarlierMediumFormat
    QStringList mPersianMonths;
};
