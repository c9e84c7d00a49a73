// What taking a pickup does, and how each power-up goes on and off the hero:
// the flag in the store, the model on the character, the run variant and
// the timer panel. The timer panels themselves are the HUD's; the hero
// reaches them through HeroLinks.cpp.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Graphics.h"
#include "game/runner/HeroController.h"
#include "game/runner/ItemInformation.h"
#include "game/runner/PowerUpParts.h"
#include "game/runner/RunnerLinks.h"
#include "game/runner/RunnerSound.h"
#include "game/state/GameConstants.h"
#include "game/state/Modules.h"

namespace {

// A null label or one without a Text component is skipped quietly, so callers hand over a stored
// reference or a child lookup that may have found nothing without testing it first.
void SetText(eng::GameObject* label, const std::string& text) {
    if (auto* t = label ? label->GetComponent<eng::ui::Text>() : nullptr) t->text = text;
}

// Prints the multiplier as it stands at this moment, so a caller that changes xPointPlayer has to
// do so before calling this.
void ShowXPoint() { SetText(Modules::textXPointPlay.get(), "x" + std::to_string(Modules::xPointPlayer)); }

void PlayPick() { Modules::PlayAudioClipFree(Modules::audioPickItem, false); }

void PlayParticles(eng::GameObject* holder, bool play) {
    auto* particles = holder ? holder->GetComponentInChildren<eng::ParticleSystem>(true) : nullptr;
    if (!particles) return;
    if (play) particles->Play();
    else particles->Stop();
}

// Every in-run button of that item: its count in "Number"; the video icon
// shown only where `videoWhenEmpty` and the count is 0.
void ShowButtonCount(const std::string& codeItem, int count, bool videoWhenEmpty) {
    eng::GameObject* contain = Modules::containButtonBuy.get();
    if (!contain) return;
    for (int i = 0; i < contain->childCount(); ++i) {
        eng::GameObject* button = contain->GetChild(i);
        // The loop goes on after a match, because several buttons may carry the same name and each
        // must show the same count.
        if (button->name != codeItem) continue;
        const std::string text = std::to_string(count);
        SetText(Modules::GetChildObject(button, "Number"), text);
        if (eng::GameObject* video = Modules::GetChildObject(button, "Video"))
            video->SetActive(videoWhenEmpty && text == "0");
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Taking a pickup

void HeroController::OnTriggerEnter(eng::Collider* other) {
    // A menu display, a contact outside play and a null collider take nothing. This keeps a run
    // that has already stopped from collecting what it still touches.
    if (onlyShowMenu > 0 || Modules::statusGame != StatusGame::play || !other) return;
    eng::GameObject* obj = other->gameObject();
    auto* item = obj ? obj->GetComponent<ItemInformation>() : nullptr;
    if (!item) return;
    // Copied before the item is reset or hidden, because the effects and the lane choice at the
    // end still need the place where it was touched.
    const eng::Vec3 at = obj->position();
    // z is fixed at 0 because the track comes to the hero; only the item's x and y are taken over.
    // A flight then moves him on to the centre of a lane.
    auto moveHeroThere = [&] { PlaceAt(eng::Vec3{at.x, at.y, 0}); };
    auto putAway = [&] {
        item->ResetItem();
        obj->SetActive(false);
    };

    switch (item->typeItem) {
        case TypeItems::coin:
            // A flying coin is the magnet's; a coin not yet revealed is not there.
            if (obj->GetComponent<MoveToMagnet>()) return;
            // An inactive first child marks a coin as unrevealed, while a coin without children
            // counts as revealed. Both refusals return instead of breaking, so the coin is neither
            // counted nor put away and can still be taken later.
            if (obj->childCount() > 0 && !obj->GetChild(0)->activeSelf()) return;
            RunnerLinks::PlayCoinPickupEffect(at);
            putAway();
            break;
        case TypeItems::trampoline:
            moveHeroThere();
            RunnerLinks::PlayItemPickupEffect(at);
            putAway();
            break;
        case TypeItems::roadBonus:
            moveHeroThere();
            item->percentShow = 0;   // the road does not come back on this piece
            RunnerLinks::PlayItemPickupEffect(at);
            item->ResetItem();
            break;
        case TypeItems::balloon: {
            moveHeroThere();
            // Only one balloon is kept at a time, so one left from an earlier flight goes before
            // the new copy takes its place in myHotAirBalloon.
            if (eng::GameObject* old = myHotAirBalloon.get()) eng::Destroy(old);
            // The last landing's clean-up would take this balloon with it.
            CancelInvoke("DestroyBalloon");
            // The hero flies with a copy, and the item itself is put away on its track piece like
            // other pickups. The copy loses its ItemInformation and has its collider switched off,
            // so it cannot be touched and taken as a second pickup.
            eng::GameObject* balloon = eng::World::Get().Instantiate(*obj, at, nullptr);
            balloon->name = "myHotAirBalloon";
            balloon->SetParent(gameObject(), true);
            if (auto* collider = balloon->GetComponent<eng::Collider>()) collider->SetEnabled(false);
            if (auto* copy = balloon->GetComponent<ItemInformation>()) eng::Destroy(copy);
            myHotAirBalloon = balloon;
            putAway();
            break;
        }
        case TypeItems::challenge:
            // Both values must be stored before RunFunctionItem runs, because TakeChallengeLetter
            // gets no arguments and works from these two fields.
            valueChallenge = item->valueText;
            indexChallenge = item->indexText;
            RunnerLinks::PlayItemPickupEffect(at);
            putAway();
            break;
        case TypeItems::nextGate:
            // A gate with a follow point is detached from its parent, so the piece no longer
            // carries it while the camera follows that point. SetBackObjectFollow is due 2 seconds
            // later. A gate without a point falls through to RunFunctionItem, which does nothing
            // for it.
            if (eng::GameObject* follow = item->pointFllow.get()) {
                itemCamera = obj;
                obj->SetParent(nullptr, true);
                SetCameraFollowTarget(follow);
                SetCameraFollowTime(0.5f);
                Invoke("SetBackObjectFollow", 2.0f);
                return;
            }
            break;
        // The tunnel markers only switch whether a hoverbike is allowed, and they stay active on
        // the track. A flight writes the same switch: off at its start, on again at its end.
        case TypeItems::startTunner:
            Modules::SetAllowHoverbike(false);
            return;
        case TypeItems::endTunner:
            Modules::SetAllowHoverbike(true);
            return;
        case TypeItems::WishingStone:
            obj->SetActive(false);
            ClearWishingStoneOffer();
            break;
        default:
            RunnerLinks::PlayItemPickupEffect(at);
            putAway();
            break;
    }
    // Reached by the cases that break; those that return have done all their work above. The
    // item's x goes along because flights, the balloon and the bonus road start from it.
    RunFunctionItem(item->typeItem, at.x, false);
}

// Works from the kind alone, without the item object, so a button can trigger the same effect as a
// contact. pointXItems matters only to the flights, the balloon and the bonus road, and useBuy
// only to the score booster.
void HeroController::RunFunctionItem(TypeItems codeItem, float pointXItems, bool useBuy) {
    switch (codeItem) {
        case TypeItems::coin:
            Modules::PlayAudioClipFree(Modules::audioCoinCollect, true);
            Modules::coinPlayer += 1;
            RunnerLinks::ShowCoinCount();
            break;
        case TypeItems::key:
            ReportPickable("get_key");
            PlayPick();
            Modules::totalKey += 1;
            Modules::SaveKey();
            break;
        case TypeItems::sneaker:
            ReportPickable("use_shoes");
            PlayPick();
            // The flag is tested before it is set, so a second pair taken while the first still
            // works adds no second set of models. The panel call is made either way.
            if (!Modules::usePower) {
                AttachModel(Modules::itemShoeLeft.get(), "ShoeLeft", true);
                AttachModel(Modules::itemShoeRight.get(), "ShoeRight", true);
            }
            Modules::usePower = true;
            Modules::SetPanelShowItemOfKind(TypeItems::sneaker);
            break;
        case TypeItems::magnet:
            ReportPickable("use_magnet");
            PlayPick();
            if (!Modules::useMagnet) AttachModel(Modules::itemMagnet.get(), "Magnet", true);
            Modules::useMagnet = true;
            Modules::SetPanelShowItemOfKind(TypeItems::magnet);
            SetAniAddMagnet();
            break;
        case TypeItems::jetpack:
            ReportPickable("use_jet_pack");
            PlayPick();
            // Must be tested before StartFlight, which sets useRocket; afterwards the model would
            // never be attached.
            if (!Modules::useRocket) AttachModel(Modules::itemRocket.get(), "Rocket", true);
            StartFlight(TypeItems::jetpack, pointXItems, 1.0f);
            break;
        case TypeItems::trampoline:
            // The trampoline flies at three quarters of the flight speed factor and has neither a
            // model on the hero nor a timer panel.
            StartFlight(TypeItems::trampoline, pointXItems, 0.75f);
            break;
        case TypeItems::hoverbike:
            ReportPickable("use_hover_bike");
            PlayPick();
            if (!Modules::useCable) AttachModel(Modules::itemCable.get(), "Cable", false);
            StartFlight(TypeItems::hoverbike, pointXItems, 1.0f);
            break;
        case TypeItems::xpoint:
            ReportPickable("use_score_booster_2x");
            PlayPick();
            // numberXpoint remembers how much the doubling added, so the end can subtract it
            // instead of halving. From 5 it stores 5 and the multiplier becomes 10; a booster used
            // meanwhile makes it 11, and the end leaves 6. A second pickup while active must not
            // double again, or the stored share would be overwritten.
            if (!Modules::useXPoint) {
                if (eng::GameObject* contain = Modules::containEffectAddPoint.get()) contain->SetActive(true);
                Modules::numberXpoint = Modules::xPointPlayer;
                Modules::xPointPlayer *= 2;
                Modules::ShowPanelEffectAddPoint(Modules::numberXpoint, eng::Vec3{}, Modules::containEffectAddPoint.get(),
                                                 0.3f);
                // The new multiplier counts at once; only its label waits 0.3 seconds, the same
                // time that is passed to the effect. Invoke finds the method by this string, so a
                // rename must change both.
                Invoke("UpdateXPoint", 0.3f);
            }
            Modules::useXPoint = true;
            Modules::SetPanelShowItemOfKind(TypeItems::xpoint);
            break;
        case TypeItems::hoverboard:
            ReportPickable("get_hover_board");
            PlayPick();
            // With a full stock the pickup is still consumed, but the count stays at
            // maxHoverboard.
            Modules::totalSkis = std::min(Modules::totalSkis + 1, Modules::maxHoverboard);
            Modules::SaveSkis();
            // The text must equal the button object's name letter for letter, in this spelling, or
            // no button is updated.
            ShowButtonCount("hoveboard", Modules::totalSkis, false);
            break;
        case TypeItems::scoreBooster:
            PlayPick();
            // Used from its button, a booster raises the multiplier of the current run by 1 and
            // leaves the stock count alone. Picked up on the track, it only goes into the stock,
            // up to its limit.
            if (useBuy) {
                if (eng::GameObject* contain = Modules::containEffectAddPoint.get()) contain->SetActive(true);
                Modules::xPointPlayer += 1;
                Modules::ShowPanelEffectAddPoint(1, eng::Vec3{}, Modules::containEffectAddPoint.get(), 0.3f);
                Invoke("UpdateXPoint", 0.3f);
            } else {
                Modules::totalScoreBooster = std::min(Modules::totalScoreBooster + 1, Modules::maxScorebooster);
                // Saved at once like every other stock, or a crash would lose it.
                Modules::SaveScoreBooster();
            }
            break;
        case TypeItems::headStart:
            PlayPick();
            Modules::totalHeadStart = std::min(Modules::totalHeadStart + 1, Modules::maxHeadstart);
            Modules::SaveHeadStart();
            break;
        case TypeItems::mysteryBox:
            PlayPick();
            Modules::totalMysteryBox += 1;
            break;
        case TypeItems::balloon:
            ReportPickable("use_balloons");
            PlayPick();
            StartBalloonFlight(pointXItems);
            break;
        case TypeItems::roadBonus:
            StartBonusRoad(pointXItems);
            break;
        case TypeItems::boxBonus:
            TakeBonusBox();
            break;
        case TypeItems::missions:
            PlayPick();
            TakeMissionItem();
            break;
        case TypeItems::challenge:
            PlayPick();
            TakeChallengeLetter();
            break;
        case TypeItems::WishingStone:
            ShowPauseButton(false);
            OpenWishingStoneReward();
            break;
        default:   // gates and tunnel markers do nothing more
            break;
    }
}

// Reads the multiplier when the delay is over, so two boosts shortly after one another both end up
// showing the final value.
void HeroController::UpdateXPoint() {
    if (eng::GameObject* contain = Modules::containEffectAddPoint.get()) contain->SetActive(true);
    ShowXPoint();
}

// ---------------------------------------------------------------------------
// Models

eng::GameObject* HeroController::AttachModel(eng::GameObject* itemAdd, const std::string& nameItem, bool autoScale) {
    eng::GameObject* hero = gameObject();
    // The template names a bone for each codeBody, and the model is hung on that bone. Null is a
    // normal result here: callers store it or ignore it, and the power-up runs without a model.
    eng::GameObject* model = Modules::SetModelUseItem(hero, codeBody, itemAdd, nameItem, autoScale);
    if (model) return model;
    // Say which part is missing, once per model: the power-up goes on without it.
    auto* table = itemAdd ? itemAdd->GetComponent<ItemAddHero>() : nullptr;
    // The reasons are tested in the order in which the lookup depends on them: template, its
    // ItemAddHero, the row for this body, then the bone. The last branch may therefore read both
    // itemAdd and row.
    const SetupItemBody* row = table ? table->RowFor(codeBody) : nullptr;
    std::string why;
    if (!itemAdd) why = "no template";
    else if (!table) why = "template '" + itemAdd->name + "' has no ItemAddHero";
    else if (!row) why = "ItemAddHero of '" + itemAdd->name + "' has no setupItem row for codeBody " + codeBody;
    else why = "setupItem row (codeBody " + codeBody + ") names bone '" + row->nameBoneAdd + "', which the character lacks";
    warn_.Warn("model:" + nameItem, "HeroController on '", hero->Path(), "' (character ", idHero, ", body ", codeBody,
               "): no '", nameItem, "' model: ", why, "; the power-up works without it");
    return nullptr;
}

// ---------------------------------------------------------------------------
// Flights

int HeroController::LaneOfItem(float pointItems) {
    // Halves to even, as the engine's rounding does.
    const float r = std::nearbyint(pointItems);
    // After rounding, 1 and -1 still belong to the middle lane. An x of 1.4 rounds to 1 and gives
    // lane 0, 1.5 rounds to 2 and gives lane 1, and -1.5 rounds to -2 and gives lane -1.
    return r < -1 ? -1 : r > 1 ? 1 : 0;
}

void HeroController::SetLaneFollowItem(float pointItems) {
    const int lane = LaneOfItem(pointItems);
    // Old and new lane are set equal, and oldPointBefore becomes the same centre, so the flight
    // starts without a trace of the lane the hero came from.
    numberLaneOld = numberLaneNew = lane;
    const eng::Vec3 p = LaneCentre(lane);
    PlaceAt(p);
    oldPointBefore = p;
}

// Sets the new flight's flag and effects first, then ends the other flights without their fall,
// and jumps last, when the other two flight flags are cleared. Keep this order: the jump must find
// one flight in force.
void HeroController::StartFlight(TypeItems codeItem, float pointXItems, float speedMore) {
    SetLaneFollowItem(pointXItems);
    Modules::distanceEnemy = 2;
    if (codeItem == TypeItems::jetpack) {
        Modules::useRocket = true;
        Modules::SetPanelShowItemOfKind(TypeItems::jetpack);
    } else if (codeItem == TypeItems::hoverbike) {
        Modules::useCable = true;
        Modules::SetPanelShowItemOfKind(TypeItems::hoverbike);
    } else {
        // No panel is opened here, so FlightPanelRunning, which looks for jetpack and hoverbike
        // panels only, has none of the trampoline's to find.
        Modules::useJumper = true;
    }
    CreateEffectItemFly(speedMore);

    // Flights exclude each other and put the board away while they last.
    eng::GameObject* hero = gameObject();
    // skisHide is overwritten only when a board was really hidden. A flight taken during another
    // flight finds none to hide and keeps the one already remembered. useSkis is not changed here.
    if (eng::GameObject* board = Modules::HideModelUseItem(hero, "Skis")) skisHide = board;
    if (codeItem == TypeItems::jetpack) {
        RemoveProgress(TypeItems::hoverbike);
        Modules::useCable = false;
        Modules::RemoveModelUseItem(hero, "Cable");
        Modules::useJumper = false;
        SetAniAddRocket();
    } else if (codeItem == TypeItems::hoverbike) {
        RemoveProgress(TypeItems::jetpack);
        Modules::useRocket = false;
        Modules::RemoveModelUseItem(hero, "Rocket");
        Modules::useJumper = false;
        SetAniAddCable();
    } else {
        RemoveProgress(TypeItems::jetpack);
        RemoveProgress(TypeItems::hoverbike);
        // The flags are tested after the panels are closed, because closing a panel can already
        // have ended its flight. False is passed since the trampoline's own effects are running by
        // now, and a full ending would reset speed and width and open a parachute.
        if (Modules::useCable) RemoveCableItem(false);
        if (Modules::useRocket) RemoveRocketItem(false);
        SetAniAddJumper();
    }
    JumpHero();
}

void HeroController::CreateEffectItemFly(float speedMore) {
    RunnerSound::PlayRandom(Modules::JumpSounds);
    Modules::SetAllowHoverbike(false);
    // Assigned from the base value rather than multiplied into the current one, so a flight that
    // replaces another does not stack. With a base of 2, the trampoline's 0.75 gives 1.5, whatever
    // was set before.
    Modules::speedAddMoreUse = Modules::speedAddUseRocket * speedMore;
    PlayParticles(Modules::parSpeedFly.get(), true);
    // A wider volume: pickups in the next lanes are easier to reach in the air.
    if (eng::GameObject* volume = myCollider.get()) volume->localScale.x = originScaleX * 2;
}

// The counterpart of CreateEffectItemFly, for a flight that ends in a fall. It must not run when
// another flight takes over, because that one has already set the same speed, particles and width
// for itself.
void HeroController::RemoveEffectItemFly() {
    SetParachute();
    Modules::SetAllowHoverbike(true);
    Modules::speedAddMoreUse = 1;
    PlayParticles(Modules::parSpeedFly.get(), false);
    if (eng::GameObject* volume = myCollider.get()) volume->localScale.x = originScaleX;
}

void HeroController::SetParachute() {
    // An earlier parachute goes first, so two never hang on the hero. myParachute ends up null
    // when the character has no place for the model.
    DestroyParachute();
    myParachute = AttachModel(Modules::Parachute.get(), "Parachute", true);
}

void HeroController::EndFlightAtFall() {
    // The flight's own clip first: it is chosen by the variant still in force.
    if (Modules::useRocket) RemoveRocketItem(true);
    if (Modules::useCable) RemoveCableItem(true);
    if (Modules::useJumper) RemoveJumperItem(true);
    // Comes after the endings above, so the fall clip is chosen before the variant changes. It
    // also runs when no flight flag was set.
    SetAniAfterFall();
}

void HeroController::RemoveRocketItem(bool setAni) {
    Modules::useRocket = false;
    Modules::RemoveModelUseItem(gameObject(), "Rocket");
    // Without setAni another flight takes over: no fall, no parachute.
    if (!setAni) return;
    SetAniFallFly();
    RemoveEffectItemFly();
}

void HeroController::RemoveCableItem(bool setAni) {
    Modules::useCable = false;
    Modules::RemoveModelUseItem(gameObject(), "Cable");
    if (!setAni) return;
    SetAniFallFly();
    RemoveEffectItemFly();
}

void HeroController::RemoveJumperItem(bool setAni) {
    // There is no model to take off, because the trampoline attaches none.
    Modules::useJumper = false;
    if (!setAni) return;
    SetAniFallFly();
    RemoveEffectItemFly();
}

// ---------------------------------------------------------------------------
// Ends called by the timer panels

void HeroController::RemovePowerItem() {
    Modules::usePower = false;
    // Models are found by name, so these two must stay the same as the names given when the
    // sneakers are attached.
    Modules::RemoveModelUseItem(gameObject(), "ShoeLeft");
    Modules::RemoveModelUseItem(gameObject(), "ShoeRight");
}

void HeroController::RemoveMagnetItem(bool setAni) {
    Modules::useMagnet = false;
    Modules::RemoveModelUseItem(gameObject(), "Magnet");
    if (setAni) SetAniRemoveMagnet();
}

void HeroController::RemoveSkisItem(bool setAni) {
    Modules::useSkis = false;
    Modules::RemoveModelUseItem(gameObject(), "Skis");
    // The reference is dropped together with the model it pointed to.
    skisNow = nullptr;
    if (setAni) SetAniRemoveSkis();
}

void HeroController::RemoveXPointItem() {
    // The share is taken back only while the flag is set, so a repeated call cannot subtract it
    // twice. The label is refreshed after the subtraction, so it shows the reduced value.
    if (Modules::useXPoint) {
        Modules::xPointPlayer -= Modules::numberXpoint;
        ShowXPoint();
    }
    Modules::useXPoint = false;
}

void HeroController::ResetItemUse() {
    eng::GameObject* hero = gameObject();
    // "Parachute" is the name SetParachute gives the model.
    for (const char* name : {"Skis", "ShoeLeft", "ShoeRight", "Magnet", "Rocket", "Parachute", "Cable"})
        Modules::RemoveModelUseItem(hero, name);
    skisNow = nullptr;
    if (Modules::useXPoint) {
        Modules::xPointPlayer -= Modules::numberXpoint;
        ShowXPoint();
    }
}

// ---------------------------------------------------------------------------
// Hoverboard from the stock

void HeroController::StartSkis() {
    // Shared by the stock and the rewarded video, so it leaves the stock alone; whoever takes a
    // board from the stock counts it down separately.
    Modules::PlayAudioClipFree(Modules::audioUpSkis, false);
    Modules::SetPanelShowItemOfKind(TypeItems::hoverboard);
    Modules::useSkis = true;
}

void HeroController::MountSkis() {
    RunnerSound::PlayRandom(Modules::CarSounds);
    // skisNow is null when the body has no place for the board; the riding clips are still set and
    // the hoverboard works.
    skisNow = AttachModel(mySkis.get(), "Skis", true);
    SetAniAddSkis();
    ResetDown(false, false);
}

void HeroController::UseSkis() {
    if (Modules::statusGame != StatusGame::play) return;
    const bool learning = !GameConstants::TutorialDone();
    // During the tutorial the board is accepted only at its own step. An unknown step is reported
    // as -1 and is refused as well.
    if (learning && CurrentTutorialStep() != 4) return;   // HOVER_BOARD
    DestroyParachute();
    // These refusals come before the stock is touched, so a board is never spent while one is in
    // use, during a flight or on the bonus road.
    if (Modules::useBonus || Modules::useSkis || FlightActive() || Modules::totalSkis < 1) return;
    if (learning) Invoke("RemoveGuide", 0);
    StartSkis();
    Modules::totalSkis -= 1;
    Modules::SaveSkis();
    // Using the last board brings the count to 0, and the true passed here then shows the video
    // icon on the button. A hoverboard picked up later passes false and hides it again.
    ShowButtonCount("hoveboard", Modules::totalSkis, true);
    MountSkis();
}

void HeroController::RW_ForHoverBoard_Clicked() {
    // The stock is not looked at here. This only asks for the video, and the board comes with
    // Use_Skis_RWSuccess.
    if (Modules::useBonus || Modules::useSkis || FlightActive()) return;
    RequestHoverboardAd();
}

void HeroController::Use_Skis_RWSuccess() {
    ReportHoverboardAdReward();
    DestroyParachute();
    // Same start and mount as UseSkis, but totalSkis is unchanged, so there is nothing to save and
    // no button count to refresh.
    StartSkis();
    MountSkis();
}
