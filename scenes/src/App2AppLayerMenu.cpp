// The two promotion buttons: the chosen app's icon with caption and badge,
// or the maker's store-page button, and their store calls.
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/services.h"
#include "platform/NativeController.h"
#include "scenes/App2AppLayer.h"
#include "util/LocalizedString.h"
#include "util/SaveData.h"
#include "util/UtilitiesView.h"

namespace {

engine::Label* centredLabel(const std::string& text, const std::string& font, float size,
                            const engine::Size& box) {
    auto* label = engine::Label::createWithTTF(text, font, size, box, engine::TextHAlign::Center,
                                               engine::TextVAlign::Center);
    label->setTextColor(engine::Color4(255, 255, 255, 255));
    return label;
}

}  // namespace

// Setting built here, and not in the two callers, lets addApp2AppMenu fall back to
// addApp2DevloperMenu after a bad image: the flag is still false at that point. The menu sits at
// the origin, so the item's position is measured in baseSprite's own space, whose centre is
// buttonSize / 2.
void App2AppLayer::beginButton(const engine::MenuCallback& callback) {
    built = true;
    const float c = buttonSize / 2;
    auto* item = UtilitiesView::createMenuItemSprite("btn_app2app.png", buttonSize, buttonSize, callback);
    item->setPosition(c, c);
    auto* menu = engine::Menu::create(item);
    menu->setPosition(0, 0);
    baseSprite->addChild(menu, zOrderButton);
}

// The caption's centre drops with the size of the picture above it. In design lengths an icon of
// 129 gives 0.382 * 249, about 95 below the button's centre, and the emblem of 120 gives about 92.
void App2AppLayer::addCaption(float iconSize) {
    const float c = buttonSize / 2;
    auto* caption = centredLabel(LocalizedString("MoreApp2App", "MoreApp2App"),
                                 UtilitiesView::getCustomFont(), fit(36), engine::Size(fit(320), fit(120)));
    caption->setPosition(c, c - 0.382f * (iconSize + fit(120)));
    baseSprite->addChild(caption, zOrderButton);
}

void App2AppLayer::addApp2AppMenu(const engine::HttpResponse& response) {
    // One button per layer, whichever way the chain ends.
    if (built) return;
    // The bytes come from the network: an image the checked decoder refuses
    // (corrupt, truncated, oversized, not an image) gives the store-page button.
    std::optional<engine::Image> image = engine::decodeImage(response.body.data(), response.body.size());
    // The address is part of the cache key so that two different icons do not share one entry. The
    // width test below also protects the division that computes the icon's scale.
    engine::Texture* texture =
        image && !image->empty() ? engine::TextureCache::instance().addImage(*image, "app2app:" + iconAddress)
                                 : nullptr;
    if (!texture || texture->pixelWidth() <= 0) {
        addApp2DevloperMenu();
        return;
    }

    // Remembered after the texture is known to be usable, so an app whose icon failed does not
    // count as shown. parseJson reads this value to avoid offering the same app twice running.
    SaveData::saveString(keyLast, iconImage);
    beginButton([this](engine::Node* sender) { pushMenuApp2App(sender); });
    const float c = buttonSize / 2;

    auto* icon = engine::Sprite::createWithTexture(texture);
    icon->setPosition(c, c);
    // The scale is taken from the width alone, so a picture that is not square keeps its
    // proportions. A texture 129 pixels wide gets scale 1.
    icon->setScale(fit(129) / fit(float(texture->pixelWidth())));
    baseSprite->addChild(icon, zOrderButton);

    addCaption(fit(129));

    if (badgeTitle.empty()) return;
    const float u = fit(64);
    // Places the badge at the upper right. In design lengths this is 72 + 0.72 * (144 - 64) =
    // 129.6, so a badge 64 wide reaches past the button's edge at 144.
    const float corner = c + 0.72f * (buttonSize - u);
    auto* badge = UtilitiesView::createResizeSprite("badge.png", u, u);
    badge->setPosition(corner, corner);
    baseSprite->addChild(badge, zOrderButton);
    // size() counts bytes, so the larger font is for a title of one single-byte character, such as
    // a digit.
    const float badgeFont = badgeTitle.size() == 1 ? fit(36) : fit(24);
    auto* badgeLabel = centredLabel(badgeTitle, UtilitiesView::getNumberFont(), badgeFont, engine::Size(u, u));
    badgeLabel->setPosition(corner, corner);
    baseSprite->addChild(badgeLabel, zOrderButton);
    UtilitiesView::popupOnAnime(badge);
    UtilitiesView::popupOnAnime(badgeLabel);
}

void App2AppLayer::addApp2DevloperMenu() {
    if (built) return;
    // Replaces the remembered icon, so the app held back this time can be chosen when the layer is
    // next created.
    SaveData::saveString(keyLast, "");
    beginButton([this](engine::Node* sender) { pushMenuApp2Devloper(sender); });
    const float c = buttonSize / 2;
    auto* emblem = UtilitiesView::createResizeSprite("btn_app2devloper.png", fit(120), fit(120));
    emblem->setPosition(c, c);
    baseSprite->addChild(emblem, zOrderButton);
    addCaption(fit(120));
}

void App2AppLayer::pushMenuApp2App(engine::Node*) { NativeController::openStore(googlePlay.c_str()); }

void App2AppLayer::pushMenuApp2Devloper(engine::Node*) { NativeController::openDeveloperStore(); }
