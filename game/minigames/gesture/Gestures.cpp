/*
 * Runs a minigame in which creatures walk towards a target and are defeated by drawing the sign
 * they carry. The spawner's coroutine creates the creatures and passes each word the recogniser
 * guesses to those in its list. A match stops the walk and starts a closing sequence, after which
 * the creature reports its death and leaves the list. The answers share counters kept on the
 * spawner, so that right answers are given in order and one a frame, while an arrival submits a
 * wrong one. The feedback follows the spawner's events and turns them into text and actions.
 */
#include "game/minigames/gesture/Gestures.h"

#include <algorithm>
#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/Registry.h"
#include "engine/scene/StructFile.h"
#include "game/doodle/DrawingAI.h"
#include "game/localization/LocalizationManager.h"
#include "game/sequences/Sequencer.h"
#include "game/util/GameRandom.h"

namespace InGame::Gestures {

using namespace Engine;
using Halvorn::Sequences::Detail::Sequencer;

namespace {

std::string Where(const Component& c) { return c.TypeName() + " on '" + c.gameObject().name + "'"; }

}  // namespace

// The comparison is exact and case-sensitive: a creature listing "star" does not accept "Star".
bool GestureData::Accepts(const std::string& word) const {
    return std::find(correctGestureWords.begin(), correctGestureWords.end(), word) != correctGestureWords.end();
}

// ---- a creature ----------------------------------------------------------------------------------

void GestureGameItem::Listen() {
    Sequencer* s = secuencer.Get();
    // Both InitZombie and Die come through here, so an unchanged sequencer must not be subscribed
    // to twice. listened_ keeps the one in use, so the handler can be taken off it even after
    // secuencer has been reassigned.
    if (s == listened_.Get()) return;
    if (Sequencer* old = listened_.Get()) old->OnSecuenceFinished.Remove(this, &GestureGameItem::OnSequenceFinished);
    if (s) s->OnSecuenceFinished.Add(this, &GestureGameItem::OnSequenceFinished);
    listened_ = s;
}

void GestureGameItem::OnDestroy() {
    // The walk's completion callback captures this, so the tween must not outlive the creature.
    walkTween.Kill();
    if (Sequencer* s = listened_.Get()) s->OnSecuenceFinished.Remove(this, &GestureGameItem::OnSequenceFinished);
}

// Null data is accepted: the sign is blank, no word matches, and StartPursuit takes the speed as 0
// and leaves the creature standing.
void GestureGameItem::InitZombie(std::shared_ptr<GestureData> data, Vec3 targetPosition) {
    Listen();
    gestureTemplateData = std::move(data);
    target = targetPosition;
    if (SpriteRenderer* sign = gestureItemSprite.Get()) sign->sprite = gestureTemplateData ? gestureTemplateData->gestureTexture : nullptr;
}

void GestureGameItem::InitZombie(std::shared_ptr<GestureData> data) {
    // The target is read before data is moved from. Without data the creature's own position
    // serves as the target.
    const Vec3 to = data ? data->customTargetPosition : transform().position();
    InitZombie(std::move(data), to);
}

void GestureGameItem::StartPursuit() {
    if (!Alive()) return;
    // A second call replaces the walk under way instead of adding another tween to the same
    // transform.
    walkTween.Kill();
    const float speed = gestureTemplateData ? gestureTemplateData->gestureItemSpeed : 0;
    const float distance = (target - transform().position()).Length();
    state_ = GestureState::walking;
    // A creature that cannot move stays where it is, to be defeated; it never arrives.
    if (!(speed > 0)) {
        // The negated test catches NaN as well as zero and negative speeds, all of which would
        // give the tween below a meaningless duration.
        Log::Warning(Where(*this) + ": a walking speed of " + std::to_string(speed) + " never reaches the target");
        return;
    }
    // Linear easing over distance / speed keeps the pace constant: 6 units at speed 2 give a
    // duration of 3. A walk resumed with 2 units left gets 1, so stopping and restarting does not
    // change the speed.
    walkTween = Tween::Move(transform(), target, distance / speed)
                    .SetEase(Ease::linear)
                    .SetTarget(&gameObject())
                    .OnComplete([this] { OnWalkEnded(); });
}

// Leaves state_ untouched, so StartPursuit can set a living creature off again from where it
// stands.
void GestureGameItem::StopPursuit() { walkTween.Kill(); }

void GestureGameItem::OnWalkEnded() {
    if (!Alive()) return;
    // The arrival is announced before Die. With no sequencer Die finishes at once, and the spawner
    // then stops listening and switches the object off. matched_ stays false, so an arrival is not
    // counted as a defeat.
    arrived_ = true;
    OnGestureArrived.Raise(this);
    onArrivedActions.Invoke();
    Die();
}

void GestureGameItem::Die() {
    // A creature dies once: a second word, or the end of a walk during the puff, changes nothing.
    if (!Alive()) return;
    // Set before the sequence starts, because OnSequenceFinished ignores any other state; a
    // sequence that ended within StartSequence would otherwise be missed.
    state_ = GestureState::dying;
    // Picks up a sequencer assigned since InitZombie. Without the subscription the creature would
    // stay in dying and OnGestureDied would not be raised.
    Listen();
    if (Sequencer* s = secuencer.Get()) {
        s->StartSequence();
        return;
    }
    // With no sequence to wait for, the death completes inside this call, so the spawner's list
    // can change while a word is still being passed round.
    OnSequenceFinished();
}

void GestureGameItem::CheckWordIsCorrect(std::string word) {
    if (!Alive() || !gestureTemplateData || !gestureTemplateData->Accepts(word)) return;
    // Defeat and arrival both end in Die; this flag is what tells them apart when the spawner
    // counts its hits.
    matched_ = true;
    // It vanishes where it stands: a defeated creature walking on during its puff could still
    // reach the target and count against the player.
    StopPursuit();
    onMatchedActions.Invoke();
    Die();
}

void GestureGameItem::OnSequenceFinished() {
    // Lets only the first end after Die through, so a sequence played for another reason or
    // finishing twice does not report a death.
    if (state_ != GestureState::dying) return;
    state_ = GestureState::dead;
    OnGestureDied.Raise(this);
}

// ---- the spawner -----------------------------------------------------------------------------

void GestureSpawnManager::Start() {
    ClearSpawnedGestureItems();
    if (DrawAI::DrawingAI* ai = drawingAI.Get()) {
        ai->OnWordGuessed.Add(this, &GestureSpawnManager::OnWordGuessed);
        ai->OnNoWordGuessed.Add(this, &GestureSpawnManager::OnNoWordGuessed);
        // Remembered so that OnDestroy unsubscribes from this recogniser even if drawingAI is
        // changed in the meantime.
        listenedAI_ = ai;
    } else {
        Log::Error(Where(*this) + ": no drawingAI is set; no drawing can defeat a creature");
    }
    // The counter is also a registered field, so a loaded value would use up part of
    // numItemsToSpawn. The reset has to come before spawning starts.
    currentTotalSpawned = 0;
    if (playOnStart) StartGestureItemSpawn();
}

void GestureSpawnManager::OnDestroy() {
    if (DrawAI::DrawingAI* ai = listenedAI_.Get()) {
        ai->OnWordGuessed.Remove(this, &GestureSpawnManager::OnWordGuessed);
        ai->OnNoWordGuessed.Remove(this, &GestureSpawnManager::OnNoWordGuessed);
    }
}

int GestureSpawnManager::LivingCount() const {
    // Creatures playing their closing sequence are still in the list but no longer alive, so the
    // size of the list can be larger than this count.
    return static_cast<int>(std::count_if(spawnedGestureItems.begin(), spawnedGestureItems.end(),
                                          [](const Ref<GestureGameItem>& g) { return g && g->Alive(); }));
}

void GestureSpawnManager::StartGestureItemSpawn() {
    if (spawning_) return;
    // Set before the routine starts, because SpawnLoop tests it first. currentTotalSpawned is not
    // reset here: stopping after 3 of 5 and starting again brings 2 more.
    spawning_ = true;
    spawnRoutine = StartRoutine(SpawnLoop());
}

void GestureSpawnManager::StopGestureItemSpawn() {
    if (!spawning_) return;
    spawning_ = false;
    StopRoutine(spawnRoutine);
}

Routine GestureSpawnManager::SpawnLoop() {
    // Only a successful spawn is counted, and a failed one ends the loop. With numItemsToSpawn at
    // 3, creatures come at counts 0, 1 and 2; the loop then waits once more before it sees the
    // limit, and spawning_ stays true until then.
    while (spawning_) {
        if (fixedNumberItemsToSpawn && currentTotalSpawned >= numItemsToSpawn) break;
        if (!SpawnGestureItem()) break;
        currentTotalSpawned += 1;
        // No pause at all would spawn without end inside one frame.
        co_await WaitForSeconds(std::max(spawnWaitTime, 0.02f));
    }
    // Reached when the loop ends by itself; without it StartGestureItemSpawn would go on taking
    // the spawner for busy.
    spawning_ = false;
}

GestureGameItem* GestureSpawnManager::SpawnGestureItem() {
    std::vector<std::shared_ptr<GestureData>> types;
    for (const auto& d : gestureItemDataList)
        if (d) types.push_back(d);
    // With no usable type nothing is instantiated. A copy that lacks the component is destroyed
    // again below, and the error is logged once per spawner.
    GameObject* copy = types.empty() ? nullptr : Instantiate(gestureItemTemplate, &transform());
    GestureGameItem* item = copy ? copy->GetComponent<GestureGameItem>() : nullptr;
    if (!item) {
        if (copy) world().Destroy(copy);
        if (!warnedNoTemplate_)
            Log::Error(Where(*this) + (types.empty() ? ": gestureItemDataList names no creature type"
                                                     : ": gestureItemTemplate holds no GestureGameItem") +
                       "; nothing is spawned");
        warnedNoTemplate_ = true;
        return nullptr;
    }
    // types cannot be empty here, since without a type there is no copy and the method has
    // returned. Null entries were left out above, so they do not take part in the draw.
    std::shared_ptr<GestureData> type = types[Utility::GameRandom::Index(types.size())];
    // The shared target's position is read once, at spawning; a target that moves later is not
    // followed.
    if (pursuitSingleTarget && target)
        item->InitZombie(type, target->position());
    else
        item->InitZombie(type);
    // Listening begins before the walk, so neither an arrival nor a death can go by unnoticed.
    item->OnGestureDied.Add(this, &GestureSpawnManager::OnGestureDied);
    item->OnGestureArrived.Add(this, &GestureSpawnManager::OnItemArrived);
    spawnedGestureItems.emplace_back(item);
    // The spawner's own position is the last resort: the type's custom point wins if switched on,
    // then a random entry of spawnPosition.
    Vec3 at = transform().position();
    std::vector<Transform*> points;
    for (const auto& p : spawnPosition)
        if (p) points.push_back(p.Get());
    if (setCustomSpawnPoint)
        at = type->customSpawnPosition;
    else if (!points.empty())
        at = points[Utility::GameRandom::Index(points.size())]->position();
    // The copy must be in place before StartPursuit, which works out the length of the walk from
    // its current position.
    copy->transform().SetPosition(at);
    // A template kept in the scene is kept switched off; its copies walk.
    copy->SetActive(true);
    item->StartPursuit();
    return item;
}

void GestureSpawnManager::StopListening(GestureGameItem& item) {
    item.OnGestureDied.Remove(this, &GestureSpawnManager::OnGestureDied);
    item.OnGestureArrived.Remove(this, &GestureSpawnManager::OnItemArrived);
}

void GestureSpawnManager::ClearSpawnedGestureItems() {
    for (auto& ref : spawnedGestureItems) {
        if (GestureGameItem* item = ref.Get()) {
            // Unsubscribed first, so a cleared creature reports nothing more to the spawner. The
            // defeat and arrival counts are left as they are.
            StopListening(*item);
            world().Destroy(&item->gameObject());
        }
    }
    spawnedGestureItems.clear();
}

void GestureSpawnManager::OnWordGuessed(std::string word) {
    // Counted before the word goes round, because creatures it hits are no longer alive
    // afterwards. With three living creatures, two of them carrying the sign, listeners get 2
    // defeated and 3 on screen.
    const int onScreen = LivingCount();
    int defeated = 0;
    // A copy: a defeat's feedback may end the minigame and so change the list.
    const std::vector<Ref<GestureGameItem>> items = spawnedGestureItems;
    std::vector<GestureGameItem*> hits;
    for (const auto& ref : items) {
        GestureGameItem* item = ref.Get();
        // A creature hit by an earlier word stays listed and matched while its sequence plays;
        // without this test the next word would count it again.
        if (!item || item->Matched()) continue;
        item->CheckWordIsCorrect(word);
        if (item->Matched()) {
            ++defeated;
            hits.push_back(item);
        }
    }
    if (DrawAI::DrawingAI* ai = drawingAI.Get()) ai->Clear();
    // The whole batch is added before the first OnGestureDefeated goes out, so the answers compare
    // against the full total from the first event on.
    defeatedCount += defeated;
    OnWordRouted.Raise(word, defeated, onScreen);
    for (GestureGameItem* item : hits)
        if (Ref<GestureGameItem>(item)) OnGestureDefeated.Raise(item);
}

void GestureSpawnManager::OnNoWordGuessed() {
    // What could not be read stays no longer than what could: the board is wiped for the next sign.
    if (DrawAI::DrawingAI* ai = drawingAI.Get()) ai->Clear();
    OnDrawingUnread.Raise();
}

void GestureSpawnManager::OnItemArrived(GestureGameItem* item) {
    arrivedCount += 1;
    OnGestureArrived.Raise(item);
}

void GestureSpawnManager::OnGestureDied(GestureGameItem* item) {
    if (!Ref<GestureGameItem>(item)) return;
    StopListening(*item);
    std::erase_if(spawnedGestureItems, [item](const Ref<GestureGameItem>& g) { return !g || g.Get() == item; });
    // Switched off rather than destroyed: without a closing sequence this runs inside
    // CheckWordIsCorrect, and OnWordGuessed still reads Matched() and passes the creature to
    // OnGestureDefeated afterwards.
    item->gameObject().SetActive(false);
}

// ---- the answer ------------------------------------------------------------------------------

void GestureDefeatAnswer::Start() {
    GestureSpawnManager* manager = spawnManager.Get();
    if (!manager) {
        Log::Error(Where(*this) + ": no spawnManager is set; the answer is never given");
        return;
    }
    manager->OnGestureDefeated.Add(this, &GestureDefeatAnswer::HandleDefeated);
    manager->OnGestureArrived.Add(this, &GestureDefeatAnswer::HandleArrived);
    if (manager->fixedNumberItemsToSpawn && defeatsNeeded > manager->numItemsToSpawn)
        Log::Warning(Where(*this) + ": " + std::to_string(defeatsNeeded) + " creatures must be defeated but only " +
                     std::to_string(manager->numItemsToSpawn) + " come");
}

void GestureDefeatAnswer::OnDestroy() {
    if (GestureSpawnManager* manager = spawnManager.Get()) {
        manager->OnGestureDefeated.Remove(this, &GestureDefeatAnswer::HandleDefeated);
        manager->OnGestureArrived.Remove(this, &GestureDefeatAnswer::HandleArrived);
    }
}

// The creature is ignored, as only the spawner's totals decide; that lets Update call this with
// null.
void GestureDefeatAnswer::HandleDefeated(GestureGameItem*) {
    GestureSpawnManager* manager = spawnManager.Get();
    if (!manager || Completed() || manager->defeatedCount < defeatsNeeded) return;
    // In turn and one a frame: an answer given while an earlier one is still being taken is lost.
    const uint64_t frame = Time::frameCount();
    // Say two answers need 1 and 2 defeats, defeatsAnswered is 0 and one drawing defeats two
    // creatures. The first answer submits and sets it to 1; the second is now due but finds the
    // frame taken, and submits from Update in a later frame. An answer waits for the one needing a
    // defeat fewer, so a gap in the numbers holds back those after it.
    if (manager->defeatsAnswered != defeatsNeeded - 1 || manager->defeatsAnsweredFrame == frame) return;
    // Both counters are written before submitting, so another answer reached from within
    // SubmitAnswer already finds this frame taken.
    manager->defeatsAnswered = defeatsNeeded;
    manager->defeatsAnsweredFrame = frame;
    SubmitAnswer(true);
}

// The event is not raised again for an answer held back by its turn or by the frame rule, so each
// frame tries anew.
void GestureDefeatAnswer::Update() { HandleDefeated(nullptr); }

void GestureDefeatAnswer::HandleArrived(GestureGameItem*) {
    // Arrivals do not queue as defeats do: one arrival makes each answer of this spawner that is
    // not yet completed submit wrong.
    if (!Completed()) SubmitAnswer(false);
}

// ---- the feedback ----------------------------------------------------------------------------

void GestureFeedback::Start() {
    if (!label) label = GetComponent<TextLabel>();
    if (GameObject* p = panel.Get()) p->SetActive(false);
    if (GestureSpawnManager* m = spawnManager.Get()) {
        m->OnWordRouted.Add(this, &GestureFeedback::HandleWord);
        m->OnDrawingUnread.Add(this, &GestureFeedback::HandleUnread);
    }
}

void GestureFeedback::OnDestroy() {
    if (GestureSpawnManager* m = spawnManager.Get()) {
        m->OnWordRouted.Remove(this, &GestureFeedback::HandleWord);
        m->OnDrawingUnread.Remove(this, &GestureFeedback::HandleUnread);
    }
}

std::string GestureFeedback::WordText(const std::string& word) const {
    if (localizationManager) {
        // A text made for this game comes first, so "star" is looked up as "GESTURE_SIGN_star"
        // before the drawing answer's id. With neither text the bare word is shown.
        for (const std::string& id : {"GESTURE_SIGN_" + word, Localization::LocalizationManager::GetDrawAnswerID(word)})
            if (localizationManager->HasText(id)) return localizationManager->GetLocalizedTextWithId(id);
    }
    return word;
}

void GestureFeedback::Show(const std::string& id, const std::string& argument, const std::string& fallback) {
    if (localizationManager && localizationManager->HasText(id)) {
        // The span passed below only points at this array, so it must live through the call. An
        // empty argument passes no values at all, not one empty string.
        const std::array<std::string, 1> generics{argument};
        shownText = localizationManager->GetLocalizedTextWithId(
            id, argument.empty() ? std::span<const std::string>{} : std::span<const std::string>(generics));
    } else {
        // The fallback is shown as it is, so callers build the word into it themselves.
        shownText = fallback;
    }
    if (GameObject* p = panel.Get()) p->SetActive(true);
    if (TextLabel* text = label.Get()) {
        text->SetText(shownText);
        text->gameObject().SetActive(true);
    }
}

void GestureFeedback::HandleWord(std::string word, int defeated, int onScreen) {
    const std::string said = WordText(word);
    // With no defeat, onScreen separates the two misses: 0 of 2 living creatures means nobody
    // carries the sign, 0 of 0 that nobody is there. Creatures in their closing sequence do not
    // count as there.
    if (defeated > 0) {
        Show(hitTextId, said, said + "!");
        onHitActions.Invoke();
    } else if (onScreen == 0) {
        Show(nobodyTextId, said, "Nobody is here to see " + said);
        onMissActions.Invoke();
    } else {
        Show(missTextId, said, "Nobody carries " + said);
        onMissActions.Invoke();
    }
}

void GestureFeedback::HandleUnread() {
    Show(unreadTextId, "", "Draw a bigger sign");
    onUnreadActions.Invoke();
}

// ---- the creature type asset -------------------------------------------------------------------

namespace {

std::shared_ptr<GestureData> LoadGestureData(const std::string& path, std::string& error) {
    auto data = Engine::ReadStructFile<GestureData>(path, "gesture", error);
    if (!data) return nullptr;
    // The autoplay solver also relies on this: it takes front() of the list when it can draw none
    // of the words.
    if (data->correctGestureWords.empty()) {
        error = "'" + path + "': correctGestureWords is empty, so no drawing can defeat the creature";
        return nullptr;
    }
    return data;
}

// Exists for its initialiser, which registers the loader during static initialisation; the value
// itself is not read.
[[maybe_unused]] const bool gestureLoaderRegistered = RegisterAssetLoader<GestureData>("GestureData", LoadGestureData);

}  // namespace

}  // namespace InGame::Gestures

