#include "wndExportText_Advanced.h"

#include "CorePreferences.h"
#include "TextFieldUndo.h"

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QString kExportCR = QStringLiteral("\r");
const QString kExportLF = QStringLiteral("\n");
const QString kExportCRLF = QStringLiteral("\r\n");
const QStringList kExportFieldValues = {QStringLiteral(","), QStringLiteral("\t"), kExportCR, kExportLF, kExportCRLF};
const QStringList kExportRecordValues = {kExportCR, kExportLF, kExportCRLF};

} // namespace

wndExportText_Advanced::wndExportText_Advanced(QWidget* parent)
    : WindowQOZ(parent, FrameSheet)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Advanced Text Export Options"));
    SetHasMinimizeBoxQOZ(false);
    SetHasMaximizeBoxQOZ(false);
    auto* content = new QWidget(this);
    setCentralWidget(content);
    content->setFixedSize(344, 354);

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
    txtTextFieldDelimiter->setGeometry(81, 136, 107, 22);
    txtTextFieldDelimiter->setEnabled(false);
    auto* fieldCaption = new QLabel(QStringLiteral("Field Delimiter:"), content);
    fieldCaption->setGeometry(21, 16, 111, 17);
    fieldCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* line = new QFrame(content);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(21, 176, 303, 4);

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
    txtTextRecordDelimiter->setGeometry(81, 88, 107, 22);
    txtTextRecordDelimiter->setEnabled(false);
    auto* recordCaption = new QLabel(QStringLiteral("Record Delimter:"), content);
    recordCaption->setGeometry(21, 194, 111, 17);
    recordCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    btnDone = new QPushButton(QStringLiteral("Done"), content);
    btnDone->setGeometry(244, 314, 80, 20);
    btnDone->setDefault(true);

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
    connect(txtTextFieldDelimiter, &QLineEdit::textChanged, this, &wndExportText_Advanced::txtTextFieldDelimiter_TextChange);
    connect(txtTextRecordDelimiter, &QLineEdit::textChanged, this,
            &wndExportText_Advanced::txtTextRecordDelimiter_TextChange);
    connect(btnDone, &QPushButton::clicked, this, &QWidget::close);
    setFixedSize(sizeHint());
}

void wndExportText_Advanced::ConfigureControls()
{
    const bool was = assigning_values;
    assigning_values = true;
    const QString field = CorePreferences::GetPrefsStrValue(QStringLiteral("ExportTextFieldDelimter"));
    const qsizetype fieldIndex = kExportFieldValues.indexOf(field);
    if (fieldIndex >= 0) {
        radFieldDelimter[fieldIndex]->setChecked(true);
    } else {
        radFieldDelimter[5]->setChecked(true);
        txtTextFieldDelimiter->setText(field);
    }
    const QString record = CorePreferences::GetPrefsStrValue(QStringLiteral("ExportTextRecordDelimter"));
    const qsizetype recordIndex = kExportRecordValues.indexOf(record);
    if (recordIndex >= 0) {
        radRecordDelimiter[recordIndex]->setChecked(true);
    } else {
        radRecordDelimiter[3]->setChecked(true);
        txtTextRecordDelimiter->setText(record);
    }
    assigning_values = was;
}

void wndExportText_Advanced::radFieldDelimter_Action()
{
    txtTextFieldDelimiter->setEnabled(radFieldDelimter[5]->isChecked());
    if (assigning_values)
        return;
    QString value = txtTextFieldDelimiter->text();
    for (int i = 0; i < kExportFieldValues.size(); ++i) {
        if (radFieldDelimter[i]->isChecked()) {
            value = kExportFieldValues.at(i);
            break;
        }
    }
    CorePreferences::SetPrefsValue(QStringLiteral("ExportTextFieldDelimter"), value);
    if (radFieldDelimter[0]->isChecked()) {
        if (radRecordDelimiter[2]->isChecked())
            radRecordDelimiter_Action();
        else
            radRecordDelimiter[2]->setChecked(true);
    }
}

void wndExportText_Advanced::radRecordDelimiter_Action()
{
    txtTextRecordDelimiter->setEnabled(radRecordDelimiter[3]->isChecked());
    if (assigning_values)
        return;
    QString value = txtTextRecordDelimiter->text();
    for (int i = 0; i < kExportRecordValues.size(); ++i) {
        if (radRecordDelimiter[i]->isChecked()) {
            value = kExportRecordValues.at(i);
            break;
        }
    }
    CorePreferences::SetPrefsValue(QStringLiteral("ExportTextRecordDelimter"), value);
}

void wndExportText_Advanced::txtTextFieldDelimiter_TextChange()
{
    if (!assigning_values)
        CorePreferences::SetPrefsValue(QStringLiteral("ExportTextFieldDelimter"), txtTextFieldDelimiter->text());
}

void wndExportText_Advanced::txtTextRecordDelimiter_TextChange()
{
    if (!assigning_values)
        CorePreferences::SetPrefsValue(QStringLiteral("ExportTextRecordDelimter"), txtTextRecordDelimiter->text());
}
