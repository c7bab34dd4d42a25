#include "wndImportText_Advanced.h"

#include "ccImportText.h"

#include "CorePreferences.h"
#include "TextFieldUndo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QString kImportCR = QStringLiteral("\r");
const QString kImportLF = QStringLiteral("\n");
const QString kImportCRLF = QStringLiteral("\r\n");

QFrame* separatorLine(QWidget* parent, int y)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(21, y, 303, 4);
    return line;
}

} // namespace

wndImportText_Advanced::wndImportText_Advanced(QWidget* parent)
    : WindowQOZ(parent, FrameSheet)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Advanced Text Import Options"));
    SetHasMinimizeBoxQOZ(false);
    SetHasMaximizeBoxQOZ(false);
    auto* content = new QWidget(this);
    setCentralWidget(content);
    content->setFixedSize(344, 386);

    auto* fieldCaption = new QLabel(QStringLiteral("Field Delimiter:"), content);
    fieldCaption->setGeometry(21, 16, 111, 17);
    fieldCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* cvsFieldDelimter = new QWidget(content);
    cvsFieldDelimter->setGeometry(136, 8, 196, 166);
    const QStringList fieldCaptions = {QStringLiteral("Comma (CSV)"), QStringLiteral("Tab"),
                                       QStringLiteral("Mac OS 9 Linebreak (CR)"), QStringLiteral("Mac OS X Linebreak (LF)"),
                                       QStringLiteral("PC Linebreak (CRLF)"), QStringLiteral("Other:")};
    auto* fieldGroup = new QButtonGroup(this);
    for (int i = 0; i < fieldCaptions.size(); ++i) {
        auto* radio = new QRadioButton(fieldCaptions.at(i), cvsFieldDelimter);
        radio->setGeometry(8, i < 5 ? 8 + 24 * i : 136, i < 5 ? 180 : 65, 20);
        fieldGroup->addButton(radio, i);
        radFieldDelimter.append(radio);
    }
    txtTextFieldDelimiter = new TextFieldUndo(cvsFieldDelimter);
    txtTextFieldDelimiter->setGeometry(81, 135, 107, 22);
    txtTextFieldDelimiter->setEnabled(false);
    separatorLine(content, 176);

    auto* recordCaption = new QLabel(QStringLiteral("Record Delimter:"), content);
    recordCaption->setGeometry(21, 194, 111, 17);
    recordCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* cvsRecordDelimiter = new QWidget(content);
    cvsRecordDelimiter->setGeometry(136, 184, 196, 118);
    const QStringList recordCaptions = {QStringLiteral("Mac OS 9 Linebreak (CR)"), QStringLiteral("Mac OS X Linebreak (LF)"),
                                        QStringLiteral("PC Linebreak (CRLF)"), QStringLiteral("Other:")};
    auto* recordGroup = new QButtonGroup(this);
    for (int i = 0; i < recordCaptions.size(); ++i) {
        auto* radio = new QRadioButton(recordCaptions.at(i), cvsRecordDelimiter);
        radio->setGeometry(8, i < 3 ? 8 + 24 * i : 88, i < 3 ? 180 : 65, 20);
        recordGroup->addButton(radio, i);
        radRecordDelimiter.append(radio);
    }
    txtTextRecordDelimiter = new TextFieldUndo(cvsRecordDelimiter);
    txtTextRecordDelimiter->setGeometry(81, 87, 107, 22);
    txtTextRecordDelimiter->setEnabled(false);
    separatorLine(content, 306);

    chkStripQuotes = new QCheckBox(QStringLiteral("Remove quotes"), content);
    chkStripQuotes->setGeometry(144, 316, 180, 20);
    separatorLine(content, 344);
    btnDone = new QPushButton(QStringLiteral("Done"), content);
    btnDone->setGeometry(244, 356, 80, 20);
    btnDone->setDefault(true);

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
    connect(txtTextFieldDelimiter, &QLineEdit::textChanged, this, &wndImportText_Advanced::txtTextFieldDelimiter_TextChange);
    connect(txtTextRecordDelimiter, &QLineEdit::textChanged, this, &wndImportText_Advanced::txtTextRecordDelimiter_TextChange);
    connect(chkStripQuotes, &QCheckBox::toggled, this, &wndImportText_Advanced::chkStripQuotes_Action);
    connect(btnDone, &QPushButton::clicked, this, &wndImportText_Advanced::btnDone_Action);
    setFixedSize(sizeHint());
}