using namespace InGame::Gestures;

// Loading checks only that correctGestureWords is filled. A speed of zero or less passes and shows
// up later as StartPursuit's warning.
INKSTORY_STRUCT(GestureData, "GestureData") {
    s.Field("gestureTexture", &GestureData::gestureTexture)
        .Field("correctGestureWords", &GestureData::correctGestureWords)
        .Field("gestureItemSpeed", &GestureData::gestureItemSpeed)
        .Field("customTargetPosition", &GestureData::customTargetPosition)
        .Field("customSpawnPosition", &GestureData::customSpawnPosition);
}

// Die called as an operation ends a creature without setting matched_ or arrived_, so it counts
// neither as a defeat nor as an arrival.
INKSTORY_COMPONENT(GestureGameItem, "GestureGameItem") {
    type.Field("gestureTemplateData", &GestureGameItem::gestureTemplateData)
        .Field("target", &GestureGameItem::target)
        .Field("gestureItemSprite", &GestureGameItem::gestureItemSprite)
        .Field("secuencer", &GestureGameItem::secuencer)
        .Field("onMatchedActions", &GestureGameItem::onMatchedActions)
        .Field("onArrivedActions", &GestureGameItem::onArrivedActions)
        .Operation("StartPursuit", &GestureGameItem::StartPursuit)
        .Operation("StopPursuit", &GestureGameItem::StopPursuit)
        .Operation("Die", &GestureGameItem::Die)
        .Operation("CheckWordIsCorrect", &GestureGameItem::CheckWordIsCorrect);
}

