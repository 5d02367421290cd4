// Fills the keys of an enrollment record from their sources. It never fails as a whole: what cannot be read is logged
// and stays empty. A gatherer serves one record on one thread, which has entered a COM apartment before `execute`.
//
// Each group of sources has a source file of its own, so that a DLL that only wants the SKU links no more than that.
#pragma once

#include "DataGatherer/FlatMap.h"
#include "DataGatherer/QvRegAPI.h"
#include "DataGatherer/QvUtilAPI.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ProductSubscription;

namespace Quillet {

class DataGatherer {
public:
    DataGatherer(std::shared_ptr<QvRegAPI> registry, std::shared_ptr<QvUtilAPI> utility) noexcept
        : registry_(std::move(registry)), utility_(std::move(utility))
    {}
    virtual ~DataGatherer() = default;

    // `out` becomes every requested key, and those that a source fills along with one. The result is always 0.
    int execute(const std::vector<std::wstring>& keys, FlatMap& out);

    // The SKU that the registry records, else the one in the partner's INI file. Without either, `sku` stays as it is.
    void _getSubscriptionSKUData(std::wstring& sku);

private:
    static constexpr wchar_t kLogSource[] = L"Quillet/DataGatherer";
    static constexpr wchar_t kQueryParamsKey[] = L"SOFTWARE\\Velcor\\KVX\\AppInfo\\Substitute\\QueryParams\\";

    bool _isRequested(std::wstring_view key) const { return std::ranges::find(keys_, key) != keys_.end(); }

    // DataGatherer.cpp
    void _gatherAll();
    void _getMachineID();
    void _gatherOSData();
    void _getUILcid();
    static void _reportAll(const FlatMap& data);

    // DataGathererCohort.cpp
    static bool _getCohortData(std::wstring& cohortId, std::wstring& cohortName);
    static bool _parseCohortData(const std::wstring& text, std::wstring& cohortId, std::wstring& cohortName);

    // DataGathererRegistry.cpp
    bool _readText(const wchar_t* path, const wchar_t* valueName, std::wstring& out);
    bool _getSZRegKeyValue(const wchar_t* path, const wchar_t* valueName, std::wstring& out);
    void _getSubscriptionIPTData(std::wstring& out);
    void _getSubscriptionEULADate();
    bool _getCultureFromRegistry(std::wstring& out);
    void _gatherVersions();

    // DataGathererSku.cpp
    std::wstring _getPartnerSKU();
    std::wstring _getBuildKey();
    static bool _getProgramFilesPath(std::wstring& path);

    // DataGathererSubscription.cpp
    void _gatherSubscriptionData();
    std::wstring _getSubscriptionValue(const ProductSubscription& info, const std::wstring& key);
    static bool _getSubscriptionPropertyString(const ProductSubscription& info, const wchar_t* name, std::wstring& out);
    static std::wstring _getInstalledAppName();

    std::vector<std::wstring> keys_;
    FlatMap data_;
    std::shared_ptr<QvRegAPI> registry_;
    std::shared_ptr<QvUtilAPI> utility_;
};

} // namespace Quillet