void wndImportText_Advanced::ConfigureControls()
{
    const bool was = assigning_values;
    assigning_values = true;
    const QString field = CorePreferences::GetPrefsStrValue(QStringLiteral("ImportTextFieldDelimter"));
    if (field == QLatin1String(","))
        radFieldDelimter[0]->setChecked(true);
    else if (field == QLatin1String("\t"))
        radFieldDelimter[1]->setChecked(true);
    else if (field == kImportCR)
        radFieldDelimter[2]->setChecked(true);
    else if (field == kImportCRLF)
        radFieldDelimter[4]->setChecked(true);
    else if (field == kImportLF)
        radFieldDelimter[3]->setChecked(true);
    else {
        radFieldDelimter[5]->setChecked(true);
        txtTextFieldDelimiter->setText(field);
    }
    const QString record = CorePreferences::GetPrefsStrValue(QStringLiteral("ImportTextRecordDelimter"));
    if (record == kImportCR)
        radRecordDelimiter[0]->setChecked(true);
    else if (record == kImportCRLF)
        radRecordDelimiter[2]->setChecked(true);
    else if (record == kImportLF)
        radRecordDelimiter[1]->setChecked(true);
    else {
        radRecordDelimiter[3]->setChecked(true);
        txtTextRecordDelimiter->setText(record);
    }
    chkStripQuotes->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("ImportTextRemoveQuotes")));
    assigning_values = was;
}

void wndImportText_Advanced::radFieldDelimter_Action()
{
    txtTextFieldDelimiter->setEnabled(radFieldDelimter[5]->isChecked());
    if (assigning_values)
        return;
    static const QStringList values = {QStringLiteral(","), QStringLiteral("\t"), kImportCR, kImportLF, kImportCRLF};
    QString value = txtTextFieldDelimiter->text();
    for (int i = 0; i < values.size(); ++i) {
        if (radFieldDelimter[i]->isChecked()) {
            value = values.at(i);
            break;
        }
    }
    CorePreferences::SetPrefsValue(QStringLiteral("ImportTextFieldDelimter"), value);
    if (radFieldDelimter[0]->isChecked()) {
        if (radRecordDelimiter[2]->isChecked())
            radRecordDelimiter_Action();
        else
            radRecordDelimiter[2]->setChecked(true);
    }
}

void wndImportText_Advanced::radRecordDelimiter_Action()
{
    txtTextRecordDelimiter->setEnabled(radRecordDelimiter[3]->isChecked());
    if (assigning_values)
        return;
    static const QStringList values = {kImportCR, kImportLF, kImportCRLF};
    QString value = txtTextRecordDelimiter->text();
    for (int i = 0; i < values.size(); ++i) {
        if (radRecordDelimiter[i]->isChecked()) {
            value = values.at(i);
            break;
        }
    }
    CorePreferences::SetPrefsValue(QStringLiteral("ImportTextRecordDelimter"), value);
}

void wndImportText_Advanced::txtTextFieldDelimiter_TextChange()
{
    if (!assigning_values)
        CorePreferences::SetPrefsValue(QStringLiteral("ImportTextFieldDelimter"), txtTextFieldDelimiter->text());
}

void wndImportText_Advanced::txtTextRecordDelimiter_TextChange()
{
    if (!assigning_values)
        CorePreferences::SetPrefsValue(QStringLiteral("ImportTextRecordDelimter"), txtTextRecordDelimiter->text());
}

void wndImportText_Advanced::chkStripQuotes_Action()
{
    if (!assigning_values)
        CorePreferences::SetPrefsValue(QStringLiteral("ImportTextRemoveQuotes"), chkStripQuotes->isChecked());
}

void wndImportText_Advanced::btnDone_Action()
{
    if (wParent)
        wParent->ParseFileData();
    close();
}
