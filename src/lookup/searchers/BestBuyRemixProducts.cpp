#include "BestBuyRemix.h"

#include "Dictionary.h"
#include "ExtensionDate.h"
#include "GlobalMethods.h"
#include "XMLData.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

// The product reader of the Best Buy client: a fixed vocabulary of element names, of which 53 fill
// the record, 286 are known and passed over, and any other is noted as unrecognised (copied to the
// clipboard for the developer while debugging is on and Alt is held).

namespace {

#ifdef Q_OS_WIN
const QString kLineEnd = QStringLiteral("\r\n");
#else
const QString kLineEnd = QStringLiteral("\n");
#endif
const QString kPlotMarker = QStringLiteral("--- Plot ---");

double leadingNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const double value = match.captured(0).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}


// What one field element offers: its text, or the one group built from its first child.
struct FieldValue {
    QString text;
    QList<Dictionary> groups;
};

struct ProductState {
    TK3Record& record;
    QHash<QString, QString> pictures; // lower-case element name -> address
};

using FieldRow = void (*)(ProductState&, const QString& name, const FieldValue&);

QString groupText(const Dictionary& group, const char* name)
{
    return group.value(QString::fromLatin1(name)).toString();
}

const QHash<QString, FieldRow>& fieldTable()
{
    static const QHash<QString, FieldRow> table = [] {
        QHash<QString, FieldRow> t;
        const auto add = [&t](const char* name, FieldRow row) { t.insert(QString::fromLatin1(name).toLower(), row); };
        add("modelNumber", [](ProductState& s, const QString&, const FieldValue& v) { s.record.MPN = v.text; });
        add("name", [](ProductState& s, const QString&, const FieldValue& v) { s.record.Title = v.text; });
        add("sku", [](ProductState& s, const QString&, const FieldValue& v) { s.record.SKU = v.text; });
        add("upc", [](ProductState& s, const QString&, const FieldValue& v) { s.record.UPC = v.text; });
        add("color", [](ProductState& s, const QString&, const FieldValue& v) { s.record.EditElectronics().z_HardwareMainColor = v.text; });
        add("depth", [](ProductState& s, const QString&, const FieldValue& v) { s.record.EditElectronics().z_HardwareDimLength = v.text; });
        add("description", [](ProductState& s, const QString&, const FieldValue& v) {
            s.record.EditMovie().z_MovieFeatures = v.text;
            s.record.EditElectronics().z_HardwareFeatures = v.text;
            s.record.EditSoftware().z_SoftwareFeatures = v.text;
            s.record.EditVideoGame().z_VideoGameFeatures = v.text;
        });
        add("format", [](ProductState& s, const QString&, const FieldValue& v) { s.record.MediaFormat = v.text; });
        add("height", [](ProductState& s, const QString&, const FieldValue& v) { s.record.EditElectronics().z_HardwareDimHeight = v.text; });
        add("longDescription", [](ProductState& s, const QString&, const FieldValue& v) { s.record.Summary = v.text; });
        add("manufacturer", [](ProductState& s, const QString&, const FieldValue& v) {
            s.record.EditBook().z_BookPublisher = v.text;
            s.record.EditElectronics().z_HardwareManufacturer = v.text;
            s.record.EditMovie().z_MovieStudio = v.text;
            s.record.EditMusic().z_MusicLabel = v.text;
            s.record.EditSoftware().z_SoftwarePublisher = v.text;
            s.record.EditVideoGame().z_VideoGamePublisher = v.text;
        });
        add("releaseDate", [](ProductState& s, const QString&, const FieldValue& v) {
            const QDateTime date = ExtensionDate::ParseTimeStampQOZ(v.text);
            s.record.EditElectronics().z_HardwareReleased = date;
            s.record.EditBook().z_BookReleasePublication = date;
            s.record.EditMiscellaneous().z_MiscellaneousItemsReleased = date;
            s.record.EditMovie().z_MovieReleaseHome = date;
            s.record.EditMusic().z_MusicReleaseAgain = date;
            s.record.EditSoftware().z_SoftwareReleased = date;
            s.record.EditVideoGame().z_VideoGameReleased = date;
        });
        add("shortDescription", [](ProductState& s, const QString&, const FieldValue& v) {
            if (s.record.Summary.isEmpty())
                s.record.Summary = v.text;
        });
        add("weight", [](ProductState& s, const QString&, const FieldValue& v) { s.record.EditElectronics().z_HardwareDimWeight = v.text; });
        add("width", [](ProductState& s, const QString&, const FieldValue& v) { s.record.EditElectronics().z_HardwareDimWidth = v.text; });
        add("regularPrice", [](ProductState& s, const QString&, const FieldValue& v) {
            s.record.NewValue = leadingNumber(v.text);
        });
        for (const char* picture : {"alternateViewsImage", "angleImage", "backViewImage", "image", "largeFrontImage",
                                    "largeImage", "leftViewImage", "mediumImage", "rightViewImage", "thumbnailImage",
                                    "topViewImage"})
            add(picture, [](ProductState& s, const QString& name, const FieldValue& v) {
                if (!v.text.isEmpty())
                    s.pictures.insert(name.toLower(), v.text);
            });
        add("url", [](ProductState& s, const QString&, const FieldValue& v) { s.record.URL = v.text; });
        add("albumLabel", [](ProductState& s, const QString&, const FieldValue& v) { s.record.EditMusic().z_MusicLabel = v.text; });
        add("albumTitle", [](ProductState& s, const QString&, const FieldValue& v) {
            if (s.record.Title.isEmpty())
                s.record.Title = v.text;
        });
        add("artistName", [](ProductState& s, const QString&, const FieldValue& v) { s.record.EditMusic().z_MusicArtist = v.text; });
        add("genre", [](ProductState& s, const QString&, const FieldValue& v) { s.record.Genre = v.text; });
        add("originalReleaseDate", [](ProductState& s, const QString&, const FieldValue& v) {
            s.record.EditMusic().z_MusicReleaseOriginal = ExtensionDate::ParseTimeStampQOZ(v.text);
        });
        add("aspectRatio", [](ProductState& s, const QString&, const FieldValue& v) { s.record.EditMovie().z_MovieAspectRatio = v.text; });
        for (const char* credits : {"cast", "crew"})
            add(credits, [](ProductState& s, const QString&, const FieldValue& v) {
                for (const Dictionary& group : v.groups)
                    s.record.Credits << TK3RecordCredits(groupText(group, "name"), groupText(group, "role"));
            });
        add("lengthInMinutes", [](ProductState& s, const QString&, const FieldValue& v) {
            const double minutes = leadingNumber(v.text);
            s.record.EditMovie().z_MovieDuration = qint64(std::clamp(std::trunc(minutes), -1e15, 1e15));
        });
        add("mpaaRating", [](ProductState& s, const QString&, const FieldValue& v) { s.record.EditMovie().z_MovieContentRating = v.text; });
        add("plot", [](ProductState& s, const QString&, const FieldValue& v) {
            if (s.record.Summary.isEmpty())
                s.record.Summary = kLineEnd + kLineEnd + kPlotMarker + kLineEnd + v.text;
        });
        add("studio", [](ProductState& s, const QString&, const FieldValue& v) { s.record.EditMovie().z_MovieStudio = v.text; });
        add("theatricalReleaseDate", [](ProductState& s, const QString&, const FieldValue& v) {
            s.record.EditMovie().z_MovieReleaseTheatre = ExtensionDate::ParseTimeStampQOZ(v.text);
        });
        add("esrbRating", [](ProductState& s, const QString&, const FieldValue& v) { s.record.EditVideoGame().z_VideoGameESRB = v.text; });
        add("numberOfPlayers", [](ProductState& s, const QString&, const FieldValue& v) {
            s.record.EditVideoGame().z_VideoGameNumberPlayers = v.text;
        });
        add("onlinePlay", [](ProductState& s, const QString&, const FieldValue&) {
            s.record.EditVideoGame().z_VideoGameMultiplayerMode = QStringLiteral("Online");
        });
        add("platform", [](ProductState& s, const QString&, const FieldValue& v) { s.record.EditVideoGame().z_VideoGamePlatform = v.text; });
        add("batteryLifeMin", [](ProductState& s, const QString&, const FieldValue& v) {
            s.record.AdditionalValues << TK3RecordAdditionalValue(QStringLiteral("Battery Life (min)"), v.text);
        });
        add("displayType", [](ProductState& s, const QString&, const FieldValue& v) {
            s.record.AdditionalValues << TK3RecordAdditionalValue(QStringLiteral("Display Type"), v.text);
        });
        add("driveCapacityGb", [](ProductState& s, const QString&, const FieldValue& v) {
            s.record.AdditionalValues << TK3RecordAdditionalValue(QStringLiteral("Drive Capacity (GB)"), v.text);
        });
        add("driveConnectivity", [](ProductState& s, const QString&, const FieldValue& v) {
            s.record.AdditionalValues << TK3RecordAdditionalValue(QStringLiteral("Drive Connectivity"), v.text);
        });
        add("lcdScreenSizeIn", [](ProductState& s, const QString&, const FieldValue& v) {
            s.record.AdditionalValues << TK3RecordAdditionalValue(QStringLiteral("LCD Screen Size (inches)"), v.text);
        });
        add("scannerType", [](ProductState& s, const QString&, const FieldValue& v) {
            s.record.AdditionalValues << TK3RecordAdditionalValue(QStringLiteral("Scanner Type"), v.text);
        });
        add("languageOptions", [](ProductState& s, const QString&, const FieldValue& v) {
            QStringList languages;
            for (const Dictionary& group : v.groups)
                languages << groupText(group, "language");
            s.record.Languages = languages.join(QStringLiteral(", "));
        });
        add("subtitleLanguages", [](ProductState& s, const QString&, const FieldValue& v) {
            s.record.EditMovie().z_MovieSubtitleLanguages = v.text;
        });
        return t;
    }();
    return table;
}

