#include "LocaleDateForms.h"

#include "ExtensionDate.h"
#include "UniversalExtension.h"

#include <QCalendar>
#include <QMutex>
#include <QRegularExpression>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

// The code point at i, which moves past it (a surrogate pair is one code point).
char32_t codePointAt(QStringView text, qsizetype* i)
{
    const QChar c = text[(*i)++];
    if (c.isHighSurrogate() && *i < text.size() && text[*i].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[(*i)++]);
    return c.unicode();
}

bool hasLetter(QStringView text)
{
    for (qsizetype i = 0; i < text.size();)
        if (QChar::isLetter(codePointAt(text, &i)))
            return true;
    return false;
}

// Whether a text may be in a medium form, which writes its month in letters and its day and year
// in digits (of whatever script).
bool hasLetterAndDigit(QStringView text)
{
    bool letter = false, digit = false;
    for (qsizetype i = 0; i < text.size() && !(letter && digit);) {
        const char32_t c = codePointAt(text, &i);
        letter = letter || QChar::isLetter(c);
        digit = digit || QChar::isDigit(c);
    }
    return letter && digit;
}

// The first year that stays Gregorian where a lower one is Persian.
constexpr int kFirstGregorianYear = 1500;

// The text of a quoted piece of a date format whose opening quote is at *i, which moves past its
// closing one; two quotes stand for one.
QString quotedLiteral(const QString& format, qsizetype* i)
{
    QString literal;
    qsizetype j = *i + 1;
    for (; j < format.size(); ++j) {
        if (format.at(j) != QLatin1Char('\''))
            literal += format.at(j);
        else if (j + 1 < format.size() && format.at(j + 1) == QLatin1Char('\''))
            literal += format.at(++j);
        else
            break;
    }
    *i = j + 1;
    return literal;
}

// How many times the letter at *i of a date format stands in a row ("MMM" is 3); *i moves past them.
qsizetype letterRun(const QString& format, qsizetype* i)
{
    qsizetype run = 1;
    while (*i + run < format.size() && format.at(*i + run) == format.at(*i))
        ++run;
    *i += run;
    return run;
}

// ICU's Persian calendar in Greenwich time, one for each thread (a calendar is set to read each
// day); null where ICU has no such calendar: without its data ICU hands back a Gregorian one.
icu::Calendar* persianCalendar()
{
    thread_local const std::unique_ptr<icu::Calendar> calendar = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> made(icu::Calendar::createInstance(
            icu::TimeZone::getGMT()->clone(), icu::Locale("fa_IR@calendar=persian"), status));
        if (U_FAILURE(status) || !made || std::strcmp(made->getType(), "persian") != 0)
            return std::unique_ptr<icu::Calendar>();
        // A lenient calendar would move a day the year does not have (30 Esfand of a common year)
        // to the next one.
        made->setLenient(false);
        return made;
    }();
    return calendar.get();
}

// The medium form earlier versions showed, exported and stored through the importers: the long
// form without "dddd" and a "," or "." after it, which left the mark or word that joined the
// weekday to the date in many locales.
QString earlierMediumFormat(const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    format.remove(weekday);
    format.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
    return format.trimmed();
}

struct LocaleHash {
    size_t operator()(const QLocale& locale) const { return qHash(locale); }
};

} // namespace

