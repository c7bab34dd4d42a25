#include "DelimiterOptionsSheetQOZ.h"

#include "CorePreferences.h"
#include "TextFieldUndo.h"

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QString kCR = QStringLiteral("\r");
const QString kLF = QStringLiteral("\n");
const QString kCRLF = QStringLiteral("\r\n");
// The values of the choices in the order of their buttons; the last button of each group is "Other:".
const QStringList kFieldValues = {QStringLiteral(","), QStringLiteral("\t"), kCR, kLF, kCRLF};
const QStringList kRecordValues = {kCR, kLF, kCRLF};

// Checks the button of value, or "Other:" with the value in its field.
void showValue(const QString& value, const QStringList& values, const QList<QRadioButton*>& buttons,
               TextFieldUndo* other)
{
    const qsizetype index = values.indexOf(value);
    if (index >= 0) {
        buttons[index]->setChecked(true);
    } else {
        buttons.last()->setChecked(true);
        other->setText(value);
    }
}

// The value of the checked button; the text of "Other:" when it is the one.
QString chosenValue(const QStringList& values, const QList<QRadioButton*>& buttons, const TextFieldUndo* other)
{
    for (int i = 0; i < values.size(); ++i) {
        if (buttons[i]->isChecked())
            return values.at(i);
    }
    return other->text();
}

// One group of choices at top in the content: a button per caption, one under the other, the last
// ("Other:") with its text field beside it, which starts disabled. Answers the text field.
TextFieldUndo* addChoices(QWidget* content, int top, const QStringList& captions, QList<QRadioButton*>& buttons)
{
    const int last = int(captions.size()) - 1;
    auto* canvas = new QWidget(content);
    canvas->setGeometry(136, top, 196, 8 + 24 * last + 38);
    auto* group = new QButtonGroup(canvas);
    for (int i = 0; i <= last; ++i) {
        auto* radio = new QRadioButton(captions.at(i), canvas);
        radio->setGeometry(8, 8 + 24 * i + (i == last ? 8 : 0), i < last ? 180 : 65, 20);
        group->addButton(radio, i);
        buttons.append(radio);
    }
    auto* other = new TextFieldUndo(canvas);
    other->setGeometry(81, 8 + 24 * last + 7, 107, 22);
    other->setEnabled(false);
    return other;
}

} // namespace

DelimiterOptionsSheetQOZ::DelimiterOptionsSheetQOZ(QWidget* parent, const QString& title, const QString& settingsPrefix,
                                                   int height, int doneTop)
    : WindowQOZ(parent, FrameSheet)
    , mFieldKey(settingsPrefix + QStringLiteral("FieldDelimter"))
    , mRecordKey(settingsPrefix + QStringLiteral("RecordDelimter"))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    SetHasMinimizeBoxQOZ(false);
    SetHasMaximizeBoxQOZ(false);
    content = new QWidget(this);
    setCentralWidget(content);
    content->setFixedSize(344, height);

    auto* fieldCaption = new QLabel(QStringLiteral("Field Delimiter:"), content);
    fieldCaption->setGeometry(21, 16, 111, 17);
    fieldCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtTextFieldDelimiter = addChoices(content, 8, {QStringLiteral("Comma (CSV)"), QStringLiteral("Tab"),
                                                    QStringLiteral("Mac OS 9 Linebreak (CR)"),
                                                    QStringLiteral("Mac OS X Linebreak (LF)"),
                                                    QStringLiteral("PC Linebreak (CRLF)"), QStringLiteral("Other:")},
                                       radFieldDelimter);
    AddSeparatorLine(176);

    auto* recordCaption = new QLabel(QStringLiteral("Record Delimter:"), content);
    recordCaption->setGeometry(21, 194, 111, 17);
    recordCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtTextRecordDelimiter = addChoices(content, 184, {QStringLiteral("Mac OS 9 Linebreak (CR)"),
                                                       QStringLiteral("Mac OS X Linebreak (LF)"),
                                                       QStringLiteral("PC Linebreak (CRLF)"), QStringLiteral("Other:")},
                                        radRecordDelimiter);

    btnDone = new QPushButton(QStringLiteral("Done"), content);
    btnDone->setGeometry(244, doneTop, 80, 20);
    btnDone->setDefault(true);
    ReturnPressesDefaultQOZ = true;

    // Selecting in code runs the handlers as a click does: the custom fields follow their choice.
    for (QRadioButton* radio : std::as_const(radFieldDelimter))
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                radFieldDelimter_Action();
        });
    for (QRadioButton* radio : std::as_const(radRecordDelimiter))
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                radRecordDelimiter_Action();
        });
    connect(txtTextFieldDelimiter, &QLineEdit::textChanged, this, &DelimiterOptionsSheetQOZ::txtTextFieldDelimiter_TextChange);
    connect(txtTextRecordDelimiter, &QLineEdit::textChanged, this,
            &DelimiterOptionsSheetQOZ::txtTextRecordDelimiter_TextChange);
}

void DelimiterOptionsSheetQOZ::AddSeparatorLine(int y)
{
    auto* line = new QFrame(content);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(21, y, 303, 4);
}

void DelimiterOptionsSheetQOZ::ConfigureControls()
{
    const bool was = assigning_values;
    assigning_values = true;
    showValue(CorePreferences::GetPrefsStrValue(mFieldKey), kFieldValues, radFieldDelimter, txtTextFieldDelimiter);
    showValue(CorePreferences::GetPrefsStrValue(mRecordKey), kRecordValues, radRecordDelimiter, txtTextRecordDelimiter);
    assigning_values = was;
}

void DelimiterOptionsSheetQOZ::radFieldDelimter_Action()
{
    txtTextFieldDelimiter->setEnabled(radFieldDelimter.last()->isChecked());
    if (assigning_values)
        return;
    CorePreferences::SetPrefsValue(mFieldKey, chosenValue(kFieldValues, radFieldDelimter, txtTextFieldDelimiter));
    if (radFieldDelimter[0]->isChecked()) {
        if (radRecordDelimiter[2]->isChecked())
            radRecordDelimiter_Action();
        else
            radRecordDelimiter[2]->setChecked(true);
    }
}

void DelimiterOptionsSheetQOZ::radRecordDelimiter_Action()
{
    txtTextRecordDelimiter->setEnabled(radRecordDelimiter.last()->isChecked());
    if (assigning_values)
        return;
    CorePreferences::SetPrefsValue(mRecordKey, chosenValue(kRecordValues, radRecordDelimiter, txtTextRecordDelimiter));
}

void DelimiterOptionsSheetQOZ::txtTextFieldDelimiter_TextChange()
{
    if (!assigning_values)
        CorePreferences::SetPrefsValue(mFieldKey, txtTextFieldDelimiter->text());
}

void DelimiterOptionsSheetQOZ::txtTextRecordDelimiter_TextChange()
{
    if (!assigning_values)
        CorePreferences::SetPrefsValue(mRecordKey, txtTextRecordDelimiter->text());
}