const QSet<QString>& skippedNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char* name : {
            "active", "activeUpdateDate", "bestBuyItemId", "bestSellingRank", "bundledIn", "categoryPath", "class",
            "classId", "collection", "department", "departmentId", "itemUpdateDate", "listingId", "lists",
            "marketplace", "members", "new", "productId", "salesRankLongTerm", "salesRankMediumTerm",
            "salesRankShortTerm", "secondaryMarket", "sellerId", "source", "startDate", "subclass", "subclassId",
            "type", "accessories", "condition", "customerReviewAverage", "customerReviewCount", "details", "digital",
            "features", "frequentlyPurchasedWith", "includedItemList", "longDescriptionHtml", "preowned",
            "productTemplate", "quantityLimit", "relatedProducts", "shortDescriptionHtml", "warrantyLabor",
            "warrantyParts", "dollarSavings", "offers", "onSale", "priceRestriction", "percentSavings",
            "lowPriceGuarantee", "priceUpdateDate", "priceWithPlan", "salePrice", "freeShipping",
            "friendsAndFamilyPickup", "homeDelivery", "inStoreAvailability", "inStoreAvailabilityText",
            "inStoreAvailabilityTextHtml", "inStoreAvailabilityUpdateDate", "inStorePickup", "onlineAvailability",
            "onlineAvailabilityText", "onlineAvailabilityTextHtml", "onlineAvailabilityUpdateDate", "orderable",
            "shipping", "shippingCost", "shippingWeight", "specialOrder", "accessoriesImage", "energyGuideImage",
            "remoteControlImage", "spin360Url", "addToCartUrl", "cjAffiliateAddToCartUrl", "cjAffiliateUrl",
            "mobileUrl", "buybackPlans", "protectionPlanDetails", "protectionPlanHighPrice",
            "protectionPlanLowPrice", "protectionPlans", "protectionPlanTerm", "protectionPlanType", "artistId",
            "parentalAdvisory", "plotHtml", "softwareAge", "softwareGrade", "tradeInValue", "builtInDigitalCamera",
            "carrierPlan", "deviceManufacturer", "earlyTerminationFees", "mms", "mobileOperatingSystem",
            "serviceProvider", "bluetoothEnabled", "bluRayPlayer", "analogAudioInputs", "audioOutputs", "avOutputs",
            "bdLive", "brightnessLumens", "brightnessLux", "builtForBluRay", "builtInPlayer", "cdRRwCompatible",
            "channelLabeling", "clock", "coaxialDigitalAudioOutputs", "combFilter", "componentVideoInputs",
            "componentVideoOutputs", "compositeVideoInputs", "compositeVideoOutputs", "contrastRatio",
            "depthWithoutStandIn", "depthWithStandIn", "digitalAudioInputs", "digitalAudioOutputs", "digitalOutputs",
            "digitalTuner", "discCapacity", "dolbyDigitalDecoder", "dvdPlayer", "dviInputs", "dviOutputs",
            "dynamicContrastRatio", "ethernetPort", "fiveOneChannelInput", "fiveOneChannelOutput",
            "frontPanelAvInputs", "frontSurroundPowerPerChannel", "hdmiInputs", "hdmiOutputs", "hdRadioCompatible",
            "hdRadioReady", "hdtvCompatibility", "headphoneJacks", "heightWithoutStandIn", "heightWithStandIn",
            "ieee1394FirewirePort", "instantContent", "internetConnectable", "iphoneAccessory", "ipodConnection",
            "ipodDock", "ipodReady", "maximumOutputResolution", "maximumPowerHandling",
            "maximumResolutionHorizontalPx", "maximumResolutionVerticalPx", "mediaCardSlot", "mediaPort",
            "mountBracketVesaPattern", "mp3PlaybackCapability", "multiroomCapability", "numberOfChannels",
            "numberOfSpeakers", "onScreenDisplay", "opticalDigitalAudioOutputs", "pcInputs", "peakPowerHandling",
            "phonoInputs", "pictureInPicture", "playbackFormats", "playerType", "preampOutputs",
            "productAspectRatio", "rearSurroundPowerPerChannel", "remoteControlType", "rfAntennaInputs",
            "satelliteRadioReady", "screenRefreshRateHz", "screenSizeClassIn", "screenSizeIn", "sdCardSlot",
            "shelfSystemType", "simulatedSurround", "sixOneChannelInput", "sleepTimer", "smartCapable",
            "soundLeveler", "soundType", "speakerAbSwitching", "speakerLocation", "stationPresets",
            "subwooferPowerWatts", "subwooferSizeIn", "surroundSoundDecoders", "sVideoInputs", "sVideoOutputs",
            "threeDPassThrough", "threeDReady", "totalHarmonicDistortion", "totalReceiverPower",
            "totalSystemPowerWatts", "tvType", "usbPort", "vChip", "verticalResolution", "videoUpConversion",
            "wattsPerChannel", "wifiBuiltIn", "wifiReady", "wirelessSubwoofer", "cabinetSideColor", "capacityCuFt",
            "childLock", "controlLocation", "controlType", "energyConsumptionKwhPerYear", "energyStarQualified",
            "estimatedYearlyOperatingCosts", "interiorLight", "sabbathMode", "capacityFreezerCuFt",
            "capacityFreshFoodCuFt", "counterDepth", "depthIncludingHandlesIn", "depthLessDoorIn",
            "depthWithDoorOpenIn", "depthWithoutHandlesIn", "dispenserColor", "doorHandleColor", "doorOpenAlarm",
            "factoryInstalledIceMaker", "gallonDoorStorage", "heightToTopOfDoorHingeIn",
            "heightToTopOfRefrigeratorIn", "humidityControlledCrisper", "shelfConstruction", "style",
            "surfaceFinish", "temperatureControlType", "thruTheDoorIceDispenser", "thruTheDoorWaterDispenser",
            "waterFilterLocation", "waterFilterModelNumber", "waterFiltration",
            "waterFiltrationReplacementIndicatorLight", "agitatorType", "automaticTemperatureControl",
            "bleachDispenser", "compactDesign", "customSettings", "cycleDescriptions", "delayedStart",
            "delicateCycle", "drumAndInteriorFinish", "dryingRack", "endOfCycleSignal", "extraDelicateCycle",
            "fabricDispenser", "handWashCycle", "highEfficiency", "ledButtons", "lintFilterLight", "loadAccess",
            "moistureSensor", "noiseReduction", "numberOfCycles", "numberOfWashCycles", "permanentPressCycle",
            "powerSource", "powerSourceRatings", "preWashDispenser", "reversibleDoorHinge", "sanitationAllergyCycle",
            "secondRinse", "stackable", "steam", "touchPadControls", "vibrationReduction", "waterEfficiency",
            "fulfilledBy", "mediaCount", "monoStereo", "studioLive", "additionalFeatures", "videoChapters",
            "videoLanguages", "screenFormat",
             })
            set.insert(QString::fromLatin1(name).toLower());
        return set;
    }();
    return names;
}