LocaleDateForms::LocaleDateForms(const QLocale& locale)
    : mMediumFormat(ExtensionDate::MediumDateFormat(locale))
    , mPersianYears(locale.territory() == QLocale::Iran || locale.territory() == QLocale::Afghanistan)
{
    const QString earlier = earlierMediumFormat(locale);
    if (earlier != mMediumFormat)
        mEarlierMediumFormat = earlier;
    const QString zero = locale.zeroDigit();
    qsizetype at = 0;
    if (!zero.isEmpty())
        mZeroDigit = codePointAt(zero, &at);

    // The short form's fields and what stands between them, quoted words among it (the Bulgarian
    // "г." after the year).
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    int fields = 0;
    QString separators[3];
    bool numeric = true;
    for (qsizetype i = 0; i < format.size() && numeric;) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            const QString literal = quotedLiteral(format, &i);
            if (fields == 0)
                numeric = false;
            else
                separators[fields - 1] += literal;
            continue;
        }
        if (!c.isLetter()) {
            if (fields == 0)
                numeric = false;
            else
                separators[fields - 1] += c;
            ++i;
            continue;
        }
        const qsizetype run = letterRun(format, &i);
        if (fields == 3) {
            numeric = false;
        } else if (c == QLatin1Char('d') && run <= 2) {
            mOrder[fields++] = Field::Day;
        } else if (c == QLatin1Char('M') && run <= 2) {
            mOrder[fields++] = Field::Month;
        } else if (c == QLatin1Char('y') && run <= 4) {
            mOrder[fields++] = Field::Year;
        } else {
            numeric = false; // a month name, a weekday, an era
        }
    }
    const auto has = [&](Field f) { return mOrder[0] == f || mOrder[1] == f || mOrder[2] == f; };
    mShortForm = numeric && fields == 3 && has(Field::Day) && has(Field::Month) && has(Field::Year)
                 && !separatorCore(separators[0]).isEmpty() && !separatorCore(separators[1]).isEmpty();
    // Day and month first with a slash: one order in some locales, the other in others.
    if (mShortForm && mOrder[2] == Field::Year && separators[0].contains(QLatin1Char('/')))
        mShortForm = false;
    for (int i = 0; i < 3; ++i)
        mSeparators[i] = separatorCore(separators[i]);
    if (mSeparators[2] == QLatin1String(" "))
        mSeparators[2].clear();
    mWordAfter = hasLetter(mSeparators[2]);
    mSqlShape = mShortForm && mOrder[0] == Field::Year && mOrder[1] == Field::Month && mOrder[2] == Field::Day
                && mSeparators[0] == QLatin1String("-") && mSeparators[1] == QLatin1String("-") && mSeparators[2].isEmpty();

    if (mPersianYears)
        makePersianMedium(locale);
}

void LocaleDateForms::makePersianMedium(const QLocale& locale)
{
    // Qt's Persian calendar gives the month names (its days are not those of the calendar in use).
    const QCalendar persian(QCalendar::System::Jalali);
    if (!persian.isValid())
        return;
    const QList<MediumPiece> pieces = persianPieces(mMediumFormat);
    if (pieces.isEmpty())
        return;
    QStringList months;
    for (int month = 1; month <= 12; ++month) {
        const QString name = persian.monthName(locale, month, QCalendar::Unspecified, QLocale::ShortFormat);
        if (name.isEmpty())
            return;
        months.append(name);
    }
    mPersianMedium = pieces;
    mPersianMonths = months;
    if (!mEarlierMediumFormat.isEmpty())
        mEarlierPersianMedium = persianPieces(mEarlierMediumFormat);
}

QList<LocaleDateForms::MediumPiece> LocaleDateForms::persianPieces(const QString& format)
{
    QList<MediumPiece> pieces;
    const auto addLiteral = [&](const QString& text) {
        if (pieces.isEmpty() || pieces.last().kind != MediumPiece::Literal)
            pieces.append({MediumPiece::Literal, QString()});
        pieces.last().literal += text;
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            addLiteral(quotedLiteral(format, &i));
            continue;
        }
        // What Qt reads as a field; any other character stands as it is.
        if (!QStringView(u"dMyhHmszaAt").contains(c)) {
            addLiteral(c);
            ++i;
            continue;
        }
        const qsizetype run = letterRun(format, &i);
        if (c == QLatin1Char('d') && run <= 2)
            pieces.append({MediumPiece::Day, QString()});
        else if (c == QLatin1Char('M') && run <= 2)
            pieces.append({MediumPiece::Month, QString()});
        else if (c == QLatin1Char('M') && run == 3)
            pieces.append({MediumPiece::MonthName, QString()});
        else if (c == QLatin1Char('y') && run == 4)
            pieces.append({MediumPiece::Year, QString()});
        else
            return {}; // a weekday, a two-digit year, a time: not a form the Persian reading follows
    }
    return pieces;
}