// OnWordGuessed is an operation too, so a word can be put in without a drawing; it takes the same
// path as a guessed one.
INKSTORY_COMPONENT(GestureSpawnManager, "GestureSpawnManager") {
    type.Field("drawingAI", &GestureSpawnManager::drawingAI)
        .Field("gestureItemTemplate", &GestureSpawnManager::gestureItemTemplate)
        .Field("gestureItemDataList", &GestureSpawnManager::gestureItemDataList)
        .Field("setCustomSpawnPoint", &GestureSpawnManager::setCustomSpawnPoint)
        .Field("spawnPosition", &GestureSpawnManager::spawnPosition)
        .Field("spawnWaitTime", &GestureSpawnManager::spawnWaitTime)
        .Field("fixedNumberItemsToSpawn", &GestureSpawnManager::fixedNumberItemsToSpawn)
        .Field("numItemsToSpawn", &GestureSpawnManager::numItemsToSpawn)
        .Field("currentTotalSpawned", &GestureSpawnManager::currentTotalSpawned)
        .Field("pursuitSingleTarget", &GestureSpawnManager::pursuitSingleTarget)
        .Field("target", &GestureSpawnManager::target)
        .Field("playOnStart", &GestureSpawnManager::playOnStart)
        .Operation("StartGestureItemSpawn", &GestureSpawnManager::StartGestureItemSpawn)
        .Operation("StopGestureItemSpawn", &GestureSpawnManager::StopGestureItemSpawn)
        .Operation("ClearSpawnedGestureItems", &GestureSpawnManager::ClearSpawnedGestureItems)
        .Operation("OnWordGuessed", &GestureSpawnManager::OnWordGuessed);
}

INKSTORY_COMPONENT(GestureDefeatAnswer, "GestureDefeatAnswer") {
    type.Base<InGame::PuzzleAnswer>()
        .Field("spawnManager", &GestureDefeatAnswer::spawnManager)
        .Field("defeatsNeeded", &GestureDefeatAnswer::defeatsNeeded);
}

// The localization manager is optional, which is why WordText and Show test it and carry plain
// fallbacks.
INKSTORY_COMPONENT(GestureFeedback, "GestureFeedback") {
    type.Field("spawnManager", &GestureFeedback::spawnManager)
        .Field("label", &GestureFeedback::label)
        .Field("panel", &GestureFeedback::panel)
        .InjectOptional("localizationManager", &GestureFeedback::localizationManager)
        .Field("hitTextId", &GestureFeedback::hitTextId)
        .Field("missTextId", &GestureFeedback::missTextId)
        .Field("nobodyTextId", &GestureFeedback::nobodyTextId)
        .Field("unreadTextId", &GestureFeedback::unreadTextId)
        .Field("onHitActions", &GestureFeedback::onHitActions)
        .Field("onMissActions", &GestureFeedback::onMissActions)
        .Field("onUnreadActions", &GestureFeedback::onUnreadActions);
}
