#pragma once

#include "ContainerQOZ.h"

#include <functional>

class QMenu;
class SmartHeaderBarQOZ;
class TexturedButtonQOZ;

// The first pane of the summary: "Library Summary" with the "Compare..." button, whose menu picks
// the panes below ("SummaryProviders"): the value table, one chart per field, "None", "Default".
class ViewSummary_Header : public ContainerQOZ
{
    Q_OBJECT

public:
    static constexpr int kDesignWidth = 600;
    static constexpr int kDesignHeight = 36;

    explicit ViewSummary_Header(QWidget* parent = nullptr);

    SmartHeaderBarQOZ* cvsHeaderBar() const { return mHeader; }
    TexturedButtonQOZ* btnStatsOptions() const { return mButton; }

    void btnStatsOptions_Action(qint64 x, qint64 y);

    // Shows the menu and answers the chosen item's tag, or empty when none was chosen. Replaceable
    // so that tests can choose without a real pop-up.
    std::function<QString(QMenu* menu, const QPoint& at)> PopUpMenuQOZ;

protected:
    void Resized() override;

private:
    SmartHeaderBarQOZ* mHeader = nullptr;
    TexturedButtonQOZ* mButton = nullptr;
};
