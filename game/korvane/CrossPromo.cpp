/*
 * Fetches a list of promoted games, stores their images on disk and shows them in turn on a
 * button. CheckCrossPromoLink starts the routine that gets the list, downloads the images one by
 * one and decodes the first. UpdateButton then picks a decoded entry, hands its index to the
 * button and decodes the following one. That index ties the parts together: it is the position in
 * cpResponses and cpData and the number in the file name, while -1 stands for the packaged
 * default. The button pulls texture, name and grid by index, animates the sheet itself and returns
 * the index on a tap.
 */
#include "game/korvane/CrossPromo.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Files.h"
#include "engine/platform/NativeBridge.h"
#include "engine/platform/Paths.h"
#include "engine/render/Texture.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextureImage.h"
#include "game/korvane/DeviceInfo.h"
#include "game/korvane/Korvane.h"
#include "game/korvane/TrackingManager.h"

namespace Korvane {

// ---- download into a file -------------------------------------------------------------------

ToFileDownloadHandler::ToFileDownloadHandler(std::filesystem::path file, std::size_t bufferSize)
    : filepath(std::move(file)), bufferSize_(bufferSize) {
    // From here on the earlier file of this name is gone, whether or not the new download
    // succeeds.
    std::error_code ec;
    std::filesystem::remove(filepath, ec);
    file_ = std::fopen(filepath.c_str(), "wb");
}

ToFileDownloadHandler::~ToFileDownloadHandler() {
    if (file_) std::fclose(file_);
}

bool ToFileDownloadHandler::ReceiveData(std::span<const std::uint8_t> chunk) {
    // CompleteContent and Cancel both null file_, so a chunk that comes after either of them is
    // refused.
    if (chunk.empty() || !file_) return false;
    received += static_cast<int>(chunk.size());
    if (canceled) return true;
    // A short write, as on a full disk, gives false. The bytes are already counted in received by
    // then.
    return std::fwrite(chunk.data(), 1, chunk.size(), file_) == chunk.size();
}

void ToFileDownloadHandler::CompleteContent() {
    if (file_) {
        // fwrite only fills a buffer, so a full disk may not show before this flush. file_ is
        // nulled before Cancel runs, which keeps Cancel from closing it a second time.
        bool ok = std::fflush(file_) == 0;
        std::fclose(file_);
        file_ = nullptr;
        if (!ok) Cancel();
    }
}

// May be called more than once, and also after CompleteContent: a closed file is not closed again
// but is still deleted, and a missing one only sets ec.
void ToFileDownloadHandler::Cancel() {
    canceled = true;
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    std::error_code ec;
    std::filesystem::remove(filepath, ec);
}

// ---- the service ----------------------------------------------------------------------------

std::string CrossPromo::PromoFileName(int index) {
    // Index 0 carries no number, so the names run data.bin, data1.bin, data2.bin.
    return std::string(PROMO_DATA_NAME) + (index == 0 ? "" : std::to_string(index)) + PROMO_DATA_EXT;
}

std::filesystem::path CrossPromo::PromoFile(int index) {
    return Engine::Paths::PersistentDataFolder() / PROMO_DIR / PromoFileName(index);
}

// Derives the sheet's grid from the texture size and the cell size. Does nothing until both the
// texture and the response are there, so it has to run after the decode.
void CrossPromo::UpdateCrossPromoImageInfo(CrossPromoData& data) {
    if (!data.texture || !data.response) return;
    data.textureSize = {static_cast<float>(data.texture->width()), static_cast<float>(data.texture->height())};
    const std::string& resolution = data.response->resolution;
    if (!resolution.empty()) {
        // Cells are square, so only the part before the "x" counts: "128x128" gives 128. Without
        // an "x" the whole string is taken.
        std::string head = resolution.substr(0, resolution.find('x'));
        try {
            size_t used = 0;
            int cell = std::stoi(head, &used);
            // stoi stops at the first non-digit, so the length check turns down a head such as
            // "12a". Text that is no number throws and is swallowed; in both cases cellSize keeps
            // its value, 256 unless set before.
            if (used == head.size() && cell > 0) data.cellSize = cell;
        } catch (const std::exception&) {
        }
    }
    // A 1024 by 512 texture with 256 cells gives 4 by 2. Fractions stay here and are rounded in
    // CrossPromoButton::SetContent.
    data.gridSize = {data.textureSize.x / data.cellSize, data.textureSize.y / data.cellSize};
}

// Parsing and decoding are put in separate frames to spread the work. A failure in either leaves
// its half empty, and HasDefaultCrossPromo then reports false.
Engine::Routine CrossPromo::LoadDefaultData() {
    if (auto text = Engine::ReadAssetText(DEFAULT_DATA_PATH); text && !text.Value().empty()) {
        try {
            defaultData.response = SDK::CrossPromoResponse::FromJson(SDK::ParseJson(text.Value()));
        } catch (const std::exception& e) {
            Logger::Error(e.what());
        }
    }
    co_await Engine::NextFrame();
    if (auto bytes = Engine::ReadAssetBytes(DEFAULT_IMAGE_PATH); bytes && !bytes.Value().empty()) {
        defaultData.texture = Engine::Texture::Decode(bytes.Value(), DEFAULT_IMAGE_PATH);
    }
    co_await Engine::NextFrame();
    UpdateCrossPromoImageInfo(defaultData);
}

void CrossPromo::CheckCrossPromoLink(std::shared_ptr<GameInfo> gameInfo) {
    // The flag is set before the routine starts and cleared at its end, so a call made while
    // images are still downloading is dropped. Two runs at once would write the same files and
    // cpData.
    if (checking_ || !gameInfo) return;
    checking_ = true;
    StartRoutine(CheckingCrossPromoURL(std::move(gameInfo)));
}

Engine::Routine CrossPromo::CheckingCrossPromoURL(std::shared_ptr<GameInfo> gameInfo) {
    auto& device = SDK::DeviceInfo::Instance();
    SDK::CrossPromoRequest body{device.KVUID(), device.Platform(), KorvaneSDK::PackageId()};
    auto request = Utils::GetRequest(gameInfo->ApiBase() + PROMO_API, "POST", &gameInfo->korvaneToken,
                                     Utils::GetBodyRawFromSerializeClass(body.ToJson()), 5);
    co_await Send(request);
    if (request->isNetworkError() || request->isHttpError()) {
        Logger::RequestError(*request, "Error: " + request->error(), TAG);
    } else if (request->responseCode() == 200) {
        try {
            // Parsed before it is saved, so that only a readable answer is stored. An unreadable
            // one clears the stored copy too, which leaves the fallback below nothing to read.
            cpResponses = SDK::GetCrossPromoArray(request->text());
            OfflineData::SetString(SaveString::PROMO_SAVE, request->text());
        } catch (const std::exception& e) {
            Logger::Important(e.what(), "[CROSSPROMOTE]");
            cpResponses.reset();
            OfflineData::ClearKey(SaveString::PROMO_SAVE);
        }
    }
    // After a failed request a list still in memory is used again; only without one is the saved
    // text read.
    if (!cpResponses || cpResponses->empty()) {
        std::string stored = OfflineData::GetString(SaveString::PROMO_SAVE, "");
        if (!stored.empty()) {
            try {
                cpResponses = SDK::GetCrossPromoArray(stored);
            } catch (const std::exception& e) {
                Logger::Important(e.what(), "[CROSSPROMOTE]");
                cpResponses.reset();
                OfflineData::ClearKey(SaveString::PROMO_SAVE);
            }
        }
    }
    // This gives up the service's share of the textures. A button showing one holds its own
    // shared_ptr and can go on drawing it.
    for (auto& d : cpData) d.Dispose();
    cpData.clear();
    if (cpResponses && !cpResponses->empty()) {
        // Installed games must go before the loop, because the position in the list becomes both
        // the cpData slot and the file number; a later removal would shift entries away from their
        // images.
        std::erase_if(*cpResponses, [](const SDK::CrossPromoResponse& r) { return KorvaneSDK::IsAppInstalled(r.bundleId); });
        std::error_code ec;
        std::filesystem::create_directories(Engine::Paths::PersistentDataFolder() / PROMO_DIR, ec);
        for (size_t i = 0; i < cpResponses->size(); ++i) {
            CrossPromoData data;
            data.response = (*cpResponses)[i];
            // The entry is listed before its image arrives. Until a texture is decoded,
            // UpdateButton passes over it.
            cpData.push_back(std::move(data));
            if (!(*cpResponses)[i].imageLink.empty()) {
                co_await DownloadingPromoAsset((*cpResponses)[i].imageLink, static_cast<int>(i));
            }
            co_await Engine::NextFrame();
        }
        // UpdateButton decodes ahead only after finding a decoded entry, so this first decode is
        // what sets the rotation going.
        if (!cpData.empty()) PreloadingImage(0);
    }
    checking_ = false;
}

Engine::Routine CrossPromo::DownloadingPromoAsset(std::string url, int index) {
    auto request = Engine::WebRequest::Get(url);
    auto handler = std::make_shared<ToFileDownloadHandler>(PromoFile(index), RECEIVE_BUFFER);
    request->downloadHandler = handler;
    request->timeout = 30;
    co_await Send(request);
    // An error status can come with a body that the handler has already written out, so the file
    // is deleted here.
    if (request->isNetworkError() || request->isHttpError()) {
        Logger::RequestError(*request, request->error(), TAG);
        handler->Cancel();
    }
}

// Decodes a downloaded file within the call. When the file is missing or unreadable the texture
// stays null, which UpdateButton takes as a reason to skip the entry.
void CrossPromo::PreloadingImage(int index) {
    if (index < 0 || index >= static_cast<int>(cpData.size())) return;
    auto file = PromoFile(index);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    auto texture = Engine::Texture::LoadFile(file);
    if (!texture) {
        Logger::Important("cannot show " + PromoFileName(index) + "; the promotion is skipped", "[CROSSPROMOTE]");
        return;
    }
    cpData[index].texture = std::move(texture);
    UpdateCrossPromoImageInfo(cpData[index]);
}

bool CrossPromo::HasTexture(int index) const {
    return index >= 0 && index < static_cast<int>(cpData.size()) && cpData[index].texture != nullptr;
}

// Out-of-range indexes are clamped rather than refused: with three entries, 7 gives entry 2. The
// empty check has to come first, since clamp needs an upper bound not below the lower one.
// HasTexture, in contrast, answers false for such an index.
const CrossPromo::CrossPromoData* CrossPromo::Entry(int index) const {
    if (index == -1) return &defaultData;
    if (cpData.empty()) return nullptr;
    return &cpData[std::clamp(index, 0, static_cast<int>(cpData.size()) - 1)];
}

std::shared_ptr<Engine::Texture> CrossPromo::GetTexture(int index) const {
    const CrossPromoData* e = Entry(index);
    return e ? e->texture : nullptr;
}

std::string CrossPromo::GetGameName(int index) const {
    const CrossPromoData* e = Entry(index);
    return e && e->response ? e->response->name : "";
}

Engine::Vec2 CrossPromo::GetGridSize(int index) const {
    const CrossPromoData* e = Entry(index);
    return e ? e->gridSize : Engine::Vec2{0, 0};
}

// Shows the next decoded promotion and moves the rotation on. With three entries, crossPromoIndex
// 1 and only entry 2 decoded, k becomes 2, the previously shown texture is released,
// crossPromoIndex becomes 0 and entry 0 is decoded for the next call.
void CrossPromo::UpdateButton(CrossPromoButton& button, bool) {
    if (!isEnableCP) {
        button.Hide();
        return;
    }
    int n = static_cast<int>(cpData.size());
    if (n > 0) {
        // The list may have become shorter since the last call; 5 with three entries wraps to 2.
        crossPromoIndex %= n;
        int k = -1;
        for (int step = 0; step < n; ++step) {
            int i = (crossPromoIndex + step) % n;
            if (cpData[i].texture) {
                k = i;
                break;
            }
        }
        if (k >= 0) {
            SendImpressionEvent(k);
            button.SetContent(k);
            // lastPromoIndex may stem from an earlier, longer list, hence the range check. The
            // release follows SetContent, when this button has already taken its new texture.
            if (lastPromoIndex >= 0 && lastPromoIndex < n && lastPromoIndex != k && cpData[lastPromoIndex].texture) {
                cpData[lastPromoIndex].Dispose();
            }
            lastPromoIndex = k;
            crossPromoIndex = (k + 1) % n;
            // With a single entry the next index is k itself, and there is nothing to decode
            // ahead.
            if (crossPromoIndex != k && !cpData[crossPromoIndex].texture) PreloadingImage(crossPromoIndex);
            return;
        }
    }
    // Reached when the list is empty or none of its entries is decoded.
    if (HasDefaultCrossPromo()) button.SetContent(-1);
    else button.Hide();
}

// Reports to the tracking manager and, if the entry names a link, requests it without waiting for
// the result. The default promotion is not reported. The dereference relies on entries getting
// their response before they enter cpData.
void CrossPromo::SendImpressionEvent(int index) {
    if (index == -1 || cpData.empty()) return;
    int i = std::clamp(index, 0, static_cast<int>(cpData.size()) - 1);
    auto& response = *cpData[i].response;
    if (auto* tracking = SDK::TrackingManager::Instance()) {
        tracking->SendCrossPromoEvent(EventsDef::IMPRESSION_CROSS_PROMO, response.campaignId);
    }
    if (cpResponses && !response.impressionLink.empty()) {
        auto link = Engine::WebRequest::Get(response.impressionLink);
        link->timeout = 30;
        Engine::WebRequest::SendDetached(std::move(link));
    }
}

// Follows the same rules as SendImpressionEvent, with the click event and click link.
void CrossPromo::SendClickEvent(int index) {
    if (index == -1 || cpData.empty()) return;
    int i = std::clamp(index, 0, static_cast<int>(cpData.size()) - 1);
    auto& response = *cpData[i].response;
    if (auto* tracking = SDK::TrackingManager::Instance()) {
        tracking->SendCrossPromoEvent(EventsDef::CLICKED_CROSS_PROMO, response.campaignId);
    }
    if (cpResponses && !response.clickedLink.empty()) {
        auto link = Engine::WebRequest::Get(response.clickedLink);
        link->timeout = 30;
        Engine::WebRequest::SendDetached(std::move(link));
    }
}

void CrossPromo::OnCrossPromoTap(int index) {
    // Reported before the store opens, since opening it can send the game to the background.
    SendClickEvent(index);
    const CrossPromoData* e = index == -1 ? &defaultData : (cpData.empty() ? nullptr : Entry(index));
    if (!e || !e->response) return;
    const auto& r = *e->response;
    // The "=" is encoded twice: %253D decodes to %3D, and that to "=". For campaign "c7" the
    // referrer thus reads campaign_id=c7 after two decodings.
    std::string url = r.campaignId.empty() ? "market://details?id=" + r.bundleId
                                           : "market://details?id=" + r.bundleId + "&referrer=campaign_id%253D" + r.campaignId;
    Engine::NativeBridge::Current().OpenURL(url);
}

// ---- the button -----------------------------------------------------------------------------

void CrossPromoButton::SetContent(int i) {
    // The object must be active before Trigger runs at the end, because Trigger ignores an
    // inactive animator.
    gameObject().SetActive(true);
    if (replacementObject) replacementObject->SetActive(false);
    if (auto* panel = nativeAdPanel.Get()) panel->gameObject().SetActive(false);
    if (normalPanel) normalPanel->SetActive(true);
    index = i;
    CrossPromo* promo = CrossPromo::Instance();
    texture = promo ? promo->GetTexture(i) : nullptr;
    if (GameName) GameName->text = promo ? promo->GetGameName(i) : "";
    Engine::Vec2 grid = promo ? promo->GetGridSize(i) : Engine::Vec2{0, 0};
    // Rounding absorbs sheets that are slightly off: 1000 pixels at 256 a cell is 3.9, so 4
    // columns. Below half a cell it gives 0, and the image is then shown whole as one cell.
    crossPromoRow = static_cast<int>(std::lround(grid.y));
    crossPromoCol = static_cast<int>(std::lround(grid.x));
    if (crossPromoRow > 0 && crossPromoCol > 0) {
        crossPromoScale = {1.0f / crossPromoCol, 1.0f / crossPromoRow};
    } else {
        crossPromoScale = {1, 1};
        crossPromoRow = crossPromoCol = 1;
    }
    crossPromoTime = 0;
    crossPromoFrame = 0;
    hasContent = true;
    if (auto* shown = image.Get()) shown->texture = texture;
    // Needs the row and column counts set above, and replaces the rectangle left by the previous
    // sheet.
    PlaceFrame(0);
    Trigger(SHOW_TRIGGER, HIDE_TRIGGER);
}

void CrossPromoButton::PlaceFrame(int frame) {
    Engine::UI::UiRect cell = Engine::UI::SheetCell(frame, crossPromoCol, crossPromoRow);
    textureST = {cell.width, cell.height, cell.x, cell.y};
    if (auto* shown = image.Get()) shown->uvRect = cell;
}

void CrossPromoButton::Trigger(const char* set, const char* cleared) {
    Engine::Animator* a = animator.Get();
    if (!a || !a->isActiveAndEnabled()) return;
    a->ResetTrigger(cleared);
    a->SetTrigger(set);
}

void CrossPromoButton::Update() {
    if (!hasContent || index == NATIVE_AD_INDEX || crossPromoRow * crossPromoCol <= 1) return;
    crossPromoTime += Engine::Time::deltaTime();
    int before = crossPromoFrame;
    // A long frame advances several cells and keeps the remainder: 0.12 seconds from zero makes
    // two steps and leaves 0.02. After the last cell the sheet starts over.
    while (crossPromoTime > CROSS_PROMO_FRAME_TIME) {
        crossPromoTime -= CROSS_PROMO_FRAME_TIME;
        crossPromoFrame = (crossPromoFrame + 1) % (crossPromoRow * crossPromoCol);
    }
    if (crossPromoFrame != before) PlaceFrame(crossPromoFrame);
}

void CrossPromoButton::Hide() {
    // Sent while the object is still active; after SetActive(false) the animator would no longer
    // take it.
    Trigger(HIDE_TRIGGER, SHOW_TRIGGER);
    gameObject().SetActive(false);
    if (replacementObject) replacementObject->SetActive(true);
    hasContent = false;
    // The tile and its image each hold a share of the texture, so both must let go before its
    // memory can be freed.
    texture.reset();
    if (auto* shown = image.Get()) shown->texture.reset();
}

void CrossPromoButton::OnButtonPressed() {
    if (hasContent && index != NATIVE_AD_INDEX) {
        if (CrossPromo* promo = CrossPromo::Instance()) promo->OnCrossPromoTap(index);
    }
}

// Each enabling fills the button anew, so switching this object off and on moves to the next
// decoded promotion.
void ShowCrossPromo::OnEnable() {
    CrossPromo* promo = CrossPromo::Instance();
    if (promo && crossPromoButton) promo->UpdateButton(*crossPromoButton, false);
}

}  // namespace Korvane

