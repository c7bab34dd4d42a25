#include "ccMovieDetails.h"

namespace {

using K = ItemDetailsContainer::ControlKind;

// The controls in the order the pane makes them: kind, name, set index, left, top, width,
// height, tab index, caption or hint, field written, suggestion list, digits. The combo boxes
// stand in the order their suggestion lists are filled, which the preparation's markers follow.
const std::vector<ItemDetailsContainer::ControlSpec>& ccMovieDetailsControls()
{
    static const std::vector<ItemDetailsContainer::ControlSpec> table = {
    {K::Caption, "lblSmallInfo", 1, 20, 62, 254, 14, 4, "Cinematographer"},
    {K::Text, "txtCinematographer", -1, 20, 80, 254, 22, 5, "", "z_MovieCinematographer"},
    {K::Caption, "lblSmallInfo", 3, 20, 178, 253, 14, 13, "Subtitle Languages"},
    {K::Caption, "lblSmallInfo", 5, 20, 228, 253, 14, 17, "Features"},
    {K::Text, "txtFeatures", -1, 20, 246, 253, 22, 18, "", "z_MovieFeatures"},
    {K::Caption, "lblSmallInfo", 7, 285, 178, 254, 14, 15, "Audio Format"},
    {K::Caption, "lblSmallInfo", 8, 20, 128, 253, 14, 7, "Picture Format"},
    {K::Caption, "lblSmallInfo", 12, 285, 128, 80, 14, 9, "Aspect Ratio"},
    {K::Caption, "lblSmallInfo", 13, 377, 128, 80, 14, 11, "Video Format"},
    {K::Choice, "popVideoFormat", -1, 377, 146, 80, 20, 12, "NTSC|PAL", "z_MovieVideoFormat"},
    {K::Caption, "lblSmallInfo", 14, 20, 280, 253, 14, 25, "ISBN"},
    {K::Text, "txtISBN", -1, 20, 298, 253, 22, 26, "", "ISBN"},
    {K::Combo, "cmbStudio", -1, 20, 30, 253, 20, 1, "", "z_MovieStudio", "Movie Studios"},
    {K::Combo, "cmbPictureFormat", -1, 20, 146, 253, 20, 8, "", "z_MoviePictureFormat", "Movie Picture Formats"},
    {K::Combo, "cmbAspectRatio", -1, 285, 146, 80, 20, 10, "", "z_MovieAspectRatio", "Movie Aspect Ratios"},
    {K::Combo, "cmbLanguagesSubtitle", -1, 20, 196, 253, 20, 14, "", "z_MovieSubtitleLanguages", "Movie Subtitle Languages"},
    {K::Combo, "cmbAudioFormat", -1, 285, 196, 254, 20, 16, "", "z_MovieAudioFormat", "Movie Audio Formats"},
    {K::Caption, "lblSmallInfo", 4, 285, 12, 254, 14, 2, "Director"},
    {K::Text, "txtDirector", -1, 285, 30, 254, 22, 3, "", "z_MovieDirector"},
    {K::Caption, "lblSmallInfo", 6, 20, 12, 253, 14, 0, "Studio"},
    {K::Caption, "lblSmallInfo", 9, 285, 228, 112, 14, 19, "Content Rating"},
    {K::Caption, "lblSmallInfo", 10, 409, 228, 34, 14, 21, "Discs"},
    {K::Digits, "txtDiscCount", -1, 409, 246, 34, 22, 22, "", "z_MovieDiscCount", "", 3},
    {K::Caption, "lblSmallInfo", 11, 454, 228, 85, 14, 23, "Region Code"},
    {K::Combo, "cmbContentRating", -1, 285, 246, 112, 20, 20, "", "z_MovieContentRating", "Movie Ratings"},
    {K::Separator, "Separator1", -1, 20, 112, 519, 4, 6},
    {K::Combo, "cmbRegionCode", -1, 455, 246, 84, 20, 27, "", "z_MovieRegionCode", "Movie Region Codes"},
    };
    return table;
}

} // namespace

ccMovieDetails::ccMovieDetails(QWidget* parent)
    : ItemDetailsContainer(parent, QStringLiteral("ccMovieDetails"), 559, 340, ccMovieDetailsControls())
{
    const QString marker = QStringLiteral("ccMovieDetails.PerformPrepareWindow.");
    QStringList afterEachList;
    for (const char* step : {"1", "2", "3", "4", "5", "6", "Post"})
        afterEachList.append(marker + QLatin1String(step));
    SetPrepareMarkersQOZ(marker + QStringLiteral("Pre"), afterEachList);
}
