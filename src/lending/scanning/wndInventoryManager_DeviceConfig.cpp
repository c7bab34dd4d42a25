#include "wndInventoryManager_DeviceConfig.h"

#include "AlertCanvas.h"
#include "CorePreferences.h"
#include "PopupMenuQOZ.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

struct DeviceRate {
    const char* caption;
    int code;
};
constexpr DeviceRate kDeviceRates[] = {{"300", 0},    {"1200", 2},   {"1800", 3},   {"2400", 4},   {"3600", 5},
                           {"4800", 6},   {"7200", 7},   {"9600", 8},   {"14.4k", 9},  {"19.2k", 10},
                           {"28.8k", 11}, {"38.4k", 12}, {"57.6k", 13}, {"115.2k", 14}, {"230.4k", 15}};

QLabel* deviceRowCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QFrame* deviceRule(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

wndInventoryManager_DeviceConfig::wndInventoryManager_DeviceConfig(QWidget* parent)
    : WindowQOZ(parent, FrameSheet)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("wndInventoryManager_DeviceConfig"));
    setWindowTitle(QStringLiteral("Device Configuration"));
    SetHasMaximizeBoxQOZ(false);
    SetHasMinimizeBoxQOZ(false);
    IncludeInWindowMenu = false;

    auto* content = new QWidget(this);
    setCentralWidget(content);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(20, 16, 20, 16);
    grid->setHorizontalSpacing(10);

    // Each radio array sits in its own box, so that the two groups are independent.
    auto radioRow = [content](std::array<QRadioButton*, 3>& members, const QStringList& captions) {
        auto* box = new QWidget(content);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        auto* group = new QButtonGroup(box);
        for (int i = 0; i < 3; ++i) {
            members[size_t(i)] = new QRadioButton(captions.at(i), box);
            group->addButton(members[size_t(i)], i);
            row->addWidget(members[size_t(i)]);
        }
        row->addStretch();
        return std::make_pair(box, group);
    };
    int r = 0;
    auto [stopBox, stopGroup] = radioRow(radStopBits, {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")});
    grid->addWidget(deviceRowCaption(QStringLiteral("Stop Bits:"), content), r, 0);
    grid->addWidget(stopBox, r++, 1, 1, 2);
    connect(stopGroup, &QButtonGroup::idClicked, this, &wndInventoryManager_DeviceConfig::radStopBits_Action);
    auto [parityBox, parityGroup] =
        radioRow(radParity, {QStringLiteral("None"), QStringLiteral("Even"), QStringLiteral("Odd")});
    grid->addWidget(deviceRowCaption(QStringLiteral("Parity:"), content), r, 0);
    grid->addWidget(parityBox, r++, 1, 1, 2);
    connect(parityGroup, &QButtonGroup::idClicked, this, &wndInventoryManager_DeviceConfig::radParity_Action);

    popTransmissionBits = new PopupMenuQOZ(content);
    grid->addWidget(deviceRowCaption(QStringLiteral("Transmission Bits:"), content), r, 0);
    grid->addWidget(popTransmissionBits, r++, 1);
    connect(popTransmissionBits, &QComboBox::currentIndexChanged, this,
            &wndInventoryManager_DeviceConfig::popTransmissionBits_Change);
    popTransmissionRate = new PopupMenuQOZ(content);
    grid->addWidget(deviceRowCaption(QStringLiteral("Transmission Rate:"), content), r, 0);
    grid->addWidget(popTransmissionRate, r, 1);
    grid->addWidget(new QLabel(QStringLiteral("bps"), content), r++, 2);
    connect(popTransmissionRate, &QComboBox::currentIndexChanged, this,
            &wndInventoryManager_DeviceConfig::popTransmissionRate_Change);

    auto boolBox = [this, content](const QString& caption, const char* key) {
        auto* box = new QCheckBox(caption, content);
        connect(box, &QCheckBox::toggled, this, [this, key](bool checked) {
            if (!assigning_values)
                CorePreferences::SetPrefsValue(QString::fromLatin1(key), checked, false);
        });
        return box;
    };
    chkDTR = boolBox(QStringLiteral("Data Terminal Ready"), "SerialDTR");
    chkCTS = boolBox(QStringLiteral("Clear to Send"), "SerialCTS");
    chkXON = boolBox(QStringLiteral("XON"), "SerialXON");
    chkRequireControlCharacter = boolBox(QStringLiteral("Require control character"), "SerialRequireControlCharacter");
    grid->addWidget(deviceRowCaption(QStringLiteral("Flow Control:"), content), r, 0);
    grid->addWidget(chkDTR, r++, 1, 1, 2);
    grid->addWidget(chkCTS, r++, 1, 1, 2);
    grid->addWidget(chkXON, r++, 1, 1, 2);
    grid->addWidget(deviceRowCaption(QStringLiteral("Processing:"), content), r, 0);
    grid->addWidget(chkRequireControlCharacter, r++, 1, 1, 2);

    grid->addWidget(deviceRule(content), r++, 0, 1, 3);
    auto* note = new QWidget(content);
    auto* noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(0, 0, 0, 0);
    cvsAlert = new AlertCanvas(note);
    cvsAlert->setFixedSize(16, 16);
    lblSmallInfo = new QLabel(QStringLiteral("Settings will take effect the next time the device is connected."), note);
    lblSmallInfo->setWordWrap(true);
    QFont small = lblSmallInfo->font();
    small.setPointSizeF(std::max(7.0, small.pointSizeF() - 2));
    lblSmallInfo->setFont(small);
    noteRow->addWidget(cvsAlert, 0, Qt::AlignTop);
    noteRow->addWidget(lblSmallInfo, 1);
    grid->addWidget(note, r++, 0, 1, 3);
    grid->addWidget(deviceRule(content), r++, 0, 1, 3);
    btnDone = new QPushButton(QStringLiteral("Done"), content);
    btnDone->setDefault(true);
    ReturnPressesDefaultQOZ = true;
    grid->addWidget(btnDone, r++, 2, Qt::AlignRight);
    connect(btnDone, &QPushButton::clicked, this, &QWidget::close);
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
}

void wndInventoryManager_DeviceConfig::ConfigureControls()
{
    const bool was = assigning_values;
    assigning_values = true;
    const double stop = CorePreferences::GetPrefsNumberValue(QStringLiteral("SerialStopBits"));
    radStopBits[stop == 1 ? 0 : stop == 1.5 ? 1 : 2]->setChecked(true);
    const QString parity = CorePreferences::GetPrefsStrValue(QStringLiteral("SerialParity"));
    radParity[parity.compare(QLatin1String("Even"), Qt::CaseInsensitive) == 0  ? 1
              : parity.compare(QLatin1String("Odd"), Qt::CaseInsensitive) == 0 ? 2
                                                                                : 0]
        ->setChecked(true);
    popTransmissionBits->clear();
    for (int i = 0; i < 4; ++i)
        popTransmissionBits->AddRowWithTagQOZ(QString::number(5 + i), i);
    popTransmissionBits->SetPopupSelectionQOZ(CorePreferences::GetPrefsNumberValue(QStringLiteral("SerialBits")), true,
                                              3, true);
    popTransmissionRate->clear();
    for (const DeviceRate& rate : kDeviceRates)
        popTransmissionRate->AddRowWithTagQOZ(QString::fromLatin1(rate.caption), rate.code);
    popTransmissionRate->SetPopupSelectionQOZ(CorePreferences::GetPrefsNumberValue(QStringLiteral("SerialBaud")), true,
                                              13, true);
    chkDTR->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("SerialDTR")));
    chkCTS->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("SerialCTS")));
    chkXON->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("SerialXON")));
    chkRequireControlCharacter->setChecked(
        CorePreferences::GetPrefsBoolValue(QStringLiteral("SerialRequireControlCharacter")));
    assigning_values = was;
}

