/*
 * Stands in for the window behind OptionsHost, so that settings and option logic can run in a test
 * without any user interface. Requests to load, zoom or change the view are appended to one list
 * in the order they arrive, while plain setters keep just their latest value. Queries answer from
 * public fields, which a test fills in before it runs the logic and can inspect afterwards.
 */
#pragma once
// A main window stand-in that records what the settings and option logic asks of it.
#include "settings/OptionsHost.h"

#include <QStringList>

class FakeHost : public OptionsHost
{
public:
    // Entries are the method name, followed by a colon and the argument where there is one, so a
    // test can compare both order and paths. Plain setters, picture requests, refreshes and check
    // updates leave no entry.
    QStringList calls;
    // The answer LoadBackground gives; by default the load is recorded but reported as failed.
    bool backgroundLoads = false;
    double longitude = 79.8397;
    double latitude = 38.4331;
    double timeZone = -5.0;
    bool localTime = false;
    double observerZone = 0.0;
    // Like the other -1 defaults here, it marks a value the logic has not set yet.
    double pickerDate = -1.0;
    bool connectPending = false;
    qint32 aspect = -1;
    qint32 mapBackColor = -1;
    QString sourceCaption;
    // Both pictures are null images until a test assigns them.
    QImage map;
    QImage dome;
    bool lastWithBeam = false;
    double lastLmst = -1.0;
    // Counted apart from the list, so extra refreshes do not upset a comparison of calls.
    int refreshes = 0;
    int checkUpdates = 0;

    void ClearTelescope() override { calls << QStringLiteral("ClearTelescope"); }
    void LoadTelescopeDefinition(const QString &path) override
    {
        calls << QStringLiteral("LoadTelescopeDefinition:") + path;
    }
    void setConnectPending(bool pending) override { connectPending = pending; }
    void setAspectSlider(qint32 value) override { aspect = value; }
    void LoadObserver(const QString &path) override
    {
        calls << QStringLiteral("LoadObserver:") + path;
    }
    double ObserverLongitude() const override { return longitude; }
    double ObserverLatitude() const override { return latitude; }
    double TimeZone() const override { return timeZone; }
    void LoadHorizonFile(const QString &path) override
    {
        calls << QStringLiteral("LoadHorizonFile:") + path;
    }
    bool LoadBackground(const QString &path) override
    {
        calls << QStringLiteral("LoadBackground:") + path;
        return backgroundLoads;
    }
    void LoadBackgroundColors() override { calls << QStringLiteral("LoadBackgroundColors"); }
    void setMapBackColor(qint32 color) override
    {
        // Kept in both places: the field shows the colour, the list shows when it was set relative
        // to the loads.
        mapBackColor = color;
        calls << QStringLiteral("setMapBackColor");
    }
    void LoadSources(const QString &path) override
    {
        calls << QStringLiteral("LoadSources:") + path;
    }
    void setSourceFileCaption(const QString &caption) override { sourceCaption = caption; }
    void LoadPulsars(const QString &path) override
    {
        calls << QStringLiteral("LoadPulsars:") + path;
    }
    void UpdateTZBias() override { calls << QStringLiteral("UpdateTZBias"); }
    void UpdateObserverLabel() override { calls << QStringLiteral("UpdateObserverLabel"); }
    void RefreshView() override { ++refreshes; }
    void ZoomTo(double ra1, double ra2, double dec1, double dec2) override
    {
        // Numbers are written with arg's default of six significant digits, so 123.45678 appears
        // as 123.457 in the expected text.
        calls << QStringLiteral("ZoomTo:%1,%2,%3,%4").arg(ra1).arg(ra2).arg(dec1).arg(dec2);
    }
    void SetViewtoMeridian() override { calls << QStringLiteral("SetViewtoMeridian"); }
    void SetViewtoBeam() override { calls << QStringLiteral("SetViewtoBeam"); }
    void PositionDomeView() override { calls << QStringLiteral("PositionDomeView"); }
    void SetFixedTime() override { calls << QStringLiteral("SetFixedTime"); }
    void setPickerDate(double dateTime) override { pickerDate = dateTime; }
    bool ShowLocalTime() const override { return localTime; }
    double ObserverTimeZone() const override { return observerZone; }
    QImage mapPicture(bool withBeam, double lmstHours) override
    {
        // The arguments of the latest request are kept so a test can check them; they do not
        // affect the picture returned.
        lastWithBeam = withBeam;
        lastLmst = lmstHours;
        return map;
    }
    QImage domePicture() override { return dome; }
    void optionChecksChanged() override { ++checkUpdates; }
};
