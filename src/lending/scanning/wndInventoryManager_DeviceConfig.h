#pragma once

#include "WindowQOZ.h"

#include <QPointer>

#include <array>

class AlertCanvas;
class PopupMenuQOZ;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

// The sheet "Device Configuration" of the scanning window: how a hand scanner's serial port is
// set up (stop bits, parity, data bits, rate, flow control) and whether every scan must begin
// with a control character. Every control writes its setting the moment it changes; the port
// takes the settings at its next connect.
class wndInventoryManager_DeviceConfig : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndInventoryManager_DeviceConfig(QWidget* parent = nullptr);

    // The scanning window the sheet belongs to.
    QPointer<QWidget> wParent;
    bool assigning_values = false;

    // Puts the stored settings into the controls, writing nothing.
    void ConfigureControls();

    std::array<QRadioButton*, 3> radStopBits{};
    std::array<QRadioButton*, 3> radParity{};
    PopupMenuQOZ* popTransmissionBits = nullptr;
    PopupMenuQOZ* popTransmissionRate = nullptr;
    QCheckBox* chkDTR = nullptr;
    QCheckBox* chkCTS = nullptr;
    QCheckBox* chkXON = nullptr;
    QCheckBox* chkRequireControlCharacter = nullptr;
    QLabel* lblSmallInfo = nullptr;
    AlertCanvas* cvsAlert = nullptr;
    QPushButton* btnDone = nullptr;

    void radStopBits_Action(int member);
    void radParity_Action(int member);
    void popTransmissionBits_Change();
    void popTransmissionRate_Change();
};