void wndInventoryManager_DeviceConfig::radStopBits_Action(int member)
{
    if (assigning_values)
        return;
    static const double values[] = {1, 1.5, 2};
    if (member >= 0 && member < 3)
        CorePreferences::SetPrefsValue(QStringLiteral("SerialStopBits"), values[member], false);
}

void wndInventoryManager_DeviceConfig::radParity_Action(int member)
{
    if (assigning_values)
        return;
    // None removes the stored value, which then reads as empty.
    static const char* const values[] = {"", "Even", "Odd"};
    if (member >= 0 && member < 3)
        CorePreferences::SetPrefsValue(QStringLiteral("SerialParity"), QString::fromLatin1(values[member]));
}

void wndInventoryManager_DeviceConfig::popTransmissionBits_Change()
{
    if (assigning_values || popTransmissionBits->currentIndex() < 0)
        return;
    CorePreferences::SetPrefsValue(QStringLiteral("SerialBits"),
                                   qint64(popTransmissionBits->currentData().toLongLong()), false);
}

void wndInventoryManager_DeviceConfig::popTransmissionRate_Change()
{
    if (assigning_values || popTransmissionRate->currentIndex() < 0)
        return;
    CorePreferences::SetPrefsValue(QStringLiteral("SerialBaud"),
                                   qint64(popTransmissionRate->currentData().toLongLong()), false);
}