INKSTORY_COMPONENT(Korvane::CrossPromo, "CrossPromo") {
    type.Field("isEnableCP", &Korvane::CrossPromo::isEnableCP);
}
INKSTORY_COMPONENT(Korvane::CrossPromoButton, "CrossPromoButton") {
    using Korvane::CrossPromoButton;
    type.Field("GameName", &CrossPromoButton::GameName)
        .Field("image", &CrossPromoButton::image)
        .Field("animator", &CrossPromoButton::animator)
        .Field("normalPanel", &CrossPromoButton::normalPanel)
        .Field("nativeAdPanel", &CrossPromoButton::nativeAdPanel)
        .Field("replacementObject", &CrossPromoButton::replacementObject)
        .Operation("OnButtonPressed", &CrossPromoButton::OnButtonPressed)
        .Operation("Hide", &CrossPromoButton::Hide);
}
INKSTORY_COMPONENT(Korvane::NativeAdPanel, "NativeAdPanel") {
    using Korvane::NativeAdPanel;
    type.Field("advertiserName", &NativeAdPanel::advertiserName)
        .Field("socialContext", &NativeAdPanel::socialContext)
        .Field("body", &NativeAdPanel::body)
        .Field("sponsored", &NativeAdPanel::sponsored)
        .Field("mediaView", &NativeAdPanel::mediaView)
        .Field("iconImage", &NativeAdPanel::iconImage)
        .Field("callToActionButton", &NativeAdPanel::callToActionButton);
}
INKSTORY_COMPONENT(Korvane::ShowCrossPromo, "ShowCrossPromo") {
    type.Field("crossPromoButton", &Korvane::ShowCrossPromo::crossPromoButton);
}