// The eleven picture elements, the most wanted first.
const char* const kPicturePreference[] = {"largeFrontImage", "alternateViewsImage", "angleImage", "backViewImage",
                                          "largeImage", "leftViewImage", "rightViewImage", "topViewImage",
                                          "image", "mediumImage", "thumbnailImage"};

bool sameName(const char* a, const char* b)
{
    return QString::fromUtf8(a).compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

bool isText(const pugi::xml_node& node)
{
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

FieldValue readField(const pugi::xml_node& field)
{
    FieldValue value;
    const pugi::xml_node first = field.first_child();
    if (isText(first)) {
        value.text = QString::fromUtf8(first.value());
    } else if (first.type() == pugi::node_element && first.first_child()) {
        // A nested element: one group from the first child only, a name per grandchild that has
        // content of its own.
        Dictionary group;
        for (pugi::xml_node child = first.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_element && child.first_child())
                group.insert(QString::fromUtf8(child.name()), QString::fromUtf8(child.first_child().value()));
        }
        value.groups << group;
    }
    return value;
}

} // namespace

double BestBuyRemix::LeadingNumber(const QString& text)
{
    return leadingNumber(text);
}

void BestBuyRemix::ParseProductSearch(const std::shared_ptr<pugi::xml_document>& document)
{
    pugi::xml_node products;
    const pugi::xml_node root = document->document_element();
    if (sameName(root.name(), "products"))
        products = root;
    const auto attribute = [&products](const char* name, const char* fallback) {
        const QString value = QString::fromUtf8(products.attribute(name).value());
        return value.isEmpty() ? QString::fromLatin1(fallback) : value;
    };
    // Whole counters, truncated towards zero and kept inside what a 64-bit integer holds.
    const auto whole = [](double number) { return qint64(std::clamp(std::trunc(number), -9e18, 9e18)); };
    CurrentPage = whole(LeadingNumber(attribute("currentPage", "1")));
    TotalPages = whole(LeadingNumber(attribute("totalPages", "1")));
    ResultFrom = whole(LeadingNumber(attribute("from", "1")));
    ResultTo = whole(LeadingNumber(attribute("to", "1")));
    ResultTotal = whole(LeadingNumber(attribute("total", "1")));
    LastQueryTime = LeadingNumber(attribute("queryTime", "1"));
    LastTotalTime = LeadingNumber(attribute("totalTime", "1"));
    LastRequestURL = attribute("canonicalUrl", "");
    if (!products)
        return;
    // The request asks for no count: the first hundred products are read, those without a title
    // among them dropped. Counting only the kept ones would read every product of an answer of
    // titleless ones in full.
    qsizetype read = 0;
    for (pugi::xml_node child = products.first_child(); child && read < SearcherHelpers::kMostHitsPerAnswer;
         child = child.next_sibling()) {
        if (child.type() != pugi::node_element || !sameName(child.name(), "product"))
            continue;
        ++read;
        if (std::shared_ptr<TK3Record> record = ReadProduct(XMLNodeRef(document, child)))
            SearchResults << record;
    }
}

