#pragma once
// The free key and free hoverboard offers: a dialog that can be claimed
// once its cool-down (15 s by default) has passed since the last claim, and
// then grants one key or five hoverboards. The last claim is stamped in the
// preferences ("GetKey", "GetSkis"). Both dialogs are one class each with
// the same fields; what differs is the record, the grant and the texts.
#include <string>
#include <vector>

#include "engine/core/Reflect.h"

namespace eng::ui {
class Image;
class Text;
}  // namespace eng::ui

class CooldownOffer : public eng::Component {
public:
    int secondsCooldown = 15;
    eng::Ref<eng::ui::Image> runProgress;
    eng::Ref<eng::ui::Text> textNumMenu;
    eng::Ref<eng::GameObject> messageBox;
    bool allowClick = false;
    eng::Ref<eng::ui::Text> textTitle, textInfo, textStatus;
    bool adShowKey = false;

    // Fills the texts and checks the cool-down once a second from now on.
    void ShowMessageBox();
    void UpdateTime();
    void ButtonViewAdsClick();
    void ButtonCloseClick();
    // The end of a claim: `success` grants by Modules.itemBonusViewAds, then the dialog closes.
    void CallReward(bool success);

    // Makes the dialog of content/prefabs/<prefab> at the top of the scene and shows it.
    static CooldownOffer* Open(const std::string& prefab);

protected:
    struct Offer {
        const char* record;   // the time-stamp prefix of the last claim
        const char* grant;    // Modules.itemBonusViewAds for the grant
        const std::vector<std::string>* title;
        const std::vector<std::string>* info;
        int* stock;           // the count the grant adds to
    };
    virtual Offer Kind() const = 0;
    // The grant is done: show the new count and close.
    void Granted();

private:
    void Close();
    void ShowStock();
    bool closing_ = false;
};

class CooldownKey : public CooldownOffer {
public:
    static inline eng::Ref<CooldownKey> THIS;
    // How the automation and other screens reach it (the game calls it THIS).
    static inline eng::Ref<CooldownKey>& instance = THIS;

    void Key();
    void Start() override;
    void OnDestroy() override;

protected:
    Offer Kind() const override;
};

class CooldownSkis : public CooldownOffer {
public:
    static inline eng::Ref<CooldownSkis> THIS;
    static inline eng::Ref<CooldownSkis>& instance = THIS;

    void Skis();
    void Start() override;
    void OnDestroy() override;

protected:
    Offer Kind() const override;
};