QString LocaleDateForms::separatorCore(QStringView separator)
{
    QString core;
    bool blank = false;
    for (qsizetype i = 0; i < separator.size();) {
        const char32_t c = codePointAt(separator, &i);
        if (QChar::isSpace(c) || QChar::category(c) == QChar::Other_Format)
            blank = blank || QChar::isSpace(c);
        else
            core += QString::fromUcs4(&c, 1);
    }
    return core.isEmpty() && blank ? QStringLiteral(" ") : core;
}

int LocaleDateForms::readDigits(QStringView text, qsizetype* i, int most, int* value) const
{
    int digits = 0;
    *value = 0;
    while (*i < text.size()) {
        qsizetype next = *i;
        const int digit = digitValue(codePointAt(text, &next));
        if (digit < 0)
            break;
        if (++digits > most)
            return -1;
        *value = *value * 10 + digit;
        *i = next;
    }
    return digits;
}

int LocaleDateForms::digitValue(char32_t c) const
{
    if (c >= U'0' && c <= U'9')
        return int(c - U'0');
    if (c >= mZeroDigit && c <= mZeroDigit + 9)
        return int(c - mZeroDigit);
    return -1;
}

const LocaleDateForms& LocaleDateForms::of(const QLocale& locale)
{
    // The locale may change between two reads (the user's settings, a test): each has its own
    // forms. The last one a thread asked for is found without the lock.
    thread_local QLocale lastLocale = QLocale::c();
    thread_local const LocaleDateForms* last = nullptr;
    if (last && lastLocale == locale)
        return *last;
    static QMutex mutex;
    static std::unordered_map<QLocale, std::unique_ptr<const LocaleDateForms>, LocaleHash> known;
    {
        const QMutexLocker lock(&mutex);
        std::unique_ptr<const LocaleDateForms>& forms = known[locale];
        if (!forms)
            forms.reset(new LocaleDateForms(locale));
        last = forms.get();
    }
    lastLocale = locale;
    return *last;
}

QDate LocaleDateForms::ReadDay(QStringView text, const QLocale& locale)
{
    const LocaleDateForms& forms = of(locale);
    const QStringView trimmed = UniversalExtension::TrimmedOfDirectionMarksQOZ(text);
    if (trimmed.isEmpty())
        return {};
    if (!hasLetter(trimmed))
        return forms.readShort(trimmed);
    if (!hasLetterAndDigit(trimmed))
        return {};
    const QDate medium = forms.readMedium(trimmed, locale);
    return medium.isValid() || !forms.mWordAfter ? medium : forms.readShort(trimmed);
}

bool LocaleDateForms::TakesSqlShapedDay(QStringView text, const QLocale& locale)
{
    // Four digits, "-", one or two, "-", one or two; the shape first, which most texts (a
    // Gregorian SQL date among them) fail without the locale's forms.
    qsizetype i = 0;
    // The value of the ASCII digits from i on, which it moves past; -1 for fewer than least or
    // more than most of them.
    const auto digits = [&](int least, int most) {
        int value = 0, count = 0;
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            if (++count > most)
                return -1;
            value = value * 10 + (text[i].unicode() - u'0');
        }
        return count < least ? -1 : value;
    };
    const auto dash = [&] { return i < text.size() && text[i++] == u'-'; };
    const int year = digits(4, 4);
    if (year < 0 || !dash() || digits(1, 2) < 0 || !dash() || digits(1, 2) < 0 || i != text.size())
        return false;
    if (year < 1000 || year >= kFirstGregorianYear)
        return false;
    const LocaleDateForms& forms = of(locale);
    return forms.mPersianYears && forms.mSqlShape;
}

QDate LocaleDateForms::readMedium(QStringView text, const QLocale& locale) const
{
    QDate gregorian = locale.toDate(text.toString(), mMediumFormat);
    if (!gregorian.isValid() && !mEarlierMediumFormat.isEmpty())
        gregorian = locale.toDate(text.toString(), mEarlierMediumFormat);
    if (!mPersianYears)
        return gregorian;
    // The month name tells the calendar, whatever the year: the program writes a Gregorian day of
    // any year with a Gregorian name. No name is one of both calendars; a text both took would
    // not be taken.
    const QDate persian = readPersianMedium(text);
    if (gregorian.isValid())
        return persian.isValid() ? QDate() : gregorian;
    return persian;
}