std::shared_ptr<TK3Record> BestBuyRemix::ReadProduct(const XMLNodeRef& product)
{
    const XMLData data(product);
    const QString productClass = data.GetHTMLDecodedString(QStringLiteral("class"), QString());
    const QString type = data.GetHTMLDecodedString(QStringLiteral("type"), QString());
    auto record = std::make_shared<TK3Record>(BestBuyType2TK3Type(productClass, type));
    ProductState state{*record, {}};
    QStringList unrecognised;
    const QHash<QString, FieldRow>& table = fieldTable();
    for (pugi::xml_node field = product.node().first_child(); field; field = field.next_sibling()) {
        if (field.type() != pugi::node_element || !field.first_child())
            continue;
        const FieldValue value = readField(field);
        if (isText(field.first_child()) && value.text.isEmpty())
            continue;
        const QString name = QString::fromUtf8(field.name());
        const QString folded = name.toLower();
        if (const auto row = table.constFind(folded); row != table.constEnd())
            (*row)(state, name, value);
        else if (!skippedNames().contains(folded))
            unrecognised << name;
    }

    if (record->Title.trimmed().isEmpty())
        return nullptr;
    // The developer's aid for growing the vocabulary: never touches the user's clipboard unless
    // debugging is on.
    if (GlobalMethods::DebuggingEnabledQOZ() && !unrecognised.isEmpty()
        && (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier)) {
        unrecognised.sort();
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(unrecognised.join(kLineEnd));
    }
    QString summary = record->Summary.toString().trimmed();
    if (summary.left(kPlotMarker.size()).compare(kPlotMarker, Qt::CaseInsensitive) == 0) {
        const QString rest = summary.mid(kPlotMarker.size());
        const qsizetype next = rest.indexOf(kPlotMarker, 0, Qt::CaseInsensitive);
        summary = (next < 0 ? rest : rest.left(next)).trimmed();
    }
    record->Summary = summary;
    if (!state.pictures.isEmpty()) {
        for (const char* name : kPicturePreference) {
            const auto picture = state.pictures.constFind(QString::fromLatin1(name).toLower());
            if (picture != state.pictures.constEnd()) {
                record->ArtworkURL = *picture;
                break;
            }
        }
    }
    return record;
}

