#pragma once
// The publisher's other games on a button: the list fetched for this player, installed games
// left out, each sprite-sheet image streamed into its own file and at most two decoded at a
// time; the packaged default promotion when nothing was downloaded.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Singleton.h"
#include "engine/platform/WebRequest.h"
#include "game/korvane/Records.h"

namespace Engine {
class Animator;
class Texture;
namespace UI {
class Selectable;
class Text;
class TextureImage;
}  // namespace UI
}  // namespace Engine

namespace Korvane {

struct GameInfo;

// Streams a body into a file; a cancelled or failed download leaves no file.
class ToFileDownloadHandler : public Engine::DownloadHandler {
public:
    ToFileDownloadHandler(std::filesystem::path file, std::size_t bufferSize);
    ~ToFileDownloadHandler() override;
    void ReceiveContentLength(std::int64_t length) override { expected = static_cast<int>(length); }
    bool ReceiveData(std::span<const std::uint8_t> chunk) override;
    void CompleteContent() override;
    void Abort() override { Cancel(); }
    std::string FailReason() const override { return "cannot write '" + filepath.string() + "'"; }
    std::size_t ReceiveBufferSize() const override { return bufferSize_; }
    void Cancel();
    float Progress() const { return expected < 0 ? 0.0f : static_cast<float>(received) / expected; }

    int expected = -1;
    int received = 0;
    std::filesystem::path filepath;
    bool canceled = false;

private:
    std::FILE* file_ = nullptr;
    std::size_t bufferSize_;
};

class CrossPromoButton;

// Where a native ad would show in place of a promotion. No ad network fills it on this
// platform; the tile only hides it.
class NativeAdPanel : public Engine::Component {
public:
    Engine::Ref<Engine::UI::Text> advertiserName, socialContext, body, sponsored;
    Engine::Ref<Engine::GameObject> mediaView, iconImage;
    Engine::Ref<Engine::UI::Selectable> callToActionButton;
};

class CrossPromo : public Engine::SingletonPersistent<CrossPromo> {
public:
    static constexpr const char* TAG = "[CrossPromo]";
    static constexpr const char* PROMO_API = "player/promo/fetch/v2";
    static constexpr const char* PROMO_DIR = "CrossPromoData";
    static constexpr const char* PROMO_DATA_NAME = "data";
    static constexpr const char* PROMO_DATA_EXT = ".bin";
    static constexpr const char* DEFAULT_DATA_PATH = "cp_def.bin";
    static constexpr const char* DEFAULT_IMAGE_PATH = "cp_def_img.bin";
    static constexpr std::size_t RECEIVE_BUFFER = 65536;

    struct CrossPromoData {
        std::optional<SDK::CrossPromoResponse> response;
        std::shared_ptr<Engine::Texture> texture;
        int cellSize = 256;
        Engine::Vec2 textureSize{0, 0};
        Engine::Vec2 gridSize{0, 0};
        void Dispose() { texture.reset(); }
    };

    bool isEnableCP = true;
    bool IsEnableCP() const { return isEnableCP; }
    void SetEnableCP(bool on) { isEnableCP = on; }

    Engine::Routine LoadDefaultData();
    void CheckCrossPromoLink(std::shared_ptr<GameInfo> gameInfo);
    void UpdateButton(CrossPromoButton& button, bool allowNativeAds);
    void OnCrossPromoTap(int index);
    void SendImpressionEvent(int index);
    void SendClickEvent(int index);
    bool HasCrossPromo() const { return !cpData.empty(); }
    bool HasDefaultCrossPromo() const { return defaultData.texture && defaultData.response; }
    bool HasTexture(int index) const;
    std::shared_ptr<Engine::Texture> GetTexture(int index) const;
    std::string GetGameName(int index) const;
    Engine::Vec2 GetGridSize(int index) const;
    bool IsChecking() const { return checking_; }

    static std::string PromoFileName(int index);
    static std::filesystem::path PromoFile(int index);
    static void UpdateCrossPromoImageInfo(CrossPromoData& data);

    std::optional<std::vector<SDK::CrossPromoResponse>> cpResponses;
    std::vector<CrossPromoData> cpData;
    int crossPromoIndex = 0;
    int lastPromoIndex = -1;
    CrossPromoData defaultData;

private:
    Engine::Routine CheckingCrossPromoURL(std::shared_ptr<GameInfo> gameInfo);
    Engine::Routine DownloadingPromoAsset(std::string url, int index);
    void PreloadingImage(int index);
    const CrossPromoData* Entry(int index) const;
    bool checking_ = false;
};

// The promotion tile: plays the sheet at 20 frames a second in its image, and tells its
// animator "show" when it gets content and "hide" when it goes.
class CrossPromoButton : public Engine::Component {
public:
    static constexpr int NATIVE_AD_INDEX = -2;
    static constexpr float CROSS_PROMO_FRAME_TIME = 0.05f;
    static constexpr const char* SHOW_TRIGGER = "show";
    static constexpr const char* HIDE_TRIGGER = "hide";

    Engine::Ref<Engine::UI::Text> GameName;
    Engine::Ref<Engine::UI::TextureImage> image;
    Engine::Ref<Engine::Animator> animator;
    Engine::Ref<Engine::GameObject> normalPanel;
    Engine::Ref<NativeAdPanel> nativeAdPanel;
    Engine::Ref<Engine::GameObject> replacementObject;
    int index = -1;
    Engine::Vec2 crossPromoScale{1, 1};
    int crossPromoRow = 1, crossPromoCol = 1;
    float crossPromoTime = 0;
    int crossPromoFrame = 0;
    bool hasContent = false;
    // What the image shows: the texture and its "_Texture_ST" (scale x, y, offset x, y).
    std::shared_ptr<Engine::Texture> texture;
    Engine::Vec4 textureST{1, 1, 0, 0};

    void SetContent(int index);
    void Hide();
    void OnButtonPressed();
    void PlaceFrame(int frame);

protected:
    void Update() override;

private:
    // A trigger left over from a moment the animator could not act on (its object was off)
    // must not win over the newer one.
    void Trigger(const char* set, const char* cleared);
};

class ShowCrossPromo : public Engine::Component {
public:
    Engine::Ref<CrossPromoButton> crossPromoButton;

protected:
    void OnEnable() override;
};

}  // namespace Korvane