QDate LocaleDateForms::readPersianMedium(QStringView text) const
{
    const QDate day = readPersianMedium(text, mPersianMedium);
    if (day.isValid() || mEarlierPersianMedium.isEmpty())
        return day;
    return readPersianMedium(text, mEarlierPersianMedium);
}

QDate LocaleDateForms::readPersianMedium(QStringView text, const QList<MediumPiece>& mediumPieces) const
{
    if (mediumPieces.isEmpty())
        return {};
    int parts[3] = {-1, -1, -1}; // day, month, year
    qsizetype i = 0;
    for (const MediumPiece& piece : mediumPieces) {
        if (piece.kind == MediumPiece::Literal) {
            if (!text.mid(i).startsWith(piece.literal))
                return {};
            i += piece.literal.size();
            continue;
        }
        if (piece.kind == MediumPiece::MonthName) {
            // The longest name the text goes on with, in any case.
            qsizetype used = 0;
            for (int month = 0; month < 12; ++month) {
                const QString& name = mPersianMonths.at(month);
                if (name.size() > used && text.mid(i).startsWith(name, Qt::CaseInsensitive)) {
                    used = name.size();
                    parts[1] = month + 1;
                }
            }
            if (used == 0)
                return {};
            i += used;
            continue;
        }
        // Digits, ASCII or the locale's own: a year in four, a day or month in one or two.
        const int most = piece.kind == MediumPiece::Year ? 4 : 2;
        int value = 0;
        const int digits = readDigits(text, &i, most, &value);
        if (digits <= 0 || (piece.kind == MediumPiece::Year && digits != 4))
            return {};
        parts[piece.kind == MediumPiece::Day ? 0 : piece.kind == MediumPiece::Month ? 1 : 2] = value;
    }
    if (i != text.size() || parts[0] < 0 || parts[1] < 0 || parts[2] < 0 || parts[2] >= kFirstGregorianYear)
        return {};
    return persianDay(parts[2], parts[1], parts[0]);
}

QDate LocaleDateForms::readShort(QStringView text) const
{
    if (!mShortForm)
        return {};
    int parts[3] = {0, 0, 0}; // day, month, year
    qsizetype i = 0;
    for (int field = 0; field < 3; ++field) {
        int value = 0;
        const int digits = readDigits(text, &i, 4, &value);
        if (digits < 0)
            return {};
        const Field kind = mOrder[field];
        if (kind == Field::Year ? digits != 4 : digits < 1 || digits > 2)
            return {};
        parts[int(kind)] = value;
        // The separator after the field: every character up to the next digit.
        const qsizetype from = i;
        while (i < text.size()) {
            qsizetype next = i;
            if (digitValue(codePointAt(text, &next)) >= 0)
                break;
            i = next;
        }
        const QStringView separator = text.mid(from, i - from);
        if (field < 2 ? separatorCore(separator) != mSeparators[field]
                      : !separator.isEmpty() && separatorCore(separator) != mSeparators[2])
            return {};
        if (field == 2 && i < text.size())
            return {};
    }
    return dayOf(parts[int(Field::Year)], parts[int(Field::Month)], parts[int(Field::Day)]);
}

QDate LocaleDateForms::dayOf(int year, int month, int day) const
{
    if (mPersianYears && year < kFirstGregorianYear)
        return persianDay(year, month, day);
    const QDate gregorian(year, month, day);
    return gregorian.isValid() ? gregorian : QDate();
}

QDate LocaleDateForms::persianDay(int year, int month, int day)
{
    icu::Calendar* calendar = persianCalendar();
    // ICU counts on into the years before 1 Farvardin 1 (its year 0 is that of 621); files write
    // a year 0 for no date.
    if (!calendar || year < 1)
        return {};
    calendar->clear();
    calendar->set(year, month - 1, day); // ICU counts months from 0
    UErrorCode status = U_ZERO_ERROR;
    const UDate milliseconds = calendar->getTime(status);
    if (U_FAILURE(status))
        return {};
    constexpr double kMillisecondsPerDay = 86400000.0;
    return QDate(1970, 1, 1).addDays(qint64(std::floor(milliseconds / kMillisecondsPerDay)));
}
