#pragma once

// The optional behaviours of the start-up; this product turns every one on.
struct StartupOptionsQOZ
{
    bool HasOnlineHelp = true;            // Help > Help stays (with Ctrl+H); off removes it
    bool UpdateCheckingAllowed = true;    // an update engine exists; off removes Check for Updates
    bool WebNoticeCheckingAllowed = true; // the announcement check at start and every 12 hours
    bool CheckInventory = true;           // the support-file check of the first phase
    bool AllowSparkle = true;             // a macOS updater; no effect here
    bool AllowAskToRate = true;           // the rating prompt at the end of the start-up

    virtual ~StartupOptionsQOZ() = default;
};