qint64 BestBuyRemix::BestBuyType2TK3Type(const QString& productClass, const QString& type)
{
    static const char* const electronics[] = {
        "MP3 Accessories", "Headphones-mp3 Spkrs", "Networking", "Computer Accessories", "Desk Top Computers",
        "Input Devices", "Mobile Computing", "Cd-dvdrw Drives", "Mp-3 Devices", "Mobile Comp. Access.",
        "Mht Audio Accessory", "Computer Printers", "Laser Printers", "Hard Drives", "HT Mounts",
        "Game Peripherals", "Car Stereo", "Monitors", "AT&T Hardware", "Satellite Radio Hdwe"};
    const auto is = [](const QString& text, const char* value) {
        return text.compare(QLatin1String(value), Qt::CaseInsensitive) == 0;
    };
    if (is(type, "HardGood")) {
        for (const char* name : electronics) {
            if (is(productClass, name))
                return TK3Record::KindElectronics;
        }
        return is(productClass, "Books And Magazines") ? TK3Record::KindBook : TK3Record::KindMiscellaneous;
    }
    if (is(type, "Movie"))
        return TK3Record::KindMovie;
    if (is(type, "Music"))
        return TK3Record::KindMusic;
    if (is(type, "Software"))
        return is(productClass, "PC Gaming") ? TK3Record::KindVideoGame : TK3Record::KindSoftware;
    if (is(type, "Game"))
        return TK3Record::KindVideoGame;
    return TK3Record::KindMiscellaneous;
}
