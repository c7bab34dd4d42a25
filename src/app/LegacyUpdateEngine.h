#pragma once

#include "CoreBasicUIPrefs.h"
#include "HTTPSocketQOZ.h"

#include <QString>

#include <functional>

// What an answer announcing a newer version hands to the update-available window.
struct UpdateOffer
{
    QString version;
    QString downloadURL;
    QString requirements;
    QString releaseNotesPage; // a whole HTML page around the server's release notes
    bool doNotRemind = false; // the version is the one the user asked not to be reminded of
};

// The update check: asks the maker's server for the current version, records the outcome in
// "SoftwareUpdateLastMsg" and "SoftwareUpdateLastCheck", relays its progress and opens the
// update-available window for a newer version (always when the check was asked for; for a quiet
// check only when the version is not the ignored one).
class LegacyUpdateEngine : public HTTPSocketQOZ
{
    Q_OBJECT

public:
    // Opens the update-available window; returns nothing. The window is found again by its object
    // name "wndUpdateAvailable" and its "foundVersion" property.
    using OfferPresenter = std::function<void(const UpdateOffer& offer)>;

    explicit LegacyUpdateEngine(QObject* parent = nullptr);
    ~LegacyUpdateEngine() override;

    // The update-check entry's view of this engine.
    CoreBasicUI::UpdateEngineQOZ* Entry() { return &m_entry; }

    bool showAllNotices = false;
    // True from a request until its answer or failure.
    bool CheckRunning() const { return m_running; }

    // Reads an answer, shows what the mode asks for and returns the one-line outcome.
    virtual QString ParsePage(const QString& text);

    static void SetOfferPresenter(OfferPresenter presenter);
    // The release-notes page around the server's fragment.
    static QString ReleaseNotesPage(const QString& notes);

private:
    class EntryAdapter : public CoreBasicUI::UpdateEngineQOZ
    {
    public:
        explicit EntryAdapter(LegacyUpdateEngine* engine) : m_engine(engine) {}
        bool LikelyBusy() const override;
        void SetShowAllNotices(bool showAll) override;
        void Get(const QString& url) override;

    private:
        LegacyUpdateEngine* m_engine;
    };

    void onError(const RuntimeException& error);
    void onProgress(qint64 received, qint64 total, const QByteArray& data);
    void onContent(const QString& address, qint64 status, const QString& content);
    void tell(const QString& outcome) const;

    EntryAdapter m_entry{this};
    bool m_running = false;
};
